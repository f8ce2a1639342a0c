/*
 * Plays a script of key presses, waits and file changes to the program on a virtual clock, without
 * a window, and records the run as a log, PNG shots and the final text screen. parse_script turns
 * text into ScriptCommand values through the commands_ table, which also names the method that
 * runs each command. At every pump_input the platform lets step_script go on until a command has
 * to wait, and sleep_until moves the clock instead of sleeping. The commands share pc_, started_
 * and started_at_, which tell how far the script has come and when the current command began. The
 * platform must call finish before the process ends, since the closing figures are logged there.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/bios.h"
#include "platform/core/service.h"
#include "platform/term/terminal.h"

namespace {

// Integer division drops the fraction: one tick is 16,666,666 ns, so 60 ticks come to 999,999,960
// ns, just short of a second.
constexpr uint64_t tick_ns = 1000000000ull / 60;

// Names are stored in lower case, as key_make_bytes looks them up. The table is built once, at the
// first call.
const std::map<std::string, std::vector<uint8_t>>& key_table() {
    static const std::map<std::string, std::vector<uint8_t>> table = [] {
        std::map<std::string, std::vector<uint8_t>> t = {
            {"esc", {0x01}},     {"enter", {0x1C}},     {"up", {0xE0, 0x48}},   {"down", {0xE0, 0x50}},
            {"left", {0xE0, 0x4B}}, {"right", {0xE0, 0x4D}}, {"pgup", {0xE0, 0x49}}, {"pgdn", {0xE0, 0x51}},
            {"kpup", {0x48}},    {"kpdown", {0x50}},    {"kpleft", {0x4B}},     {"kpright", {0x4D}},
            {"kppgup", {0x49}},  {"kppgdn", {0x51}},    {"kpenter", {0xE0, 0x1C}},
            {"f11", {0x57}},     {"f12", {0x58}},
        };
        // The codes of F1 to F10 run on without a gap: f1 is 0x3A + 1 = 0x3B and f10 is 0x44. F11
        // and F12 lie elsewhere, so they are listed above.
        for (int i = 1; i <= 10; ++i) t["f" + std::to_string(i)] = {uint8_t(0x3A + i)};
        // The order is that of the keyboard, not of the numbers: "1" gets 0x02 and "0", at index
        // 9, gets 0x0B.
        const char* digits = "1234567890";
        for (int i = 0; i < 10; ++i) t[std::string(1, digits[i])] = {uint8_t(0x02 + i)};
        const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        const uint8_t first[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r)
            for (size_t i = 0; rows[r][i]; ++i) t[std::string(1, rows[r][i])] = {uint8_t(first[r] + i)};
        return t;
    }();
    return table;
}

// Just the last byte takes the release bit, so a prefix stays as it is: E0 48 becomes E0 C8.
// `make` must not be empty; read_keys sees to that by refusing unknown names.
std::vector<uint8_t> break_bytes(const std::vector<uint8_t>& make) {
    std::vector<uint8_t> b = make;
    b.back() |= 0x80;
    return b;
}

// The argument readers of the commands that take more than a count of
// arguments: each fills in the command, or gives the reason it is refused.

std::string read_keys(const std::string&, const std::vector<std::string>& args, ScriptCommand& c) {
    for (const std::string& k : args) {
        std::vector<uint8_t> bytes = key_make_bytes(k);
        if (bytes.empty()) return "unknown key \"" + k + "\"";
        c.keys.push_back(bytes);
    }
    return {};
}

// strtoull accepts a minus sign and wraps the value, so the sign is tested apart. A number too
// large for it comes back as the largest value and fails the upper bound, and "12x" fails because
// `end` stops at the x.
std::string read_frames(const std::string&, const std::vector<std::string>& args, ScriptCommand& c) {
    char* end = nullptr;
    const unsigned long long n = std::strtoull(args[0].c_str(), &end, 10);
    if (*end || args[0][0] == '-' || n > 10000000ull) return "frames takes a number";
    c.count = n;
    return {};
}

// A name in the current directory (or the output directory), nowhere else.
bool plain_file_name(const std::string& n) { return n.find('/') == std::string::npos && n != "." && n != ".."; }

// `command` is passed in for the error text, as several commands share this reader.
std::string read_file_name(const std::string& command, const std::vector<std::string>& args, ScriptCommand& c) {
    const std::string& n = args[0];
    if (!plain_file_name(n)) return command + " name \"" + n + "\" is not a plain file name";
    c.name = n;
    return {};
}

// A shot is not named like the run's own files.
std::string read_shot_name(const std::string& command, const std::vector<std::string>& args, ScriptCommand& c) {
    if (args[0] == "log" || args[0] == "text") return command + " name \"" + args[0] + "\" is not a plain file name";
    return read_file_name(command, args, c);
}

// The name must match exactly, in capitals. It is kept beside the number because run_signal logs
// it.
std::string read_signal(const std::string&, const std::vector<std::string>& args, ScriptCommand& c) {
    const std::map<std::string, int> signals = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    const auto it = signals.find(args[0]);
    if (it == signals.end()) return "signal takes INT, TERM or HUP";
    c.signal_number = it->second;
    c.name = it->first;
    return {};
}

}  // namespace

// Upper and lower case are the same here. An empty result means that the name is unknown, since no
// key in the table has an empty code.
std::vector<uint8_t> key_make_bytes(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = key_table().find(lower);
    return it == key_table().end() ? std::vector<uint8_t>{} : it->second;
}

// ---------------------------------------------------------------------------

struct HeadlessBackend::Command {
    const char* name;
    // command() finds the row again by this value once the script is parsed, so no two rows may
    // share a kind.
    ScriptCommand::Kind kind;
    // How many arguments it takes (max_args -1: any number), and what the
    // error says after the command's name when there are fewer or more.
    int min_args, max_args;
    const char* too_few;
    const char* too_many;
    // Reads the arguments into the command; "" or the reason it is refused.
    std::string (*read)(const std::string& command, const std::vector<std::string>& args, ScriptCommand& c);
    // Ends the run when it takes longer than the time limit.
    bool time_limited;
    // `beginning` is true on the first call for a command and false on the calls that follow a
    // Step::stay.
    Step (HeadlessBackend::*run)(const ScriptCommand& c, const ServiceState& at, bool beginning);
};

const HeadlessBackend::Command HeadlessBackend::commands_[] = {
    {"wait", ScriptCommand::wait, 0, 0, "", "takes no argument", nullptr, true, &HeadlessBackend::run_wait},
    {"press", ScriptCommand::press, 1, -1, "needs a key", "", read_keys, true, &HeadlessBackend::run_press},
    {"hold", ScriptCommand::hold, 1, 1, "needs a key", "takes one key", read_keys, true, &HeadlessBackend::run_hold},
    {"release", ScriptCommand::release, 1, 1, "needs a key", "takes one key", read_keys, true,
     &HeadlessBackend::run_release},
    // Its own count of frames is how long it lasts, past the limit too.
    {"frames", ScriptCommand::frames, 1, 1, "takes a number", "takes a number", read_frames, false,
     &HeadlessBackend::run_frames},
    {"shot", ScriptCommand::shot, 1, 1, "takes a name", "takes a name", read_shot_name, true,
     &HeadlessBackend::run_shot},
    {"close", ScriptCommand::close, 0, 0, "", "takes no argument", nullptr, true, &HeadlessBackend::run_close},
    {"signal", ScriptCommand::signal, 1, 1, "takes INT, TERM or HUP", "takes INT, TERM or HUP", read_signal, true,
     &HeadlessBackend::run_signal},
    {"remove", ScriptCommand::remove, 1, 1, "takes a file name", "takes a file name", read_file_name, true,
     &HeadlessBackend::run_remove},
    {"corrupt", ScriptCommand::corrupt, 1, 1, "takes a file name", "takes a file name", read_file_name, true,
     &HeadlessBackend::run_corrupt},
    {"state", ScriptCommand::state, 0, 0, "", "takes no argument", nullptr, true, &HeadlessBackend::run_state},
};

// The result is used without a test for the end of the table, so every kind that reaches it needs
// a row. parse_script takes its kinds from the rows.
const HeadlessBackend::Command& HeadlessBackend::command(ScriptCommand::Kind kind) {
    return *std::find_if(std::begin(commands_), std::end(commands_), [&](const Command& t) { return t.kind == kind; });
}

// Stops at the first line it refuses; the commands read before that line stay in `commands`.
bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        // A # starts a comment anywhere in the line, even inside a word, so no argument can
        // contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        const auto& table = HeadlessBackend::commands_;
        const auto type = std::find_if(std::begin(table), std::end(table),
                                       [&](const HeadlessBackend::Command& t) { return verb == t.name; });
        std::string why;
        ScriptCommand c{};
        c.kind = ScriptCommand::wait;
        c.line = number;
        if (type == std::end(table)) {
            why = "unknown command \"" + verb + "\"";
        } else if (int(args.size()) < type->min_args) {
            // The counts are checked before the reader runs, which is why the readers can use
            // args[0] without looking.
            why = verb + " " + type->too_few;
        } else if (type->max_args >= 0 && int(args.size()) > type->max_args) {
            why = verb + " " + type->too_many;
        } else {
            c.kind = type->kind;
            if (type->read) why = type->read(verb, args, c);
        }
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

HeadlessBackend::HeadlessBackend(std::vector<ScriptCommand> script, std::string out_dir, uint64_t limit_ns,
                                 std::string wav_path)
    : script_(std::move(script)), limit_ns_(limit_ns), out_dir_(std::move(out_dir)), wav_path_(std::move(wav_path)) {
    // The kit's own rate until it opens its audio (a run that ends before has none).
    audio_rate_ = SoundSetupChoice{}.mixing_rate;
    // With an error code the call does not throw. A directory that could not be made shows up as
    // log.txt failing to open, which ready() reports.
    std::error_code ec;
    std::filesystem::create_directories(out_dir_, ec);
    log_ = std::fopen((out_dir_ + "/log.txt").c_str(), "w");
    if (!wav_path_.empty()) wav_.open(wav_path_);
}

// The constructor reports no failure itself, so ask here before the run starts; with log_ null,
// log() drops its lines silently.
bool HeadlessBackend::ready(std::string& error) const {
    if (!log_) {
        error = "cannot write " + out_dir_ + "/log.txt";
        return false;
    }
    if (!wav_path_.empty() && !wav_.is_open()) {
        error = "cannot write " + wav_path_;
        return false;
    }
    return true;
}

void HeadlessBackend::sleep_until(uint64_t deadline_ns, const ServiceState& at) {
    // The platform sleeps only when a service point had nothing to do, so a sleep in a key test
    // that is not busy means the program waits for a key. run_wait looks for this flag.
    if (at.kind == ServiceKind::key_test && !at.busy) idle_key_test_ = true;
    // Time jumps straight to the deadline, and the maximum keeps it from running backwards.
    // service_point asks for 20 ms at most, so an idle program passes through time in short steps.
    now_ = std::max(now_, deadline_ns);
}

void HeadlessBackend::pump_input(const ServiceState& at) { step_script(at); }

// The copy is what run_shot writes, so a shot holds the last frame shown and not what the program
// has drawn since.
void HeadlessBackend::show_frame(const uint32_t* pixels) { std::copy_n(pixels, frame_.size(), frame_.begin()); }

// Runs the script as far as it can go at this service point.
void HeadlessBackend::step_script(const ServiceState& at) {
    // Commands that return Step::next follow each other within one call, with no time passing
    // between them.
    for (;;) {
        if (pc_ >= script_.size()) {
            // Past its end the program has the time limit to end by itself.
            if (!started_) {
                started_ = true;
                started_at_ = now_;
            }
            if (now_ - started_at_ > limit_ns_) {
                log("time limit");
                // platform_end does not return: it runs the tidy-up routine and then
                // platform_exit, which calls finish.
                platform_end(124);
            }
            return;
        }
        const ScriptCommand& c = script_[pc_];
        const Command& type = command(c.kind);
        const bool beginning = !started_;
        if (beginning) {
            started_ = true;
            started_at_ = now_;
            // What happened before this command must not count for it. A wait after a hold needs a
            // fresh idle key test, one that comes after the keys were delivered.
            idle_key_test_ = false;
            polled_ = false;
        }
        // The limit is for each command from its own beginning, not for the whole script.
        if (type.time_limited && now_ - started_at_ > limit_ns_) {
            log(("time limit at script line " + std::to_string(c.line)).c_str());
            platform_end(124);
        }
        const Step step = (this->*type.run)(c, at, beginning);
        if (step == Step::stay) return;
        ++pc_;
        started_ = false;
        // Leaving the loop lets the platform act on what the command just queued or requested
        // before the next command begins.
        if (step == Step::next_later) return;
    }
}

// The keys of the command pressed (their make codes) or released, together.
void HeadlessBackend::send_chord(const ScriptCommand& c, bool released) {
    // All keys go into one chord, whose bytes the platform raises at a single service point. For
    // "press a up" that is 1E E0 48, and for the release 9E E0 C8.
    std::vector<uint8_t> bytes;
    for (const auto& k : c.keys) {
        const auto b = released ? break_bytes(k) : k;
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    platform_key_chord(bytes.data(), int(bytes.size()));
}

// --- the commands ----------------------------------------------------------

// Until the program waits in a key test with nothing left to deliver or show.
HeadlessBackend::Step HeadlessBackend::run_wait(const ScriptCommand&, const ServiceState&, bool) {
    return idle_key_test_ ? Step::next : Step::stay;
}

// The keys go down together; they come up together once the program has
// tested its keys at a later service point than the one they went down at.
HeadlessBackend::Step HeadlessBackend::run_press(const ScriptCommand& c, const ServiceState& at, bool beginning) {
    // Pressed at point 5, a key test, the keys stay down for the rest of that point and come up at
    // point 6. Pressed at another kind of point, they also need a key test to come by first.
    if (beginning) {
        send_chord(c, false);
        pushed_at_ = at.number;
        polled_ = at.kind == ServiceKind::key_test;
        return Step::stay;
    }
    if (at.number == pushed_at_) return Step::stay;
    if (!polled_) {
        if (at.kind == ServiceKind::key_test) polled_ = true;
        return Step::stay;
    }
    send_chord(c, true);
    return Step::next_later;
}

// One chord per service point.
HeadlessBackend::Step HeadlessBackend::run_hold(const ScriptCommand& c, const ServiceState&, bool) {
    send_chord(c, false);
    return Step::next_later;
}

HeadlessBackend::Step HeadlessBackend::run_release(const ScriptCommand& c, const ServiceState&, bool) {
    send_chord(c, true);
    return Step::next_later;
}

HeadlessBackend::Step HeadlessBackend::run_frames(const ScriptCommand& c, const ServiceState&, bool) {
    // "frames 3" stays until 49,999,998 ns have passed since it began; "frames 0" is over at once.
    return now_ - started_at_ < c.count * tick_ns ? Step::stay : Step::next;
}

HeadlessBackend::Step HeadlessBackend::run_shot(const ScriptCommand& c, const ServiceState&, bool) {
    const bool written = write_png(out_dir_ + "/" + c.name + ".png", frame_.data(), screen_width, screen_height);
    log(("shot " + c.name).c_str());
    if (!written) {
        std::fprintf(stderr, "quorbin-headless: cannot write %s/%s.png\n", out_dir_.c_str(), c.name.c_str());
        // A shot that cannot be written ends the run with exit code 1 and the rest of the script
        // is not run.
        platform_end(1);
    }
    return Step::next;
}

// The program sees a close or a signal when this service point ends; nothing
// after it in the script runs.
HeadlessBackend::Step HeadlessBackend::run_close(const ScriptCommand&, const ServiceState&, bool) {
    log("close");
    // The platform keeps the first exit code requested and acts on it once pump_input has
    // returned.
    platform_request_end(0);
    return Step::next_later;
}

HeadlessBackend::Step HeadlessBackend::run_signal(const ScriptCommand& c, const ServiceState&, bool) {
    log(("signal " + c.name).c_str());
    // The handler set by platform_catch_signals runs inside this call and just notes the number.
    // The platform then ends the program with 128 plus that number, 130 for INT.
    std::raise(c.signal_number);
    return Step::next_later;
}

HeadlessBackend::Step HeadlessBackend::run_remove(const ScriptCommand& c, const ServiceState&, bool) {
    std::error_code ec;
    // The name is taken in the current directory, where the program's own files are. A file that
    // is not there is no error, and the command is logged all the same.
    std::filesystem::remove(c.name, ec);
    log(("remove " + c.name).c_str());
    return Step::next;
}

// The file keeps its name but no longer holds what it did.
HeadlessBackend::Step HeadlessBackend::run_corrupt(const ScriptCommand& c, const ServiceState&, bool) {
    // Opening for writing empties the file, and creates it if it did not exist.
    if (std::FILE* f = std::fopen(c.name.c_str(), "wb")) {
        std::fputs("this is no longer what it was\n", f);
        std::fclose(f);
    }
    log(("corrupt " + c.name).c_str());
    return Step::next;
}

HeadlessBackend::Step HeadlessBackend::run_state(const ScriptCommand&, const ServiceState&, bool) {
    // Without a reporter the line carries no state.
    log(("state " + (state_reporter_ ? state_reporter_() : std::string())).c_str());
    return Step::next;
}

// --- the end of the run ----------------------------------------------------

void HeadlessBackend::silent_audio(const int16_t* frames, int count) {
    // Each frame is two samples, left and right. Widening to int first lets -32768 become 32768
    // without overflow.
    for (int i = 0; i < 2 * count; ++i) audio_peak_ = std::max(audio_peak_, std::abs(int(frames[i])));
    audio_frames_ += uint64_t(count);
    wav_.append(frames, count);
}

void HeadlessBackend::log(const char* line) {
    // The time in front is the virtual clock in seconds, not the host's.
    if (log_) std::fprintf(log_, "%10.3f %s\n", double(now_) / 1e9, line);
}

void HeadlessBackend::finish(int exit_code, const uint8_t* text_screen) {
    (void)exit_code;
    // platform_exit ends the process without running destructors, so the files are completed and
    // closed here. Every log line has to come before log_ is closed.
    char line[128];
    std::snprintf(line, sizeof line, "audio frames %llu peak %d", static_cast<unsigned long long>(audio_frames_),
                  audio_peak_);
    log(line);
    // The most memory the run held at once, for tests of long runs.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char row[256];
        while (std::fgets(row, sizeof row, status))
            if (std::strncmp(row, "VmHWM:", 6) == 0) {
                // The number starts after the six characters of the label, and strtol skips the
                // blanks before it. Where the system has no such file, the line is left out.
                std::snprintf(line, sizeof line, "memory peak %ld kB", std::strtol(row + 6, nullptr, 10));
                log(line);
            }
        std::fclose(status);
    }
    wav_.close(audio_rate_);
    if (std::FILE* t = std::fopen((out_dir_ + "/text.txt").c_str(), "w")) {
        // Rows past the last one with anything on them are left out.
        const std::string text = without_trailing_blank_lines(text_screen_to_terminal(text_screen, text_rows, false));
        std::fputs(text.c_str(), t);
        std::fclose(t);
    }
    if (log_) {
        std::fclose(log_);
        // A later call to log() then finds no file and does nothing.
        log_ = nullptr;
    }
}
