// Texts in the Mazovia code page, written in the source as UTF-8 and turned
// into bytes at compile time: mazovia_line(u8"Jeżeli coś...") is the TextLine
// with its closing '$'. A character without a Mazovia code does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/term/utf8.h"

// The code page: code page 437 with the Polish letters in place of some of
// its accented letters.
inline constexpr char32_t mazovia_chars[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'ą', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ć', U'Ä', U'Ą',
    U'Ę', U'ę', U'ł', U'ô', U'ö', U'Ć', U'û', U'ù', U'Ś', U'Ö', U'Ü', U'¢', U'Ł', U'¥', U'ś', U'ƒ',
    U'Ź', U'Ż', U'ó', U'Ó', U'ń', U'Ń', U'ź', U'ż', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The Mazovia byte of a character, or -1.
constexpr int mazovia_code(char32_t c) {
    if (c == U'\t' || (c >= 0x20 && c < 0x7F)) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (mazovia_chars[i] == c) return 128 + i;
    return -1;
}

// A fixed-size TextLine built at compile time.
template <size_t N>
struct MazoviaLine {
    std::array<uint8_t, N> bytes{};
    constexpr const uint8_t* data() const { return bytes.data(); }
};

template <size_t Chars>
consteval MazoviaLine<Chars + 1> mazovia_encode(const char8_t* s, size_t n) {
    MazoviaLine<Chars + 1> line{};
    size_t out = 0;
    for (size_t i = 0; i < n;) {
        const int code = mazovia_code(utf8_next(s, n, i));
        if (code < 0) throw "a character without a Mazovia code";
        line.bytes[out++] = static_cast<uint8_t>(code);
    }
    line.bytes[out] = '$';
    return line;
}

// mazovia_line(u8"...") as a constant TextLine.
#define mazovia_line(literal) \
    (mazovia_encode<utf8_length(literal, sizeof(literal) - 1)>(literal, sizeof(literal) - 1))
