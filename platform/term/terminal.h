// The terminal plays the part of text mode: the sound set-up screen is a
// dialog there, and the text screen is written there when the program ends.
#pragma once

#include <cstdint>
#include <string>

struct SoundSetupChoice {
    enum Device { detect, audio_out, silent } device = detect;
    int mixing_rate = 44100;  // frames per second
    bool stereo = true;
    bool sixteen_bit = true;
};

// Runs the set-up dialog on the terminal (standard input and output must be a
// terminal). True when the reader confirmed it, false after Esc; `choice`
// holds what was chosen.
bool terminal_sound_setup(SoundSetupChoice& choice);

// The first `rows` rows of the 80-column text screen as terminal text: code
// page 437 as UTF-8, one line per row with trailing blanks dropped; with
// `colour`, the attributes as ANSI colours (reset at the end of each line).
std::string text_screen_to_terminal(const uint8_t* screen, int rows, bool colour);

// Terminal text without the empty lines at its end. A line that holds only
// colour sequences is empty: the row's blanks were already dropped, and what
// is left of a row (spaces on a coloured background too) shows.
std::string without_trailing_blank_lines(const std::string& text);

// Code page 437 byte to its Unicode character (0 to 31 as the code page's symbols).
char32_t cp437_to_unicode(uint8_t byte);
