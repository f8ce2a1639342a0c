#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/term/setup_dialog.h"
#include "platform/term/terminal.h"
#include "platform/term/utf8.h"

namespace {

// ---------------------------------------------------------------------------
// UTF-8

// Each text decodes to its characters, utf8_invalid where a byte starts
// none, and encodes back to itself when it is UTF-8.
TEST(TerminalUtf8, DecodesCountsAndEncodes) {
    const struct {
        std::string text;
        std::u32string chars;
        size_t length;  // bytes that start a character
    } cases[] = {
        {"", U"", 0},
        {"Ab $", U"Ab $", 4},
        {"zażółć", U"zażółć", 6},
        {"2ⁿ░", U"2ⁿ░", 3},
        {"\xF0\x9F\x8E\xB5", U"\U0001F3B5", 1},
        {"\x80" "a", {utf8_invalid, U'a'}, 1},        // a continuation alone
        {"a\xC5", {U'a', utf8_invalid}, 2},           // cut off by the end
        {"\xE2\x81z", {utf8_invalid, utf8_invalid, U'z'}, 2},  // a character broken off
    };
    for (const auto& c : cases) {
        std::u32string got;
        for (size_t i = 0; i < c.text.size();) got += utf8_next(c.text, i);
        EXPECT_EQ(got, c.chars) << c.text;
        EXPECT_EQ(utf8_length(c.text), c.length) << c.text;
        if (c.chars.find(utf8_invalid) != std::u32string::npos) continue;
        std::string back;
        for (char32_t ch : c.chars) utf8_append(back, ch);
        EXPECT_EQ(back, c.text);
    }
}

// ---------------------------------------------------------------------------
// Code page 437

struct Cp437Case {
    uint8_t byte;
    char32_t expected;
};

TEST(TerminalCp437, KnownCharacters) {
    const Cp437Case cases[] = {
        // blank and the symbols below 32
        {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x04, U'♦'}, {0x05, U'♣'}, {0x06, U'♠'},
        {0x07, U'•'}, {0x08, U'◘'}, {0x09, U'○'}, {0x0A, U'◙'}, {0x0B, U'♂'}, {0x0C, U'♀'}, {0x0D, U'♪'},
        {0x0E, U'♫'}, {0x0F, U'☼'}, {0x10, U'►'}, {0x11, U'◄'}, {0x12, U'↕'}, {0x13, U'‼'}, {0x14, U'¶'},
        {0x15, U'§'}, {0x16, U'▬'}, {0x17, U'↨'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'},
        {0x1C, U'∟'}, {0x1D, U'↔'}, {0x1E, U'▲'}, {0x1F, U'▼'},
        // ASCII and the house
        {0x20, U' '}, {'0', U'0'}, {'A', U'A'}, {'\\', U'\\'}, {'z', U'z'}, {'~', U'~'}, {0x7F, U'⌂'},
        // letters and signs
        {0x80, U'Ç'}, {0x81, U'ü'}, {0x8E, U'Ä'}, {0x94, U'ö'}, {0x9B, U'¢'}, {0x9E, U'₧'}, {0x9F, U'ƒ'},
        {0xA4, U'ñ'}, {0xA8, U'¿'}, {0xA9, U'⌐'}, {0xAB, U'½'}, {0xAE, U'«'}, {0xAF, U'»'},
        // shades and blocks
        {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'}, {0xDC, U'▄'}, {0xDD, U'▌'}, {0xDE, U'▐'},
        {0xDF, U'▀'}, {0xFE, U'■'},
        // box drawing: single, double and the mixed corners and tees
        {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xBF, U'┐'}, {0xC0, U'└'}, {0xD9, U'┘'}, {0xC5, U'┼'},
        {0xBA, U'║'}, {0xCD, U'═'}, {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCE, U'╬'},
        {0xB5, U'╡'}, {0xB6, U'╢'}, {0xB7, U'╖'}, {0xB8, U'╕'}, {0xBD, U'╜'}, {0xBE, U'╛'}, {0xC6, U'╞'},
        {0xC7, U'╟'}, {0xD1, U'╤'}, {0xD2, U'╥'}, {0xD3, U'╙'}, {0xD4, U'╘'}, {0xD5, U'╒'}, {0xD6, U'╓'},
        {0xD7, U'╫'}, {0xD8, U'╪'},
        // Greek and mathematics
        {0xE0, U'α'}, {0xE1, U'ß'}, {0xE2, U'Γ'}, {0xE3, U'π'}, {0xE4, U'Σ'}, {0xE5, U'σ'}, {0xE6, U'µ'},
        {0xE7, U'τ'}, {0xE8, U'Φ'}, {0xE9, U'Θ'}, {0xEA, U'Ω'}, {0xEB, U'δ'}, {0xEC, U'∞'}, {0xED, U'φ'},
        {0xEE, U'ε'}, {0xEF, U'∩'}, {0xF0, U'≡'}, {0xF1, U'±'}, {0xF2, U'≥'}, {0xF3, U'≤'}, {0xF4, U'⌠'},
        {0xF5, U'⌡'}, {0xF6, U'÷'}, {0xF7, U'≈'}, {0xF8, U'°'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFB, U'√'},
        {0xFC, U'ⁿ'}, {0xFD, U'²'}, {0xFF, U'\u00A0'},
    };
    for (const Cp437Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(c.byte)), static_cast<uint32_t>(c.expected))
            << "byte " << int(c.byte);
}

// Every byte but 0 is its own printable character: a slip in the table shows
// as a repeated or a control character.
TEST(TerminalCp437, BytesOneToFFAreDistinctPrintableCharacters) {
    std::set<char32_t> seen;
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t c = cp437_to_unicode(static_cast<uint8_t>(byte));
        EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte << " is a control character";
        EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats U+" << std::hex << uint32_t(c);
    }
}

// ---------------------------------------------------------------------------
// The text screen as terminal text

// An 80x25 text screen as mode 3 leaves it: blanks in light grey on black.
struct TextScreen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);

    TextScreen() {
        for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    }
    void put(int row, int column, std::string_view bytes, uint8_t attribute) {
        for (char b : bytes) {
            cells[(row * 80 + column) * 2] = static_cast<uint8_t>(b);
            cells[(row * 80 + column) * 2 + 1] = attribute;
            ++column;
        }
    }
    void fill_row(int row, uint8_t character, uint8_t attribute) {
        for (int column = 0; column < 80; ++column) put(row, column, std::string(1, char(character)), attribute);
    }
    std::string plain(int rows) const { return text_screen_to_terminal(cells.data(), rows, false); }
    std::string coloured(int rows) const { return text_screen_to_terminal(cells.data(), rows, true); }
};

TEST(TerminalTextScreen, PlainDropsTrailingBlanksAndKeepsInnerOnes) {
    TextScreen s;
    s.put(0, 0, "Hello", 0x07);
    // row 1 stays blank
    s.put(2, 3, std::string("a\0b\0\0", 5), 0x07);  // character 0 is a blank, inside or at the end
    s.put(3, 0, "x", 0x07);
    s.put(3, 79, "y", 0x07);
    EXPECT_EQ(s.plain(4), "Hello\n\n   a b\nx" + std::string(78, ' ') + "y\n");
}

TEST(TerminalTextScreen, PlainShowsOnlyTheRowsAskedFor) {
    TextScreen s;
    s.put(0, 0, "top", 0x07);
    s.put(1, 0, "second", 0x07);
    s.put(24, 0, "bottom", 0x07);
    EXPECT_EQ(s.plain(0), "");
    EXPECT_EQ(s.plain(1), "top\n");
    EXPECT_EQ(s.plain(25), "top\nsecond\n" + std::string(22, '\n') + "bottom\n");
}

TEST(TerminalTextScreen, PlainIsUtf8OfTheCodePage) {
    TextScreen s;
    s.put(0, 0, "\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x01\x7F \x82t\xE9", 0x1F);
    EXPECT_EQ(s.plain(1), "╔═╗ ░▒▓█ ☺⌂ étΘ\n");
}

TEST(TerminalTextScreen, PlainShowsNoColourAndDropsColouredBlanks) {
    TextScreen s;
    s.put(0, 0, "red", 0x4C);
    s.put(0, 3, "   ", 0x40);  // blanks on red: no background shows without colour
    EXPECT_EQ(s.plain(1), "red\n");
}

TEST(TerminalTextScreen, ForegroundColours) {
    const int codes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int fg = 0; fg < 16; ++fg) {
        TextScreen s;
        s.put(0, 0, "x", static_cast<uint8_t>(fg));
        EXPECT_EQ(s.coloured(1), "\x1b[" + std::to_string(codes[fg]) + ";40mx\x1b[0m\n") << "foreground " << fg;
    }
}

TEST(TerminalTextScreen, BackgroundColours) {
    const int codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    for (int bg = 0; bg < 8; ++bg) {
        TextScreen s;
        s.put(0, 0, "x", static_cast<uint8_t>(bg << 4 | 0x0F));
        EXPECT_EQ(s.coloured(1), "\x1b[97;" + std::to_string(codes[bg]) + "mx\x1b[0m\n") << "background " << bg;
    }
}

TEST(TerminalTextScreen, ColourSequenceOnlyWhereTheAttributeChanges) {
    TextScreen s;
    s.put(0, 0, "ab", 0x07);
    s.put(0, 2, "cd", 0x0C);
    s.put(0, 4, "e", 0x07);
    s.put(0, 5, "f", 0x87);  // differs only in blink, which is not shown
    s.put(1, 0, "g", 0x07);  // a new line sets its colours again
    EXPECT_EQ(s.coloured(2), "\x1b[37;40mab\x1b[91;40mcd\x1b[37;40mef\x1b[0m\n"
                             "\x1b[37;40mg\x1b[0m\n");
}

TEST(TerminalTextScreen, ColouredBlanksAreKept) {
    TextScreen s;
    s.put(0, 0, "x", 0x07);
    s.put(0, 1, " ", 0x07);          // a plain blank before a coloured one stays
    s.put(0, 2, std::string(1, '\0'), 0x20);  // character 0 on green
    s.put(0, 3, "  ", 0x17);         // blanks on blue end the line
    s.put(1, 0, "   ", 0x80);        // blink on black is a plain background: a blank row
    s.fill_row(2, ' ', 0x70);        // a whole row of blanks on grey
    EXPECT_EQ(s.coloured(3), "\x1b[37;40mx \x1b[30;42m \x1b[37;44m  \x1b[0m\n"
                             "\x1b[0m\n" +
                                 std::string("\x1b[30;47m") + std::string(80, ' ') + "\x1b[0m\n");
}

TEST(TerminalTextScreen, ColouredBlankRowIsAResetAlone) {
    TextScreen s;
    s.fill_row(0, 0, 0x0E);  // character 0, yellow on black: nothing to show
    EXPECT_EQ(s.coloured(2), "\x1b[0m\n\x1b[0m\n");
}

// The rows after the last one that shows anything are dropped, plain or in
// colour; a row of colour sequences alone shows nothing.
TEST(TerminalTextScreen, TrailingBlankLinesAreDropped) {
    const struct {
        std::string text, kept;
    } cases[] = {
        {"", ""},
        {"\n\n\n", ""},
        {"a\n", "a\n"},
        {"a\n\n\n", "a\n"},
        {"a\n\nb\n\n", "a\n\nb\n"},
        {"a", "a"},
        {"\x1b[37;40mx\x1b[0m\n\x1b[0m\n\x1b[0m\n", "\x1b[37;40mx\x1b[0m\n"},
        {"\x1b[0m\n\x1b[30;47m \x1b[0m\n\r\n", "\x1b[0m\n\x1b[30;47m \x1b[0m\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(without_trailing_blank_lines(c.text), c.kept) << c.text;
    TextScreen s;
    s.put(1, 0, "x", 0x07);
    EXPECT_EQ(without_trailing_blank_lines(s.plain(25)), "\nx\n");
    EXPECT_EQ(without_trailing_blank_lines(s.coloured(25)), "\x1b[0m\n\x1b[37;40mx\x1b[0m\n");
}

// ---------------------------------------------------------------------------
// Keys from the terminal's byte stream

struct KeyCase {
    const char* bytes;
    bool more_may_follow;
    TermKey key;
    size_t length;
};

TEST(TerminalKeys, ReadsTheFirstKey) {
    const KeyCase cases[] = {
        {"", true, TermKey::none, 0},
        {"", false, TermKey::none, 0},
        {"\x1b[A", true, TermKey::up, 3},
        {"\x1b[B", true, TermKey::down, 3},
        {"\x1b[C", true, TermKey::right, 3},
        {"\x1b[D", true, TermKey::left, 3},
        {"\x1bOA", true, TermKey::up, 3},           // application cursor mode
        {"\x1bOD", false, TermKey::left, 3},
        {"\x1b[1;5C", true, TermKey::right, 6},     // with a modifier
        {"\x1b[A\x1b[B", true, TermKey::up, 3},     // two keys in one read
        {"\x1b[5~", true, TermKey::other, 4},       // page up: a whole sequence, ignored
        {"\x1b[H", true, TermKey::other, 3},
        {"\r", true, TermKey::enter, 1},
        {"\n", true, TermKey::enter, 1},
        {"\r\n", true, TermKey::enter, 1},
        {"\x03", true, TermKey::escape, 1},         // Ctrl+C
        {"q", true, TermKey::other, 1},
        {"\xC3\xA9", true, TermKey::other, 1},
        {"\x1bq", true, TermKey::other, 2},         // Alt+q
        // ESC waits for what may follow; once nothing did, it is Esc
        {"\x1b", true, TermKey::none, 0},
        {"\x1b", false, TermKey::escape, 1},
        {"\x1b[", true, TermKey::none, 0},
        {"\x1b[", false, TermKey::escape, 1},
        {"\x1b[1;", true, TermKey::none, 0},
        {"\x1bO", true, TermKey::none, 0},
        {"\x1bO", false, TermKey::escape, 1},
        {"\x1b\x1b[A", true, TermKey::escape, 1},   // Esc, then an arrow
        {"\x1b[1\x01", true, TermKey::escape, 1},   // broken sequence: Esc, then the bytes as typed
    };
    for (const KeyCase& c : cases) {
        const TermKeyRead read = read_terminal_key(c.bytes, c.more_may_follow);
        EXPECT_EQ(read.key, c.key) << "bytes \"" << testing::PrintToString(std::string(c.bytes)) << "\"";
        EXPECT_EQ(read.length, c.length) << "bytes " << testing::PrintToString(std::string(c.bytes));
    }
}

// ---------------------------------------------------------------------------
// The set-up dialog's state

SetupDialogState state_of(SetupField field, int device, int rate, int mode, SetupStep step = SetupStep::open) {
    SetupDialogState s;
    s.field = field, s.device = device, s.rate = rate, s.mode = mode, s.step = step;
    return s;
}

struct StepCase {
    SetupDialogState before;
    TermKey key;
    SetupDialogState after;
};

TEST(TerminalSetupDialog, WhatEachKeyDoes) {
    using F = SetupField;
    const SetupStep confirmed = SetupStep::confirmed, cancelled = SetupStep::cancelled;
    const StepCase cases[] = {
        // Up and Down move between the fields and wrap round
        {state_of(F::device, 1, 2, 3), TermKey::down, state_of(F::rate, 1, 2, 3)},
        {state_of(F::rate, 1, 2, 3), TermKey::down, state_of(F::mode, 1, 2, 3)},
        {state_of(F::mode, 1, 2, 3), TermKey::down, state_of(F::device, 1, 2, 3)},
        {state_of(F::device, 1, 2, 3), TermKey::up, state_of(F::mode, 1, 2, 3)},
        {state_of(F::mode, 1, 2, 3), TermKey::up, state_of(F::rate, 1, 2, 3)},
        // Left and Right step only the field under the cursor, wrapping round
        {state_of(F::device, 0, 0, 0), TermKey::right, state_of(F::device, 1, 0, 0)},
        {state_of(F::device, 2, 0, 0), TermKey::right, state_of(F::device, 0, 0, 0)},
        {state_of(F::device, 0, 0, 0), TermKey::left, state_of(F::device, 2, 0, 0)},
        {state_of(F::rate, 1, 2, 1), TermKey::right, state_of(F::rate, 1, 3, 1)},
        {state_of(F::rate, 1, 3, 1), TermKey::right, state_of(F::rate, 1, 0, 1)},
        {state_of(F::rate, 1, 0, 1), TermKey::left, state_of(F::rate, 1, 3, 1)},
        {state_of(F::mode, 2, 1, 3), TermKey::right, state_of(F::mode, 2, 1, 0)},
        {state_of(F::mode, 2, 1, 0), TermKey::left, state_of(F::mode, 2, 1, 3)},
        // Enter and Esc close the dialog, keeping the values
        {state_of(F::rate, 2, 1, 3), TermKey::enter, state_of(F::rate, 2, 1, 3, confirmed)},
        {state_of(F::rate, 2, 1, 3), TermKey::escape, state_of(F::rate, 2, 1, 3, cancelled)},
        // other keys do nothing; nothing changes a closed dialog
        {state_of(F::mode, 2, 1, 3), TermKey::other, state_of(F::mode, 2, 1, 3)},
        {state_of(F::mode, 2, 1, 3), TermKey::none, state_of(F::mode, 2, 1, 3)},
        {state_of(F::device, 0, 0, 0, confirmed), TermKey::right, state_of(F::device, 0, 0, 0, confirmed)},
        {state_of(F::device, 0, 0, 0, cancelled), TermKey::enter, state_of(F::device, 0, 0, 0, cancelled)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SetupDialogState got = setup_dialog_key(cases[i].before, cases[i].key);
        const SetupDialogState& want = cases[i].after;
        EXPECT_TRUE(got == want) << "case " << i << ": field " << int(got.field) << " device " << got.device
                                 << " rate " << got.rate << " mode " << got.mode << " step " << int(got.step);
    }
}

TEST(TerminalSetupDialog, ValuesMeanTheirChoice) {
    struct ModeCase {
        int mode;
        bool sixteen_bit, stereo;
    };
    const ModeCase modes[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const ModeCase& m : modes) {
        const SoundSetupChoice c = setup_dialog_choice(state_of(SetupField::device, 0, 0, m.mode));
        EXPECT_EQ(c.sixteen_bit, m.sixteen_bit) << "mode " << m.mode << " is " << setup_mode_names[m.mode];
        EXPECT_EQ(c.stereo, m.stereo) << "mode " << m.mode << " is " << setup_mode_names[m.mode];
    }
    const SoundSetupChoice::Device devices[] = {SoundSetupChoice::detect, SoundSetupChoice::audio_out,
                                                SoundSetupChoice::silent};
    const int rates[] = {44100, 48000, 22050, 11025};
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(setup_dialog_choice(state_of(SetupField::device, d, 0, 0)).device, devices[d]) << "device " << d;
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(setup_dialog_choice(state_of(SetupField::device, 0, r, 0)).mixing_rate, rates[r]) << "rate " << r;

    // Opening the dialog on a choice shows that choice again.
    for (int d = 0; d < 3; ++d)
        for (int r = 0; r < 4; ++r)
            for (int m = 0; m < 4; ++m) {
                const SetupDialogState s = state_of(SetupField::device, d, r, m);
                EXPECT_TRUE(setup_dialog_start(setup_dialog_choice(s)) == s) << d << " " << r << " " << m;
            }
}

TEST(TerminalSetupDialog, StartsOnTheDefaultsAndTheNearestRate) {
    EXPECT_TRUE(setup_dialog_start(SoundSetupChoice{}) == state_of(SetupField::device, 0, 0, 0));
    const std::pair<int, int> rates[] = {{22000, 22050}, {8000, 11025}, {96000, 48000}, {46000, 44100},
                                         {47000, 48000}, {0, 11025}};
    for (auto [asked, shown] : rates) {
        SoundSetupChoice c;
        c.mixing_rate = asked;
        EXPECT_EQ(setup_dialog_choice(setup_dialog_start(c)).mixing_rate, shown) << "asked " << asked;
    }
}

// The dialog's text without its colours.
std::string strip_escapes(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
            while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E && line[i] != '[')) ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

TEST(TerminalSetupDialog, BoxShowsTheValuesAndMarksTheField) {
    const std::vector<std::string> lines = setup_dialog_lines(state_of(SetupField::mode, 2, 3, 1));
    ASSERT_GE(lines.size(), 6u);
    std::vector<std::string> text;
    for (const std::string& l : lines) text.push_back(strip_escapes(l));

    EXPECT_NE(text.front().find("Sound set-up"), std::string::npos) << text.front();
    EXPECT_EQ(text.back(), "Enter: start   Esc: detect automatically   Up/Down: field   Left/Right: change");
    const int width = terminal_line_width(lines.front());
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(terminal_line_width(lines[i]), width) << text[i];  // the frame is square
        EXPECT_EQ(terminal_line_width(lines[i]), terminal_line_width(text[i])) << text[i];
    }

    auto line_with = [&](const char* label) {
        for (const std::string& t : text)
            if (t.find(label) != std::string::npos) return t;
        return std::string();
    };
    EXPECT_NE(line_with("Output device").find("No sound"), std::string::npos);
    EXPECT_NE(line_with("Mixing rate").find("11025 Hz"), std::string::npos);
    EXPECT_NE(line_with("Output mode").find("◄ 16-bit mono"), std::string::npos);
    EXPECT_EQ(line_with("Output device").find("◄"), std::string::npos);
    EXPECT_EQ(line_with("Mixing rate").find("◄"), std::string::npos);
}

TEST(TerminalSetupDialog, ClippingKeepsEscapesAndCountsCharacters) {
    struct ClipCase {
        const char* line;
        int columns;
        const char* clipped;
    };
    const ClipCase cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"\x1b[1mabc\x1b[0m", 2, "\x1b[1mab\x1b[0m"},
        {"╔══╗", 3, "╔══"},
        {"a\x1b[0;97;44m║b", 2, "a\x1b[0;97;44m║"},
    };
    for (const ClipCase& c : cases) {
        EXPECT_EQ(clip_terminal_line(c.line, c.columns), c.clipped) << c.line << " to " << c.columns;
        EXPECT_EQ(terminal_line_width(c.clipped), std::min(c.columns, terminal_line_width(c.line))) << c.line;
    }
}

// ---------------------------------------------------------------------------
// The dialog on a pseudo-terminal

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What the child reports through its pipe.
struct ChildReport {
    termios mode_before;
    termios mode_after;
    bool confirmed;
    SoundSetupChoice choice;
};

// Runs terminal_sound_setup in a child on a pseudo-terminal. Once the box is
// drawn, sends each input in turn (after its pause), or, with `signal_to_send`,
// that signal; collects what the terminal was sent.
class PtyDialog {
public:
    struct Input {
        std::string bytes;
        int pause_ms;
    };

    PtyDialog(const SoundSetupChoice& start, const std::vector<Input>& inputs, int signal_to_send = 0) {
        int report_pipe[2];
        if (pipe(report_pipe) != 0) return;
        winsize size = {25, 80, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            close(report_pipe[0]);
            ChildReport report = {};
            tcgetattr(STDIN_FILENO, &report.mode_before);
            report.choice = start;
            report.confirmed = terminal_sound_setup(report.choice);
            tcgetattr(STDIN_FILENO, &report.mode_after);
            (void)!write(report_pipe[1], &report, sizeof report);
            _exit(0);
        }
        close(report_pipe[1]);
        if (pid_ < 0) return;

        const auto start_time = std::chrono::steady_clock::now();
        while (output_.find("Sound set-up") == std::string::npos && !timed_out(start_time)) drain(20);
        for (const Input& in : inputs) {
            drain(in.pause_ms);
            (void)!write(master_, in.bytes.data(), in.bytes.size());
        }
        if (signal_to_send) kill(pid_, signal_to_send);

        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (timed_out(start_time)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            drain(10);
        }
        drain(0);
        exit_status_ = status;
        reported_ = read(report_pipe[0], &report_, sizeof report_) == sizeof report_;
        close(report_pipe[0]);
        tcgetattr(master_, &mode_at_end_);
    }
    ~PtyDialog() {
        if (master_ >= 0) close(master_);
    }

    bool reported() const { return reported_; }
    const ChildReport& report() const { return report_; }
    int exit_status() const { return exit_status_; }
    const std::string& output() const { return output_; }
    const termios& mode_at_end() const { return mode_at_end_; }

private:
    static bool timed_out(std::chrono::steady_clock::time_point start) {
        return std::chrono::steady_clock::now() - start > std::chrono::seconds(5);
    }
    // Reads what the child wrote for `ms` milliseconds (at least one look).
    void drain(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) output_.append(buf, static_cast<size_t>(n));
            }
        } while (std::chrono::steady_clock::now() < until);
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    ChildReport report_ = {};
    bool reported_ = false;
    int exit_status_ = 0;
    termios mode_at_end_ = {};
};

SoundSetupChoice unusual_choice() {
    SoundSetupChoice c;
    c.device = SoundSetupChoice::silent;
    c.mixing_rate = 22050;
    c.stereo = false;
    c.sixteen_bit = false;
    return c;
}

TEST(TerminalSetupOnPty, KeysChooseAndEnterConfirms) {
    // Down to the rate, Right to 48000, Down to the mode, Right twice to 8-bit stereo; the
    // sequence of the second Right arrives in two pieces.
    const PtyDialog run(SoundSetupChoice{}, {{"\x1b[B", 0}, {"\x1b[C", 0}, {"\x1b[B\x1b[C", 0}, {"\x1b[", 0},
                                             {"C", 10}, {"\r", 30}});
    ASSERT_TRUE(run.reported()) << run.output();
    const ChildReport& r = run.report();
    EXPECT_TRUE(r.confirmed);
    EXPECT_EQ(r.choice.device, SoundSetupChoice::detect);
    EXPECT_EQ(r.choice.mixing_rate, 48000);
    EXPECT_FALSE(r.choice.sixteen_bit);
    EXPECT_TRUE(r.choice.stereo);
    EXPECT_TRUE(same_mode(r.mode_before, r.mode_after)) << "terminal mode not put back";
    // The box is drawn on the alternate screen, which is left at the end.
    EXPECT_NE(run.output().find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(run.output().rfind("\x1b[?1049l"), std::string::npos);
    EXPECT_GT(run.output().rfind("\x1b[?1049l"), run.output().rfind("Sound set-up"));
    EXPECT_NE(run.output().find("48000 Hz"), std::string::npos);
}

TEST(TerminalSetupOnPty, EscAndCtrlCLeaveTheChoiceAlone) {
    struct LeaveCase {
        const char* name;
        std::vector<PtyDialog::Input> inputs;
    };
    const LeaveCase cases[] = {
        {"Esc", {{"\x1b[C", 0}, {"\x1b[B", 0}, {"\x1b[C", 0}, {"\x1b", 0}}},
        {"Ctrl+C", {{"\x1b[C", 0}, {"\x03", 0}}},
        {"Ctrl+D, then Esc", {{"\x1b[C", 0}, {"\x04", 0}, {"\x1b", 0}}},  // Ctrl+D is no end of input in raw mode
    };
    for (const LeaveCase& c : cases) {
        const PtyDialog run(unusual_choice(), c.inputs);
        ASSERT_TRUE(run.reported()) << c.name << ": " << run.output();
        const ChildReport& r = run.report();
        EXPECT_FALSE(r.confirmed) << c.name;
        EXPECT_EQ(r.choice.device, SoundSetupChoice::silent) << c.name;
        EXPECT_EQ(r.choice.mixing_rate, 22050) << c.name;
        EXPECT_FALSE(r.choice.stereo) << c.name;
        EXPECT_FALSE(r.choice.sixteen_bit) << c.name;
        EXPECT_TRUE(same_mode(r.mode_before, r.mode_after)) << c.name << ": terminal mode not put back";
    }
}

TEST(TerminalSetupOnPty, SignalPutsTheTerminalBackThenActs) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const PtyDialog run(SoundSetupChoice{}, {{"\x1b[B", 0}}, sig);
        EXPECT_FALSE(run.reported()) << "signal " << sig << ": the child should have ended by it";
        EXPECT_TRUE(WIFSIGNALED(run.exit_status()) && WTERMSIG(run.exit_status()) == sig) << "signal " << sig;
        // The pseudo-terminal's mode as its master sees it: line editing and echo are back.
        EXPECT_TRUE(run.mode_at_end().c_lflag & ICANON) << "signal " << sig;
        EXPECT_TRUE(run.mode_at_end().c_lflag & ECHO) << "signal " << sig;
        EXPECT_TRUE(run.mode_at_end().c_lflag & ISIG) << "signal " << sig;
        EXPECT_NE(run.output().rfind("\x1b[?1049l"), std::string::npos) << "signal " << sig;
    }
}

TEST(TerminalSetupOnPty, WithoutATerminalNothingIsAsked) {
    int report_pipe[2];
    ASSERT_EQ(pipe(report_pipe), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard input a pipe with a key waiting in it, not a terminal.
        int keys[2];
        if (pipe(keys) != 0) _exit(1);
        (void)!write(keys[1], "\r", 1);
        dup2(keys[0], STDIN_FILENO);
        SoundSetupChoice choice = unusual_choice();
        const bool confirmed = terminal_sound_setup(choice);
        const bool unchanged = choice.device == SoundSetupChoice::silent && choice.mixing_rate == 22050;
        const char answer[2] = {confirmed ? 'y' : 'n', unchanged ? 'u' : 'c'};
        (void)!write(report_pipe[1], answer, 2);
        _exit(0);
    }
    close(report_pipe[1]);
    char answer[2] = {};
    EXPECT_EQ(read(report_pipe[0], answer, 2), 2);
    close(report_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(std::string(answer, 2), "nu");
}

}  // namespace
