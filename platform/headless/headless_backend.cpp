#include "platform/headless/headless_backend.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/core/bios.h"
#include "platform/core/service.h"
#include "platform/term/terminal.h"

namespace {

constexpr uint64_t tick_ns = 1000000000ull / 60;

const std::map<std::string, std::vector<uint8_t>>& key_table() {
    static const std::map<std::string, std::vector<uint8_t>> table = [] {
        std::map<std::string, std::vector<uint8_t>> t = {
            {"esc", {0x01}},     {"enter", {0x1C}},     {"up", {0xE0, 0x48}},   {"down", {0xE0, 0x50}},
            {"left", {0xE0, 0x4B}}, {"right", {0xE0, 0x4D}}, {"pgup", {0xE0, 0x49}}, {"pgdn", {0xE0, 0x51}},
            {"kpup", {0x48}},    {"kpdown", {0x50}},    {"kpleft", {0x4B}},     {"kpright", {0x4D}},
            {"kppgup", {0x49}},  {"kppgdn", {0x51}},    {"kpenter", {0xE0, 0x1C}},
            {"f11", {0x57}},     {"f12", {0x58}},
        };
        for (int i = 1; i <= 10; ++i) t["f" + std::to_string(i)] = {uint8_t(0x3A + i)};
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

std::vector<uint8_t> break_bytes(const std::vector<uint8_t>& make) {
    std::vector<uint8_t> b = make;
    b.back() |= 0x80;
    return b;
}

void put16(std::FILE* f, uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
}
void put32(std::FILE* f, uint32_t v) {
    put16(f, uint16_t(v & 0xFFFF));
    put16(f, uint16_t(v >> 16));
}

}  // namespace

std::vector<uint8_t> key_make_bytes(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = key_table().find(lower);
    return it == key_table().end() ? std::vector<uint8_t>{} : it->second;
}

bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        ScriptCommand c{ScriptCommand::wait, {}, 0, {}, number};
        if (verb == "wait") {
            if (!args.empty()) return bad("wait takes no argument");
        } else if (verb == "press" || verb == "hold" || verb == "release") {
            c.kind = verb == "press" ? ScriptCommand::press : verb == "hold" ? ScriptCommand::hold : ScriptCommand::release;
            if (args.empty()) return bad(verb + " needs a key");
            if (c.kind != ScriptCommand::press && args.size() != 1) return bad(verb + " takes one key");
            for (const std::string& k : args) {
                std::vector<uint8_t> bytes = key_make_bytes(k);
                if (bytes.empty()) return bad("unknown key \"" + k + "\"");
                c.keys.push_back(bytes);
            }
        } else if (verb == "frames") {
            char* end = nullptr;
            if (args.size() != 1) return bad("frames takes a number");
            const unsigned long long n = std::strtoull(args[0].c_str(), &end, 10);
            if (*end || args[0][0] == '-' || n > 10000000ull) return bad("frames takes a number");
            c.kind = ScriptCommand::frames;
            c.count = n;
        } else if (verb == "shot") {
            if (args.size() != 1) return bad("shot takes a name");
            const std::string& n = args[0];
            if (n.find('/') != std::string::npos || n == "." || n == ".." || n == "log" || n == "text")
                return bad("shot name \"" + n + "\" is not a plain file name");
            c.kind = ScriptCommand::shot;
            c.name = n;
        } else if (verb == "close") {
            if (!args.empty()) return bad("close takes no argument");
            c.kind = ScriptCommand::close;
        } else if (verb == "signal") {
            const std::map<std::string, int> signals = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
            const auto it = args.size() == 1 ? signals.find(args[0]) : signals.end();
            if (it == signals.end()) return bad("signal takes INT, TERM or HUP");
            c.kind = ScriptCommand::signal;
            c.signal_number = it->second;
            c.name = it->first;
        } else if (verb == "remove" || verb == "corrupt") {
            if (args.size() != 1) return bad(verb + " takes a file name");
            const std::string& n = args[0];
            if (n.find('/') != std::string::npos || n == "." || n == "..")
                return bad(verb + " name \"" + n + "\" is not a plain file name");
            c.kind = verb == "remove" ? ScriptCommand::remove : ScriptCommand::corrupt;
            c.name = n;
        } else if (verb == "state") {
            if (!args.empty()) return bad("state takes no argument");
            c.kind = ScriptCommand::state;
        } else {
            return bad("unknown command \"" + verb + "\"");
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
    std::error_code ec;
    std::filesystem::create_directories(out_dir_, ec);
    log_ = std::fopen((out_dir_ + "/log.txt").c_str(), "w");
    if (!wav_path_.empty()) {
        wav_ = std::fopen(wav_path_.c_str(), "wb");
        if (wav_) std::fseek(wav_, 44, SEEK_SET);
    }
}

bool HeadlessBackend::ready(std::string& error) const {
    if (!log_) {
        error = "cannot write " + out_dir_ + "/log.txt";
        return false;
    }
    if (!wav_path_.empty() && !wav_) {
        error = "cannot write " + wav_path_;
        return false;
    }
    return true;
}

void HeadlessBackend::sleep_until(uint64_t deadline_ns, const ServiceState& at) {
    if (at.kind == ServiceKind::key_test && !at.busy) idle_key_test_ = true;
    now_ = std::max(now_, deadline_ns);
}

void HeadlessBackend::pump_input(const ServiceState& at) { step_script(at); }

void HeadlessBackend::show_frame(const uint32_t* pixels) { std::copy_n(pixels, frame_.size(), frame_.begin()); }

// Runs the script as far as it can go at this service point.
void HeadlessBackend::step_script(const ServiceState& at) {
    for (;;) {
        if (pc_ >= script_.size()) {
            if (!started_) {
                started_ = true;
                started_at_ = now_;
            }
            if (now_ - started_at_ > limit_ns_) {
                log("time limit");
                platform_end(124);
            }
            return;
        }
        const ScriptCommand& c = script_[pc_];
        if (!started_) {
            started_ = true;
            started_at_ = now_;
            idle_key_test_ = false;
            polled_ = false;
            if (c.kind == ScriptCommand::press || c.kind == ScriptCommand::hold || c.kind == ScriptCommand::release) {
                std::vector<uint8_t> bytes;
                for (const auto& k : c.keys) {
                    const auto b = c.kind == ScriptCommand::release ? break_bytes(k) : k;
                    bytes.insert(bytes.end(), b.begin(), b.end());
                }
                platform_key_chord(bytes.data(), int(bytes.size()));
                pushed_at_ = at.number;
                polled_ = at.kind == ServiceKind::key_test;
                if (c.kind != ScriptCommand::press) {
                    ++pc_;
                    started_ = false;
                    return;  // one chord per service point
                }
                return;
            }
        }
        if (c.kind != ScriptCommand::frames && now_ - started_at_ > limit_ns_) {
            log(("time limit at script line " + std::to_string(c.line)).c_str());
            platform_end(124);
        }
        switch (c.kind) {
            case ScriptCommand::wait:
                if (!idle_key_test_) return;
                break;
            case ScriptCommand::press: {
                if (at.number == pushed_at_) return;
                if (!polled_) {
                    if (at.kind == ServiceKind::key_test) polled_ = true;
                    return;
                }
                std::vector<uint8_t> bytes;
                for (const auto& k : c.keys) {
                    const auto b = break_bytes(k);
                    bytes.insert(bytes.end(), b.begin(), b.end());
                }
                platform_key_chord(bytes.data(), int(bytes.size()));
                ++pc_;
                started_ = false;
                return;
            }
            case ScriptCommand::frames:
                if (now_ - started_at_ < c.count * tick_ns) return;
                break;
            case ScriptCommand::shot:
                if (!shot(c.name)) {
                    std::fprintf(stderr, "quorbin-headless: cannot write %s/%s.png\n", out_dir_.c_str(), c.name.c_str());
                    failed_ = true;
                    platform_end(1);
                }
                break;
            case ScriptCommand::close:
            case ScriptCommand::signal:
                if (c.kind == ScriptCommand::close) {
                    log("close");
                    platform_request_end(0);
                } else {
                    log(("signal " + c.name).c_str());
                    std::raise(c.signal_number);
                }
                // The program sees it when this service point ends; nothing
                // after it in the script runs.
                ++pc_;
                started_ = false;
                return;
            case ScriptCommand::remove: {
                std::error_code ec;
                std::filesystem::remove(c.name, ec);
                log(("remove " + c.name).c_str());
                break;
            }
            case ScriptCommand::corrupt:
                // The file keeps its name but no longer holds what it did.
                if (std::FILE* f = std::fopen(c.name.c_str(), "wb")) {
                    std::fputs("this is no longer what it was\n", f);
                    std::fclose(f);
                }
                log(("corrupt " + c.name).c_str());
                break;
            case ScriptCommand::state:
                log(("state " + (state_reporter_ ? state_reporter_() : std::string())).c_str());
                break;
            default:
                break;
        }
        ++pc_;
        started_ = false;
    }
}

bool HeadlessBackend::shot(const std::string& name) {
    const std::string path = out_dir_ + "/" + name + ".png";
    const std::string tmp = path + ".tmp";
    const uint32_t* frame = frame_.data();
    std::vector<uint8_t> rgb(size_t(screen_width) * screen_height * 3);
    for (size_t i = 0; i < size_t(screen_width) * screen_height; ++i) {
        rgb[3 * i] = uint8_t(frame[i] >> 16);
        rgb[3 * i + 1] = uint8_t(frame[i] >> 8);
        rgb[3 * i + 2] = uint8_t(frame[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screen_width;
    image.height = screen_height;
    image.format = PNG_FORMAT_RGB;
    bool ok = png_image_write_to_file(&image, tmp.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path, ec);
    if (!ok || ec) std::filesystem::remove(tmp, ec);
    log(("shot " + name).c_str());
    return ok && !ec;
}

void HeadlessBackend::silent_audio(const int16_t* frames, int count) {
    for (int i = 0; i < 2 * count; ++i) audio_peak_ = std::max(audio_peak_, std::abs(int(frames[i])));
    audio_frames_ += uint64_t(count);
    if (wav_) std::fwrite(frames, sizeof(int16_t), size_t(2 * count), wav_);
}

void HeadlessBackend::log(const char* line) {
    if (log_) std::fprintf(log_, "%10.3f %s\n", double(now_) / 1e9, line);
}

void HeadlessBackend::finish(int exit_code, const uint8_t* text_screen) {
    (void)exit_code;
    char line[128];
    std::snprintf(line, sizeof line, "audio frames %llu peak %d", static_cast<unsigned long long>(audio_frames_),
                  audio_peak_);
    log(line);
    // The most memory the run held at once, for tests of long runs.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char row[256];
        while (std::fgets(row, sizeof row, status))
            if (std::strncmp(row, "VmHWM:", 6) == 0) {
                std::snprintf(line, sizeof line, "memory peak %ld kB", std::strtol(row + 6, nullptr, 10));
                log(line);
            }
        std::fclose(status);
    }
    if (wav_) {
        const uint32_t data = uint32_t(audio_frames_ * 4);
        std::fseek(wav_, 0, SEEK_SET);
        std::fwrite("RIFF", 1, 4, wav_);
        put32(wav_, 36 + data);
        std::fwrite("WAVEfmt ", 1, 8, wav_);
        put32(wav_, 16);
        put16(wav_, 1);
        put16(wav_, 2);
        put32(wav_, uint32_t(audio_rate_));
        put32(wav_, uint32_t(audio_rate_) * 4);
        put16(wav_, 4);
        put16(wav_, 16);
        std::fwrite("data", 1, 4, wav_);
        put32(wav_, data);
        std::fclose(wav_);
        wav_ = nullptr;
    }
    if (std::FILE* t = std::fopen((out_dir_ + "/text.txt").c_str(), "w")) {
        std::string text = text_screen_to_terminal(text_screen, text_rows, false);
        // Rows past the last one with anything on them are left out.
        while (text.size() >= 1 && text.back() == '\n' && (text.size() == 1 || text[text.size() - 2] == '\n'))
            text.pop_back();
        std::fputs(text.c_str(), t);
        std::fclose(t);
    }
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
}
