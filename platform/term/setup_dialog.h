// The parts of the terminal's sound set-up dialog that need no terminal: the
// keys read from the terminal's byte stream, the dialog's state and what a key
// does to it, and the lines that draw it. terminal_sound_setup() runs them on
// the real terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/terminal.h"

enum class TermKey { none, up, down, left, right, enter, escape, other };

struct TermKeyRead {
    TermKey key = TermKey::none;
    size_t length = 0;  // bytes the key took; 0: nothing complete yet
};

// The first key in `bytes`. Cursor keys come as ESC [ A (or ESC O A, or with
// parameters such as ESC [ 1 ; 2 A); Enter as CR or LF; Ctrl+C counts as Esc.
// A lone ESC may be the start of a sequence still on its way: while
// `more_may_follow`, it reads as nothing complete (length 0); once no byte
// followed in time, it is the Esc key.
TermKeyRead read_terminal_key(std::string_view bytes, bool more_may_follow);

enum class SetupField { device, rate, mode };
enum class SetupStep { open, confirmed, cancelled };

// The dialog: the field under the cursor and the value index of each field
// (into setup_device_names, setup_rates, setup_mode_names).
struct SetupDialogState {
    SetupField field = SetupField::device;
    int device = 0;
    int rate = 0;
    int mode = 0;
    SetupStep step = SetupStep::open;

    bool operator==(const SetupDialogState&) const = default;
};

inline constexpr int setup_field_count = 3;
inline constexpr int setup_device_count = 3;
inline constexpr int setup_rate_count = 4;
inline constexpr int setup_mode_count = 4;
extern const char* const setup_device_names[setup_device_count];
extern const int setup_rates[setup_rate_count];
extern const char* const setup_mode_names[setup_mode_count];

// The dialog opened on `choice`; a rate that is not offered starts at the
// nearest one that is.
SetupDialogState setup_dialog_start(const SoundSetupChoice& choice);
// What one key does: Up/Down move between the fields, Left/Right step the
// field's value (both wrap round), Enter confirms, Esc cancels; other keys
// and keys after the dialog has closed change nothing.
SetupDialogState setup_dialog_key(SetupDialogState state, TermKey key);
// The choice the state stands for.
SoundSetupChoice setup_dialog_choice(const SetupDialogState& state);

// The dialog as terminal lines (UTF-8 with ANSI colours, no line ends): the
// framed box, then the line that explains the keys.
std::vector<std::string> setup_dialog_lines(const SetupDialogState& state);
// The number of terminal columns `line` takes (escape sequences take none).
int terminal_line_width(std::string_view line);
// `line` cut to `columns` terminal columns, escape sequences kept whole.
std::string clip_terminal_line(std::string_view line, int columns);
