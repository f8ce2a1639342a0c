// The terminal as text mode: code page 437 to Unicode, the 80x25 text screen
// as terminal text, and the sound set-up dialog on a raw-mode terminal.
#include "platform/term/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/term/setup_dialog.h"
#include "platform/term/utf8.h"

namespace {

// Code page 437, byte by byte. 0 is shown as a blank; 1 to 31 and 127 are
// the symbols the PC's character generator draws for them.
constexpr char32_t cp437[256] = {
    // 00h-1Fh
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h-7Fh: ASCII, and the house at 7Fh
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 80h-AFh: accented letters, currency, punctuation
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h-DFh: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h-FFh: Greek letters and mathematical signs
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The PC's colour numbers (blue is 1, red 4) against the terminal's (red is
// 1, blue 4); the bright half of the PC's foregrounds is 90-97.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The background of an attribute. Bit 7 is blink in text mode 3; the
// terminal shows it as nothing.
int background_of(uint8_t attribute) { return (attribute >> 4) & 7; }

bool is_blank(uint8_t character, uint8_t attribute, bool colour) {
    if (character != 0 && character != ' ') return false;
    // Without colour no background shows, so every blank is one.
    return !colour || background_of(attribute) == 0;
}

void append_sgr(std::string& out, uint8_t attribute) {
    const int fg = attribute & 15;
    const int fg_code = (fg < 8 ? 30 : 90) + ansi_colour[fg & 7];
    const int bg_code = 40 + ansi_colour[background_of(attribute)];
    out += "\x1b[";
    out += std::to_string(fg_code);
    out += ';';
    out += std::to_string(bg_code);
    out += 'm';
}

// Skips one ANSI control sequence (ESC [ parameters final-byte) starting at `i`.
size_t skip_escape(const std::string& text, size_t i, size_t end) {
    ++i;
    if (i < end && text[i] == '[') {
        ++i;
        while (i < end && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
    }
    return i < end ? i + 1 : end;
}

bool blank_line(const std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end;) {
        char c = text[i];
        if (c == '\x1b') {
            i = skip_escape(text, i, end);
        } else if (c == '\r') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) { return cp437[byte]; }

std::string text_screen_to_terminal(const uint8_t* screen, int rows, bool colour) {
    std::string out;
    rows = std::clamp(rows, 0, 25);
    for (int row = 0; row < rows; ++row) {
        const uint8_t* cells = screen + row * 80 * 2;
        int end = 80;
        while (end > 0 && is_blank(cells[(end - 1) * 2], cells[(end - 1) * 2 + 1], colour)) --end;

        int shown = -1;  // the attribute the terminal is in; none yet on this line
        for (int column = 0; column < end; ++column) {
            const uint8_t attribute = cells[column * 2 + 1] & 0x7F;
            if (colour && attribute != shown) {
                append_sgr(out, attribute);
                shown = attribute;
            }
            utf8_append(out, cp437[cells[column * 2]]);
        }
        if (colour) out += "\x1b[0m";
        out += '\n';
    }
    return out;
}

std::string without_trailing_blank_lines(const std::string& text) {
    size_t keep = 0;
    for (size_t begin = 0; begin < text.size();) {
        size_t newline = text.find('\n', begin);
        size_t end = newline == std::string::npos ? text.size() : newline;
        size_t next = newline == std::string::npos ? text.size() : newline + 1;
        if (!blank_line(text, begin, end)) keep = next;
        begin = next;
    }
    return text.substr(0, keep);
}

// ---------------------------------------------------------------------------
// The sound set-up dialog on the terminal.

namespace {

// Signals that end the program, and the resize signal. The dialog catches
// them while it runs so that the terminal is put back before they act.
constexpr int watched_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH};
constexpr int watched_count = sizeof watched_signals / sizeof watched_signals[0];

volatile sig_atomic_t ending_signal = 0;
volatile sig_atomic_t resized = 0;

void on_signal(int sig) {
    if (sig == SIGWINCH)
        resized = 1;
    else
        ending_signal = sig;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// How long a lone ESC waits for the rest of a key's sequence.
constexpr long escape_wait_ns = 50'000'000;

// The terminal in raw mode with the dialog drawn on the alternate screen;
// the destructor puts back everything: the box cleared away, the screen, the
// cursor, the terminal mode, the signal actions and mask.
class DialogTerminal {
public:
    bool open() {
        if (tcgetattr(input, &saved_mode) != 0) return false;
        std::fflush(stdout);

        termios raw = saved_mode;
        // No line editing, no echo, no signals from the keyboard (Ctrl+C
        // arrives as a byte and counts as Esc), bytes as they come.
        raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(input, TCSANOW, &raw) != 0) return false;

        sigset_t watched;
        sigemptyset(&watched);
        for (int sig : watched_signals) sigaddset(&watched, sig);
        // Blocked except while waiting for input (ppoll unblocks them), so
        // that a signal can never slip in between a check and the wait.
        pthread_sigmask(SIG_BLOCK, &watched, &saved_mask);
        ending_signal = 0;
        resized = 0;
        struct sigaction action = {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: the wait ends at once
        for (int i = 0; i < watched_count; ++i) sigaction(watched_signals[i], &action, &saved_actions[i]);

        // Save the cursor, switch to the alternate screen, hide the cursor.
        write_all(output, "\x1b" "7\x1b[?1049h\x1b[?25l");
        active = true;
        return true;
    }

    ~DialogTerminal() {
        if (!active) return;
        erase_box();
        // Show the cursor, leave the alternate screen, put the cursor back.
        write_all(output, "\x1b[0m\x1b[?25h\x1b[?1049l\x1b" "8");
        tcsetattr(input, TCSADRAIN, &saved_mode);
        for (int i = 0; i < watched_count; ++i) sigaction(watched_signals[i], &saved_actions[i], nullptr);
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
        // A signal that came during the dialog now does what it would have done.
        if (ending_signal) raise(ending_signal);
        if (resized || resize_seen) raise(SIGWINCH);
    }

    // Draws the dialog centred on the terminal.
    void draw(const SetupDialogState& state) {
        if (resized) {
            resized = 0;
            resize_seen = true;
            erase_box();
        }
        winsize size = {};
        int rows = 25, columns = 80;
        if (ioctl(output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
            rows = size.ws_row;
            columns = size.ws_col;
        }
        const std::vector<std::string> lines = setup_dialog_lines(state);
        const int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
        std::string frame;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int column = std::max(1, (columns - terminal_line_width(lines[i])) / 2 + 1);
            frame += "\x1b[" + std::to_string(top + static_cast<int>(i)) + ";" + std::to_string(column) + "H";
            frame += clip_terminal_line(lines[i], columns - column + 1);
        }
        write_all(output, frame);
        drawn_top = top;
        drawn_rows = static_cast<int>(lines.size());
    }

    // The next key; TermKey::none when the wait ended for another reason
    // (a signal, the end of input: see ended()).
    TermKey next_key() {
        for (;;) {
            TermKeyRead key = read_terminal_key(pending, true);
            if (key.length > 0) {
                pending.erase(0, key.length);
                return key.key;
            }
            if (ending_signal || input_closed || resized) return TermKey::none;

            pollfd wait = {input, POLLIN, 0};
            const timespec escape_wait = {0, escape_wait_ns};
            const int ready = ppoll(&wait, 1, pending.empty() ? nullptr : &escape_wait, &saved_mask);
            if (ready < 0) {
                if (errno == EINTR) continue;
                input_closed = true;
                continue;
            }
            if (ready == 0) {
                // Nothing followed the ESC in time: it was the Esc key.
                key = read_terminal_key(pending, false);
                pending.erase(0, key.length);
                return key.key;
            }
            char bytes[64];
            const ssize_t n = read(input, bytes, sizeof bytes);
            if (n > 0)
                pending.append(bytes, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                input_closed = true;
        }
    }

    bool ended() const { return ending_signal || input_closed; }
    bool needs_redraw() const { return resized; }

private:
    void erase_box() {
        if (drawn_rows == 0) return;
        std::string erase = "\x1b[0m";
        for (int i = 0; i < drawn_rows; ++i) erase += "\x1b[" + std::to_string(drawn_top + i) + ";1H\x1b[2K";
        write_all(output, erase);
        drawn_rows = 0;
    }

    const int input = STDIN_FILENO;
    const int output = STDOUT_FILENO;
    bool active = false;
    bool input_closed = false;
    bool resize_seen = false;
    termios saved_mode = {};
    sigset_t saved_mask = {};
    struct sigaction saved_actions[watched_count] = {};
    std::string pending;  // bytes read but not yet taken as keys
    int drawn_top = 0;
    int drawn_rows = 0;
};

}  // namespace

bool terminal_sound_setup(SoundSetupChoice& choice) {
    SetupDialogState state = setup_dialog_start(choice);
    {
        DialogTerminal terminal;
        if (!terminal.open()) return false;
        terminal.draw(state);
        while (state.step == SetupStep::open) {
            const TermKey key = terminal.next_key();
            if (terminal.ended()) {
                // Input gone or a signal to end: leave as with Esc.
                state.step = SetupStep::cancelled;
                break;
            }
            const SetupDialogState next = setup_dialog_key(state, key);
            if (next.step != SetupStep::open) {
                state = next;
                break;
            }
            if (next != state || terminal.needs_redraw()) terminal.draw(next);
            state = next;
        }
    }  // the terminal is put back here, before the choice is taken
    if (state.step != SetupStep::confirmed) return false;
    choice = setup_dialog_choice(state);
    return true;
}
