// The headless back end: no window and no audio device; a virtual clock that
// advances only when the program waits, scripted key bytes, the screen as PNG.
// A whole run takes milliseconds and is the same every time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/headless/image_sound_files.h"

struct ScriptCommand {
    enum Kind { wait, press, hold, release, frames, shot, close, signal, remove, corrupt, state } kind;
    std::vector<std::vector<uint8_t>> keys;  // each key's make code bytes (with E0h for the grey keys)
    uint64_t count = 0;                      // frames
    std::string name;                        // shot, remove, corrupt; the signal's name
    int signal_number = 0;                   // signal
    int line = 0;
};

// Parses a script; false with a one-line reason in `error`.
bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error);

// The make-code bytes of a key name ("Esc", "F1", "Up", "KpUp", "A", "7", ...); empty when unknown.
std::vector<uint8_t> key_make_bytes(const std::string& name);

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(std::vector<ScriptCommand> script, std::string out_dir, uint64_t limit_ns, std::string wav_path);

    uint64_t now_ns() override { return now_; }
    void sleep_until(uint64_t deadline_ns, const ServiceState& at) override;
    void pump_input(const ServiceState& at) override;
    void open_window() override {}
    void close_window() override {}
    void show_frame(const uint32_t* pixels) override;
    uint64_t refresh_interval_ns() override { return 16666667; }
    // No device: the frames come through silent_audio, at `rate`.
    bool open_audio(int rate, AudioRender) override {
        audio_rate_ = rate;
        return false;
    }
    void close_audio() override {}
    void silent_audio(const int16_t* frames, int count) override;
    void log(const char* line) override;
    void finish(int exit_code, const uint8_t* text_screen) override;

    // False with a reason when the output directory cannot be written.
    bool ready(std::string& error) const;

    // What the `state` command logs: one line of the program's own state.
    void set_state_reporter(std::function<std::string()> reporter) { state_reporter_ = std::move(reporter); }

private:
    // What a command tells the script after its turn at a service point.
    enum class Step {
        stay,        // not done: its turn again at the next service point
        next,        // done: the next command's turn at once
        next_later,  // done: the next command's turn at the next service point
    };
    // One row of the table of commands (in the source): the command's name,
    // the check of its arguments, what it does.
    struct Command;
    static const Command commands_[];
    static const Command& command(ScriptCommand::Kind kind);
    friend bool parse_script(const std::string& text, std::vector<ScriptCommand>& commands, std::string& error);

    void step_script(const ServiceState& at);
    void send_chord(const ScriptCommand& c, bool released);
    // The commands; `beginning` at the command's first turn.
    Step run_wait(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_press(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_hold(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_release(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_frames(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_shot(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_close(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_signal(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_remove(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_corrupt(const ScriptCommand& c, const ServiceState& at, bool beginning);
    Step run_state(const ScriptCommand& c, const ServiceState& at, bool beginning);

    std::vector<ScriptCommand> script_;
    size_t pc_ = 0;
    bool started_ = false;       // the current command has begun
    uint64_t started_at_ = 0;    // virtual time it began
    uint64_t pushed_at_ = 0;     // service point at which a chord went out
    bool polled_ = false;        // the program has polled its keys since the chord went out
    bool idle_key_test_ = false; // the program waited in a key test since the command began
    uint64_t now_ = 0;
    uint64_t limit_ns_;
    std::string out_dir_;
    std::FILE* log_ = nullptr;
    std::string wav_path_;
    WavFile wav_;
    int audio_rate_;  // of the frames in the WAV file
    uint64_t audio_frames_ = 0;
    int audio_peak_ = 0;
    std::vector<uint32_t> frame_ = std::vector<uint32_t>(size_t(screen_width) * screen_height);  // the last shown
    std::function<std::string()> state_reporter_;
};
