// The sound kit over libopenmpt: loads XM modules by file name, renders the
// playing one for the platform's audio device and runs the program's frame
// timer. The audio thread renders through kit_render while the main flow
// loads, plays, stops and frees modules; `play_mutex` guards what they share.
#include "platform/sound/sound_kit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/core_internal.h"
#include "platform/core/service.h"
#include "platform/term/terminal.h"

uint32_t timer_screen_sync = 1;
uint32_t timer_default_frame_rate = 7000;

struct SoundModule {
    explicit SoundModule(const std::vector<uint8_t>& bytes) : mod(bytes, silent_log) {}

    std::ostream silent_log{nullptr};  // libopenmpt logs here: nothing reaches stderr
    openmpt::module mod;
};

namespace {

constexpr uint64_t timer_clock_hundredths = 119318000;  // the 1,193,180 Hz timer clock, in hundredths of a hertz

SoundSetupChoice setup;  // device, mixing rate, output mode
bool initialised = false;

// Every loaded module; the kit owns them until sound_free_module.
std::vector<std::unique_ptr<SoundModule>> loaded;

// Shared with the audio thread: the module kit_render renders.
std::mutex play_mutex;
SoundModule* playing = nullptr;

SoundPlayHandle play_handle = 0;  // of the playing module; 0 when none plays
SoundPlayHandle last_play_handle = 0;
SoundPlayInfo play_info;

SoundFrameRoutine frame_routine = nullptr;
bool frame_timer_running = false;
uint64_t frame_interval_ns = 0;
SoundPlayerCallback player_callback = nullptr;

// The last error of each code, naming what it concerns; empty: the code's plain text.
constexpr int error_codes = sound_error_timer + 1;
std::string error_detail[error_codes];

int fail(int code, std::string detail) {
    error_detail[code] = std::move(detail);
    return code;
}

auto find_loaded(const SoundModule* module) {
    return std::find_if(loaded.begin(), loaded.end(), [&](const auto& m) { return m.get() == module; });
}

// 0 and the whole file in `bytes`, or an error code.
int read_file(const char* file_name, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(file_name, "rb"), std::fclose);
    if (!file) return fail(sound_error_open, std::string("Unable to open file ") + file_name + ": " + std::strerror(errno));
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(file.get()))
        return fail(sound_error_read, std::string("Unable to read file ") + file_name + ": " + std::strerror(errno));
    return sound_ok;
}

// 0 and the module made from the file, or an error code (nothing kept).
int load_file(const char* file_name, SoundModule** module) {
    try {
        std::vector<uint8_t> bytes;
        if (int error = read_file(file_name, bytes)) return error;
        auto loaded_module = std::make_unique<SoundModule>(bytes);
        loaded_module->mod.set_repeat_count(-1);  // the tune loops for ever
        // Cubic interpolation: as clean as the mixers of the time, at half the cost of the
        // default eight-tap filter; the music plays all the time the reader waits.
        loaded_module->mod.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 4);
        loaded.push_back(std::move(loaded_module));
        *module = loaded.back().get();
        return sound_ok;
    } catch (const std::bad_alloc&) {
        return fail(sound_error_no_memory, std::string("Not enough memory to load ") + file_name);
    } catch (const openmpt::exception& e) {
        return fail(sound_error_bad_module,
                    std::string(file_name) + " is not a module the player can play (libopenmpt: " + e.what() + ")");
    }
}

}  // namespace

void sound_set_defaults() {
    timer_screen_sync = 1;
    timer_default_frame_rate = 7000;
    setup = SoundSetupChoice{};  // detect the device, 44,100 Hz, stereo, 16-bit
}

int sound_setup_dialog() {
    // Without a terminal nobody can answer: as after Esc, the kit picks the device.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return 0;
    SoundSetupChoice choice = setup;
    if (!terminal_sound_setup(choice)) return 0;
    setup = choice;
    return 1;
}

void sound_init() {
    if (initialised) return;
    // The silent choice opens the device too (the difference is only cosmetic
    // here): without a device the platform renders into a silent sink by itself.
    platform_open_audio(setup.mixing_rate);
    initialised = true;
}

int sound_load_module(const char* file_name, int hand_samples_to_device, void (*sample_hook)(), SoundModule** module) {
    // The original handed samples to the card's memory while loading; here they stay in the module.
    (void)hand_samples_to_device, (void)sample_hook;
    if (!initialised)
        return fail(sound_error_not_ready, std::string("The sound kit is not initialised (loading ") + file_name + ")");
    const int result = load_file(file_name, module);
    platform_log("load %s%s", file_name, result ? " failed" : "");
    return result;
}

int sound_get_frame_sync(uint32_t* count) {
    // Screen sync or not: frames are never timed from the retrace here, so the
    // count is always the one of the default frame rate.
    if (timer_default_frame_rate == 0) return fail(sound_error_timer, "Unable to time frames at a frame rate of 0");
    *count = static_cast<uint32_t>(timer_clock_hundredths / timer_default_frame_rate);
    return sound_ok;
}

SoundPlayHandle sound_play_module(SoundModule* module, int first_channel) {
    (void)first_channel;  // libopenmpt mixes the module's own channels; there are no others
    if (!initialised) {
        fail(sound_error_not_ready, "The sound kit is not initialised (playing a module)");
        sound_fatal_error(sound_error_not_ready);
    }
    if (find_loaded(module) == loaded.end()) {
        fail(sound_error_bad_handle, "Invalid module handle (playing a module)");
        sound_fatal_error(sound_error_bad_handle);
    }
    if (++last_play_handle == 0) ++last_play_handle;
    std::lock_guard lock(play_mutex);
    module->mod.set_position_order_row(0, 0);
    playing = module;
    play_handle = last_play_handle;
    return play_handle;
}

int sound_start_frame_timer(uint32_t sync, SoundFrameRoutine every_frame, SoundFrameRoutine before_retrace,
                            SoundFrameRoutine in_retrace) {
    // The frame period comes from the frame rate itself (60.00 Hz exactly at
    // 6000), not from the whole timer ticks in `sync`; there is no retrace, so
    // the retrace hooks are never called.
    (void)sync, (void)before_retrace, (void)in_retrace;
    if (!initialised) return fail(sound_error_not_ready, "The sound kit is not initialised (starting the frame timer)");
    if (timer_default_frame_rate == 0) return fail(sound_error_timer, "Unable to start the frame timer at a frame rate of 0");
    frame_interval_ns = (100'000'000'000ull + timer_default_frame_rate / 2) / timer_default_frame_rate;
    frame_routine = every_frame;
    frame_timer_running = true;
    return sound_ok;
}

int sound_set_player_callback(SoundPlayHandle play, SoundPlayerCallback callback) {
    // libopenmpt reports no synchronisation commands, so the callback is kept but never called.
    (void)play;
    player_callback = callback;
    return sound_ok;
}

int sound_get_status(SoundPlayHandle play, SoundPlayInfo** info) {
    std::lock_guard lock(play_mutex);
    if (play == 0 || play != play_handle || !playing)
        return fail(sound_error_bad_handle, "Invalid play handle " + std::to_string(play));
    openmpt::module& mod = playing->mod;
    play_info.position = static_cast<uint32_t>(mod.get_current_order());
    play_info.pattern = static_cast<uint32_t>(mod.get_current_pattern());
    play_info.row = static_cast<uint32_t>(mod.get_current_row());
    play_info.tempo = static_cast<uint32_t>(mod.get_current_tempo());
    play_info.speed = static_cast<uint32_t>(mod.get_current_speed());
    play_info.sync = 0;
    *info = &play_info;
    return sound_ok;
}

int sound_stop_module(SoundModule* module) {
    std::lock_guard lock(play_mutex);
    if (module && module == playing) {
        playing = nullptr;
        play_handle = 0;
    }
    return sound_ok;
}

int sound_free_module(SoundModule* module) {
    if (!module) return sound_ok;
    const auto it = find_loaded(module);
    if (it == loaded.end()) return fail(sound_error_bad_handle, "Invalid module handle (freeing a module)");
    sound_stop_module(module);  // after this the audio thread no longer touches it
    loaded.erase(it);
    return sound_ok;
}

void sound_close() {
    frame_timer_running = false;
    frame_routine = nullptr;
    player_callback = nullptr;
    {
        std::lock_guard lock(play_mutex);
        playing = nullptr;
        play_handle = 0;
    }
    // Not under the lock: closing the device waits for its callback, which takes it.
    if (initialised) platform_close_audio();
    initialised = false;
}

void sound_fatal_error(int code) {
    sound_close();
    std::fprintf(stderr, "MIDAS Error: %s\n", sound_error_message(code));
    std::fflush(stderr);
    platform_end(255);
}

const char* sound_error_message(int code) {
    static const char* const plain[error_codes] = {
        "No error",
        "Unable to open file",
        "Unable to read file",
        "Not a module the player can play",
        "Not enough memory",
        "The sound kit is not initialised",
        "Invalid handle",
        "Sound device failure",
        "Unable to start the frame timer",
    };
    if (code < 0 || code >= error_codes) return "Unknown error";
    return error_detail[code].empty() ? plain[code] : error_detail[code].c_str();
}

int kit_mixing_rate() { return setup.mixing_rate; }

void kit_render(int16_t* stereo_frames, int frames) {
    if (frames <= 0) return;
    size_t done = 0;
    {
        std::lock_guard lock(play_mutex);
        // The device always gets 16-bit stereo: a mono or 8-bit choice of the
        // set-up screen chose the card's output mode, which no host device needs.
        if (playing)
            done = playing->mod.read_interleaved_stereo(setup.mixing_rate, static_cast<size_t>(frames), stereo_frames);
    }
    std::fill(stereo_frames + 2 * done, stereo_frames + 2 * static_cast<size_t>(frames), int16_t{0});
}

bool kit_frame_timer_running() { return frame_timer_running; }

uint64_t kit_frame_interval_ns() { return frame_interval_ns; }

void kit_run_frame_timer() {
    if (frame_timer_running && frame_routine) frame_routine();
}
