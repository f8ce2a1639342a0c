// The sound set-up dialog without the terminal: key decoding, the state
// machine and the drawing of the box.
#include "platform/term/setup_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/term/utf8.h"

// Turns raw terminal bytes into keys, steps the dialog's state by them and formats that state as
// coloured text lines, with no terminal input or output of its own. A sound choice becomes a state
// of list indices, each key gives a new state, and the final state is turned back into a choice.
// The indices point into the tables below, so table order, the start mapping and the reverse
// mapping must change together. The last two functions measure and cut lines that contain colour
// sequences.
const char* const setup_device_names[setup_device_count] = {"Detect automatically", "Sound output", "No sound"};
const int setup_rates[setup_rate_count] = {44100, 48000, 22050, 11025};
const char* const setup_mode_names[setup_mode_count] = {"16-bit stereo", "16-bit mono", "8-bit stereo",
                                                        "8-bit mono"};

namespace {

constexpr char esc = '\x1b';

// Both arrow forms, ESC [ and ESC O, end in the same letters. Any other final byte gives `other`,
// so a function key is consumed whole and changes nothing.
TermKey cursor_key(char final_byte) {
    switch (final_byte) {
    case 'A': return TermKey::up;
    case 'B': return TermKey::down;
    case 'C': return TermKey::right;
    case 'D': return TermKey::left;
    default: return TermKey::other;
    }
}

// The field's value index, stepped by `delta` and wrapped into [0, count).
int step_index(int index, int delta, int count) { return ((index + delta) % count + count) % count; }

// Returns a reference so that Left and Right can step whichever index the chosen field owns.
int& field_value(SetupDialogState& state) {
    switch (state.field) {
    case SetupField::device: return state.device;
    case SetupField::rate: return state.rate;
    case SetupField::mode: return state.mode;
    }
    return state.device;
}

int field_count(SetupField field) {
    switch (field) {
    case SetupField::device: return setup_device_count;
    case SetupField::rate: return setup_rate_count;
    case SetupField::mode: return setup_mode_count;
    }
    // A count of 1 keeps step_index from dividing by zero.
    return 1;
}

// Display columns of a UTF-8 string without escape sequences: one per
// character (every character the dialog draws is one column wide).
int columns_of(std::string_view text) { return static_cast<int>(utf8_length(text)); }

// Takes a string, not a char, because the frame characters are several bytes each in UTF-8.
std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Pads by columns, not bytes. Text wider than `width` is kept whole and would push the right frame
// out of line.
std::string pad_right(std::string_view text, int width) {
    std::string out(text);
    out.append(static_cast<size_t>(std::max(0, width - columns_of(text))), ' ');
    return out;
}

// Colours of the box: bright white on blue, the chosen field black on cyan,
// the key line in the terminal's own colours.
constexpr const char* box_colour = "\x1b[0;97;44m";
constexpr const char* chosen_colour = "\x1b[0;30;46m";
constexpr const char* reset = "\x1b[0m";

constexpr int box_inner = 56;   // columns between the two side frames
constexpr int label_width = 16;
constexpr int value_width = 20;

}  // namespace

// The number in the result is how many bytes the key took from the front of `bytes`; the rest
// belongs to later keys.
TermKeyRead read_terminal_key(std::string_view bytes, bool more_may_follow) {
    if (bytes.empty()) return {};
    const char first = bytes[0];
    if (first == '\r' || first == '\n') return {TermKey::enter, 1};
    if (first == '\x03') return {TermKey::escape, 1};  // Ctrl+C: the terminal sends no signal here
    if (first != esc) return {TermKey::other, 1};

    // A sequence may arrive in pieces, so an unfinished one yields an empty read while more bytes
    // may follow. Once none can, the ESC byte alone counts as the Esc key and the bytes after it
    // are read as keys of their own.
    const TermKeyRead lone_escape = more_may_follow ? TermKeyRead{} : TermKeyRead{TermKey::escape, 1};
    if (bytes.size() < 2) return lone_escape;
    if (bytes[1] == '[') {
        // Control sequence: parameter bytes 30h-3Fh, intermediate bytes
        // 20h-2Fh, then one final byte 40h-7Eh that names it.
        size_t i = 2;
        while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
        while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
        if (i == bytes.size()) return lone_escape;
        // Parameters are skipped, not interpreted: ESC [ 1 ; 5 A takes 6 bytes and is plain Up,
        // while ESC [ 3 ~ takes 4 and is `other`.
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return {cursor_key(bytes[i]), i + 1};
        return {TermKey::escape, 1};  // not a sequence after all: Esc, then whatever was typed
    }
    if (bytes[1] == 'O') {
        // The cursor keys in the terminal's application mode: ESC O A.
        if (bytes.size() < 3) return lone_escape;
        return {cursor_key(bytes[2]), 3};
    }
    // Only the first ESC is taken, since the second may begin a sequence.
    if (bytes[1] == esc) return {TermKey::escape, 1};
    return {TermKey::other, 2};  // Alt with a key
}

SetupDialogState setup_dialog_start(const SoundSetupChoice& choice) {
    SetupDialogState state;
    state.device = choice.device == SoundSetupChoice::audio_out ? 1 : choice.device == SoundSetupChoice::silent ? 2 : 0;
    // Picks the nearest offered rate: 32000 is 12100 from 44100 but 9950 from 22050, so it selects
    // 22050. The strict comparison lets the earlier entry win a tie, as 44100 does for 33075.
    for (int i = 1; i < setup_rate_count; ++i)
        if (std::abs(setup_rates[i] - choice.mixing_rate) < std::abs(setup_rates[state.rate] - choice.mixing_rate))
            state.rate = i;
    // 8-bit adds 2 and mono adds 1, matching the order of setup_mode_names: 8-bit mono is 3.
    state.mode = (choice.sixteen_bit ? 0 : 2) + (choice.stereo ? 0 : 1);
    return state;
}

// Once confirmed or cancelled, the state ignores further keys.
SetupDialogState setup_dialog_key(SetupDialogState state, TermKey key) {
    if (state.step != SetupStep::open) return state;
    const int field = static_cast<int>(state.field);
    switch (key) {
    case TermKey::up: state.field = static_cast<SetupField>(step_index(field, -1, setup_field_count)); break;
    case TermKey::down: state.field = static_cast<SetupField>(step_index(field, 1, setup_field_count)); break;
    // Stepping wraps, so indices stay within their tables: Left at rate 0 gives (-1 % 4 + 4) % 4 =
    // 3, the 11025 entry.
    case TermKey::left: field_value(state) = step_index(field_value(state), -1, field_count(state.field)); break;
    case TermKey::right: field_value(state) = step_index(field_value(state), 1, field_count(state.field)); break;
    case TermKey::enter: state.step = SetupStep::confirmed; break;
    case TermKey::escape: state.step = SetupStep::cancelled; break;
    case TermKey::none:
    case TermKey::other: break;
    }
    return state;
}

// Indexes the tables unchecked, so the state's indices must be in range.
SoundSetupChoice setup_dialog_choice(const SetupDialogState& state) {
    static constexpr SoundSetupChoice::Device devices[setup_device_count] = {
        SoundSetupChoice::detect, SoundSetupChoice::audio_out, SoundSetupChoice::silent};
    SoundSetupChoice choice;
    choice.device = devices[state.device];
    choice.mixing_rate = setup_rates[state.rate];
    choice.sixteen_bit = state.mode < 2;
    choice.stereo = state.mode % 2 == 0;
    return choice;
}

std::vector<std::string> setup_dialog_lines(const SetupDialogState& state) {
    const std::string side = std::string(box_colour) + "║";
    std::vector<std::string> lines;

    const std::string title = " Sound set-up ";
    // The title takes 14 of the 56 columns, leaving 21 for the rule on each side; an odd remainder
    // would go to the right.
    const int left_rule = (box_inner - columns_of(title)) / 2;
    const int right_rule = box_inner - columns_of(title) - left_rule;
    lines.push_back(std::string(box_colour) + "╔" + repeat("═", left_rule) + title + repeat("═", right_rule) + "╗" +
                    reset);
    const std::string empty_row = side + std::string(box_inner, ' ') + "║" + reset;
    lines.push_back(empty_row);

    struct Row {
        SetupField field;
        const char* label;
        std::string value;
    };
    const Row rows[] = {
        {SetupField::device, "Output device", setup_device_names[state.device]},
        {SetupField::rate, "Mixing rate", std::to_string(setup_rates[state.rate]) + " Hz"},
        {SetupField::mode, "Output mode", setup_mode_names[state.mode]},
    };
    for (const Row& row : rows) {
        const bool chosen = row.field == state.field;
        // "   Label            ◄ value                ►": the arrows mark the
        // field that Left and Right change.
        std::string line = side + "   " + pad_right(row.label, label_width);
        line += chosen ? std::string(chosen_colour) + "◄ " : std::string("  ");
        line += pad_right(row.value, value_width);
        // The box colour returns straight after the arrow, so the highlight stops before the
        // padding and frame. Both branches add two columns, keeping rows equally wide.
        line += chosen ? std::string(" ►") + box_colour : std::string("  ");
        // 3 + 16 + 2 + 20 + 2 = 43 columns, which leaves 13 spaces before the frame.
        const int used = 3 + label_width + 2 + value_width + 2;
        line += std::string(static_cast<size_t>(box_inner - used), ' ') + "║" + reset;
        lines.push_back(line);
    }

    lines.push_back(empty_row);
    lines.push_back(std::string(box_colour) + "╚" + repeat("═", box_inner) + "╝" + reset);
    // At 78 columns this is the widest line; the box with its frames takes 58.
    lines.push_back("Enter: start   Esc: detect automatically   Up/Down: field   Left/Right: change");
    return lines;
}

int terminal_line_width(std::string_view line) {
    int width = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == esc && i + 1 < line.size() && line[i + 1] == '[') {
            i += 2;
            while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7E)) ++i;
            // Steps over the final byte. For an unterminated sequence this passes the end, which
            // simply stops the loop.
            ++i;
            continue;
        }
        if (!utf8_continues(line[i])) ++width;
        ++i;
    }
    return width;
}

std::string clip_terminal_line(std::string_view line, int columns) {
    std::string out;
    int width = 0;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == esc && i + 1 < line.size() && line[i + 1] == '[') {
            size_t end = i + 2;
            while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
            // The clamp covers a sequence cut off by the end of the line.
            end = std::min(end + 1, line.size());
            out.append(line.substr(i, end - i));
            i = end;
            continue;
        }
        const bool starts_character = !utf8_continues(line[i]);
        // Tested only where a character starts, so the continuation bytes of the last one that
        // fits are still copied. `columns` must not be negative: `width` would never equal it and
        // nothing would be cut.
        if (starts_character && width == columns) {
            // Past the last column: keep the escape sequences that follow
            // (the line's reset) but no more characters.
            ++i;
            while (i < line.size() && utf8_continues(line[i])) ++i;
            continue;
        }
        if (starts_character) ++width;
        out += line[i];
        ++i;
    }
    return out;
}
