// What the platform needs of the host: a clock, a way to sleep, the host's
// key events, a window, an audio device. Two back ends implement it: SDL2
// (a real window and sound) and headless (a virtual clock and scripted keys).
// This header is all a back end sees of the platform core; only platform/
// and the executables' mains include it.
#pragma once

#include <cstdint>

#include "platform/core/bios.h"
#include "platform/core/service.h"

using AudioRender = void (*)(int16_t* stereo_frames, int frames);

// Where the program is when the platform calls on the back end, for a back
// end that follows what the program does.
struct ServiceState {
    ServiceKind kind;  // of the service point in progress
    uint64_t number;   // of that service point, counting from 1
    bool busy;         // key bytes wait to be delivered or the screen waits to be shown
};

class Backend {
public:
    virtual ~Backend() = default;

    // Monotonic time in nanoseconds (virtual for the headless back end).
    virtual uint64_t now_ns() = 0;
    // Sleeps until `deadline_ns` or until host input arrives; the program is
    // only waiting at `at`.
    virtual void sleep_until(uint64_t deadline_ns, const ServiceState& at) = 0;
    // Hands the host's pending input to the platform: key presses and releases
    // as PC scan-code bytes through platform_key_byte(), a request to end
    // through platform_request_end().
    virtual void pump_input(const ServiceState& at) = 0;

    // Graphics mode on and off.
    virtual void open_window() = 0;
    virtual void close_window() = 0;
    // Shows one 640x480 frame, 0x00RRGGBB per pixel, row-major.
    virtual void show_frame(const uint32_t* pixels) = 0;
    // The display's refresh interval: the screen is shown at most this often.
    virtual uint64_t refresh_interval_ns() = 0;

    // Opens an audio device that pulls frames through `render` (signed 16-bit
    // stereo) at `rate`; false when there is none (the platform then renders
    // on the clock into a silent sink).
    virtual bool open_audio(int rate, AudioRender render) = 0;
    virtual void close_audio() = 0;
    // Frames rendered without a device, for a back end that keeps them.
    virtual void silent_audio(const int16_t* stereo_frames, int frames) { (void)stereo_frames, (void)frames; }

    // One line of the run's log (mode sets, presents, palette uploads, tune
    // loads, files created and deleted, the exit code).
    virtual void log(const char* line) { (void)line; }
    // Called by platform_exit before the process ends, with the 80x25 text
    // screen as the program left it (character and attribute bytes).
    virtual void finish(int exit_code, const uint8_t* text_screen) { (void)exit_code, (void)text_screen; }
};

// Sets the back end in use; called once by the executable's main before the program runs.
void set_backend(Backend* b);

// From here on an interrupt, termination or hang-up signal ends the program at its
// next service point, tidily, with exit code 128 + the signal's number; a
// write to a closed pipe fails instead of ending the program.
void platform_catch_signals();

// Input from the back end.
void platform_key_byte(uint8_t byte);       // one scan-code byte (set 1)
// Bytes raised together at one service point (a chord of make codes).
void platform_key_chord(const uint8_t* bytes, int count);
void platform_request_end(int exit_code);   // the window was closed or a signal came
