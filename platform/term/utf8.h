// UTF-8, the one encoding of text outside the program: the terminal speaks it,
// and the texts are written in it before they become Mazovia bytes.
// Constant expressions, so that texts in the source can be turned into bytes
// at compile time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What utf8_next returns for bytes that are not UTF-8.
inline constexpr char32_t utf8_invalid = 0xFFFFFFFF;

// A byte that continues a character (10xxxxxx) rather than starting one.
constexpr bool utf8_continues(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the character at s[i] of the n bytes at s and moves i past it.
// A lead byte that starts no character, a character cut off by the end, or a
// following byte that does not continue it gives utf8_invalid, with i moved
// past the lead byte alone.
template <class Char>
constexpr char32_t utf8_next(const Char* s, size_t n, size_t& i) {
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    if (utf8_continues(b)) return utf8_invalid;
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    if (i + size_t(extra) > n) return utf8_invalid;
    char32_t c = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + size_t(k)]);
        if (!utf8_continues(next)) return utf8_invalid;
        c = c << 6 | (next & 0x3F);
    }
    i += size_t(extra);
    return c;
}

inline char32_t utf8_next(std::string_view s, size_t& i) { return utf8_next(s.data(), s.size(), i); }

// Characters in the n bytes at s: the bytes that start one.
template <class Char>
constexpr size_t utf8_length(const Char* s, size_t n) {
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) count += !utf8_continues(static_cast<unsigned char>(s[i]));
    return count;
}

inline size_t utf8_length(std::string_view s) { return utf8_length(s.data(), s.size()); }

// Appends the UTF-8 bytes of c.
inline void utf8_append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
