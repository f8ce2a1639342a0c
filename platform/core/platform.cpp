// The platform core: the machine the program sees (video memory behind a
// 64 KB window, the VGA DAC, the text screen, interrupt vectors, the keyboard
// controller's port, DOS files) and the service points where its interrupts
// are delivered. Shared by both back ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/bios.h"
#include "platform/core/core_internal.h"
#include "platform/core/dac_colour.h"
#include "platform/core/dos.h"
#include "platform/core/interrupts.h"
#include "platform/core/ports.h"
#include "platform/core/service.h"

namespace {

Backend* current_backend = nullptr;

// --- video -----------------------------------------------------------------

constexpr uint32_t vram_size = 8 * vesa_window_size;  // the card's 512 KB
constexpr uint32_t visible_bytes = screen_width * screen_height;

uint8_t vram[vram_size];
uint8_t window_a[vesa_window_size];  // what the program sees at A0000h
uint16_t window_position = 0;
bool graphics_mode = false;
uint8_t text_memory[text_screen_size];

uint8_t dac[256][3];
uint8_t dac_write_index = 0;
int dac_component = 0;
uint32_t dac_writes_since_index = 0;

bool screen_dirty = false;
uint32_t shown_frame[visible_bytes];
uint64_t last_show_ns = 0;
bool shown_once = false;

// The window is a view of video memory: its contents go back to memory when
// it moves, and memory's contents come into it.
void flush_window() { std::memcpy(vram + uint32_t(window_position) * vesa_window_size, window_a, vesa_window_size); }
void load_window() { std::memcpy(window_a, vram + uint32_t(window_position) * vesa_window_size, vesa_window_size); }

uint32_t dac_checksum() {
    uint32_t h = 2166136261u;
    for (auto& entry : dac)
        for (uint8_t level : entry) h = (h ^ level) * 16777619u;
    return h;
}

void show_screen(uint64_t now) {
    flush_window();
    uint32_t* pixels = shown_frame;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = uint32_t(dac_level_to_8bit(dac[i][0])) << 16 | uint32_t(dac_level_to_8bit(dac[i][1])) << 8 |
                     dac_level_to_8bit(dac[i][2]);
    for (uint32_t i = 0; i < visible_bytes; ++i) pixels[i] = colours[vram[i]];
    current_backend->show_frame(pixels);
    platform_log("present");
    last_show_ns = now;
    shown_once = true;
    screen_dirty = false;
}

// --- keyboard --------------------------------------------------------------

InterruptHandler vectors[256];
uint8_t keyboard_data = 0;
std::deque<uint8_t> pending_key_bytes;
std::deque<std::vector<uint8_t>> pending_chords;
ServiceKind service_kind = ServiceKind::key_test;
uint64_t service_points = 0;
int console_keys = 0;  // keys the system's own handler has put into the console buffer
bool console_prefix = false;

// The system's keyboard handler: every make code of a key is a key waiting
// at the console.
void system_keyboard_handler() {
    const uint8_t b = port_read(port_keyboard_data);
    port_write(port_pic_command, pic_end_of_interrupt);
    if (b == 0xE0) {
        console_prefix = true;
        return;
    }
    if (b < 0x80 && console_keys < 16) ++console_keys;
    console_prefix = false;
}

// Raises IRQ 1 for pending bytes: up to and including one make code, so that
// a press and its release never fall between two polls.
void raise_keyboard_interrupt(uint8_t b) {
    keyboard_data = b;
    if (InterruptHandler h = vectors[keyboard_vector]) h();
}

bool deliver_key_bytes() {
    if (!pending_chords.empty()) {
        for (uint8_t b : pending_chords.front()) raise_keyboard_interrupt(b);
        pending_chords.pop_front();
        return true;
    }
    bool delivered = false;
    while (!pending_key_bytes.empty()) {
        const uint8_t b = pending_key_bytes.front();
        pending_key_bytes.pop_front();
        raise_keyboard_interrupt(b);
        delivered = true;
        if (b != 0xE0 && b < 0x80) break;
    }
    return delivered;
}

// What the back end is told of the service point in progress.
ServiceState service_state() { return {service_kind, service_points, platform_busy()}; }

// --- timer and audio -------------------------------------------------------

bool timer_was_running = false;
uint64_t next_tick_ns = 0;

bool audio_open = false;
bool audio_silent = false;
int audio_rate = 0;
uint64_t silent_start_ns = 0;
uint64_t silent_frames_done = 0;

void render_silent(uint64_t now) {
    if (!audio_open || !audio_silent) return;
    const uint64_t due = (now - silent_start_ns) * uint64_t(audio_rate) / 1000000000u;
    static int16_t buffer[2 * 1024];
    while (silent_frames_done < due) {
        const int n = static_cast<int>(std::min<uint64_t>(due - silent_frames_done, 1024));
        kit_render(buffer, n);
        current_backend->silent_audio(buffer, n);
        silent_frames_done += uint64_t(n);
    }
}

// Runs one due tick of the frame timer; true when one ran.
bool run_frame_timer(uint64_t now) {
    if (!kit_frame_timer_running()) {
        timer_was_running = false;
        return false;
    }
    const uint64_t interval = kit_frame_interval_ns();
    if (!timer_was_running) {
        timer_was_running = true;
        next_tick_ns = now + interval;
        return false;
    }
    if (now < next_tick_ns) return false;
    // A clock that jumped far ahead (the machine slept) is not caught up tick by tick.
    if (now - next_tick_ns > 1000000000u) next_tick_ns = now;
    next_tick_ns += interval;
    kit_run_frame_timer();
    return true;
}

// --- ending ----------------------------------------------------------------

void (*tidy_up)() = nullptr;
volatile std::sig_atomic_t signal_received = 0;
int end_requested = -1;

void on_signal(int sig) { signal_received = sig; }

void check_end_requests() {
    if (signal_received) platform_end(128 + signal_received);
    if (end_requested >= 0) platform_end(end_requested);
}

// --- files -----------------------------------------------------------------

// The files the program has open for writing, with what went into each so far
// (its length and an FNV-1a digest), which the log gives when it is closed.
struct OpenFile {
    std::string name;
    uint64_t size = 0;
    uint32_t digest = 2166136261u;
};
std::map<int, OpenFile> open_files;

}  // namespace

// ---------------------------------------------------------------------------

void set_backend(Backend* b) {
    current_backend = b;
    vectors[keyboard_vector] = system_keyboard_handler;
    std::memset(text_memory, 0, sizeof text_memory);
    for (int i = 0; i < text_screen_size; i += 2) {
        text_memory[i] = ' ';
        text_memory[i + 1] = 0x07;
    }
}

void platform_catch_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // The terminal the program was started from closing ends it the same way.
    sigaction(SIGHUP, &sa, nullptr);
    // Standard output is only ever a courtesy ("Please wait...", the exit
    // screen): a reader on the other end of a pipe who has gone must not end
    // the program before it has tidied up. The write just fails.
    std::signal(SIGPIPE, SIG_IGN);
}

void platform_log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (current_backend) current_backend->log(line);
}

void platform_key_byte(uint8_t byte) { pending_key_bytes.push_back(byte); }

void platform_key_chord(const uint8_t* bytes, int count) { pending_chords.emplace_back(bytes, bytes + count); }

bool platform_busy() { return !pending_chords.empty() || !pending_key_bytes.empty() || (graphics_mode && screen_dirty); }
const uint32_t* platform_shown_frame() { return shown_frame; }

void platform_request_end(int exit_code) {
    if (end_requested < 0) end_requested = exit_code;
}

void platform_set_tidy_up(void (*tidy)()) { tidy_up = tidy; }

void platform_end(int exit_code) {
    if (void (*tidy)() = tidy_up) {
        tidy_up = nullptr;  // once, even if it ends up here again
        tidy();
    }
    platform_exit(exit_code);
}

void platform_exit(int code) {
    platform_close_audio();
    if (graphics_mode) {
        graphics_mode = false;
        current_backend->close_window();
    }
    platform_log("exit %d", code);
    current_backend->finish(code, text_memory);
    std::fflush(nullptr);
    std::_Exit(code);
}

void platform_open_audio(int rate) {
    if (audio_open) return;
    audio_rate = rate;
    audio_open = true;
    audio_silent = !current_backend->open_audio(rate, kit_render);
    silent_start_ns = current_backend->now_ns();
    silent_frames_done = 0;
    platform_log(audio_silent ? "audio silent %d" : "audio device %d", rate);
}

void platform_close_audio() {
    if (!audio_open) return;
    if (!audio_silent) current_backend->close_audio();
    audio_open = false;
}

void service_point(ServiceKind kind) {
    service_kind = kind;
    ++service_points;
    Backend& b = *current_backend;
    b.pump_input(service_state());
    check_end_requests();
    uint64_t now = b.now_ns();
    render_silent(now);
    bool acted = deliver_key_bytes();
    acted |= run_frame_timer(now);
    if (graphics_mode && screen_dirty && (!shown_once || now - last_show_ns >= b.refresh_interval_ns())) {
        show_screen(now);
        acted = true;
    }
    if (acted) return;
    // Nothing happened: the program is only waiting. Sleep until the next due event.
    uint64_t deadline = now + 20000000u;
    if (timer_was_running && next_tick_ns < deadline) deadline = next_tick_ns;
    if (graphics_mode && screen_dirty) deadline = std::min(deadline, last_show_ns + b.refresh_interval_ns());
    if (deadline > now) b.sleep_until(deadline, service_state());
    b.pump_input(service_state());
    check_end_requests();
    now = b.now_ns();
    render_silent(now);
    if (!deliver_key_bytes()) run_frame_timer(now);
}

// --- the machine's operations ---------------------------------------------

void bios_set_video_mode(uint8_t mode) {
    platform_log("mode %Xh", mode);
    if (graphics_mode) {
        graphics_mode = false;
        current_backend->close_window();
    }
    // Setting a text mode clears the text screen.
    for (int i = 0; i < text_screen_size; i += 2) {
        text_memory[i] = ' ';
        text_memory[i + 1] = 0x07;
    }
}

uint16_t vesa_set_mode(uint16_t mode) {
    platform_log("mode %Xh", mode);
    if (mode != 0x101) return 0x014F;
    std::memset(vram, 0, sizeof vram);
    window_position = 0;
    load_window();
    if (!graphics_mode) {
        current_backend->open_window();
        graphics_mode = true;
    }
    screen_dirty = true;
    shown_once = false;
    return vesa_ok;
}

uint16_t vesa_set_window_position(uint8_t window, uint16_t position) {
    if (window != 0 || position >= vram_size / vesa_window_size) return 0x014F;
    flush_window();
    window_position = position;
    load_window();
    screen_dirty = true;
    return vesa_ok;
}

uint8_t* vesa_window() { return window_a; }
uint8_t* text_screen() { return text_memory; }

void port_write(uint16_t port, uint8_t value) {
    switch (port) {
        case port_dac_write_index:
            dac_write_index = value;
            dac_component = 0;
            dac_writes_since_index = 0;
            break;
        case port_dac_data:
            dac[dac_write_index][dac_component] = value & 63;
            screen_dirty = true;
            if (++dac_component == 3) {
                dac_component = 0;
                ++dac_write_index;
            }
            if (++dac_writes_since_index == 768) platform_log("palette %08x", dac_checksum());
            break;
        default:
            break;  // end of interrupt and anything else: nothing to do
    }
}

uint8_t port_read(uint16_t port) { return port == port_keyboard_data ? keyboard_data : 0xFF; }

InterruptHandler get_interrupt_vector(uint8_t vector) { return vectors[vector]; }
void set_interrupt_vector(uint8_t vector, InterruptHandler handler) { vectors[vector] = handler; }

bool console_key_waiting() {
    service_point(ServiceKind::key_test);
    return console_keys > 0;
}

int dos_create(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    platform_log("create %s%s", name, fd < 0 ? " failed" : "");
    if (fd >= 0) open_files[fd] = OpenFile{name};
    return fd;
}

int32_t dos_write(int handle, const void* data, uint32_t size) {
    const auto file = open_files.find(handle);
    if (file == open_files.end()) return -1;
    const char* p = static_cast<const char*>(data);
    uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(handle, p + done, size - done);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) file->second.digest = (file->second.digest ^ uint8_t(p[done + i])) * 16777619u;
        done += uint32_t(n);
    }
    file->second.size += done;
    return done || size == 0 ? int32_t(done) : -1;
}

int dos_close(int handle) {
    const auto file = open_files.find(handle);
    if (file == open_files.end()) return -1;
    platform_log("wrote %s %llu bytes fnv %08x", file->second.name.c_str(), (unsigned long long)file->second.size,
                 file->second.digest);
    open_files.erase(file);
    return ::close(handle) == 0 ? 0 : -1;
}

int dos_delete(const char* name) {
    const int r = ::unlink(name);
    platform_log("delete %s%s", name, r != 0 ? " failed" : "");
    return r == 0 ? 0 : -1;
}
