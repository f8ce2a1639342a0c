// The sound kit: a module player that plays XM tunes and runs the
// program's frame timer. The program calls these operations by name.
#pragma once

#include <cstdint>

struct SoundModule;  // a loaded tune, opaque to the program

struct SoundPlayInfo {
    uint32_t position;  // song position: index into the order list
    uint32_t pattern;
    uint32_t row;
    uint32_t tempo;
    uint32_t speed;
    uint32_t sync;
};

using SoundPlayHandle = uint32_t;  // 0: none
using SoundFrameRoutine = void (*)();
using SoundPlayerCallback = void (*)(uint32_t sync_value);

// Error codes; 0 is success.
enum SoundError : int {
    sound_ok = 0,
    sound_error_open = 1,         // the module file cannot be opened
    sound_error_read = 2,         // the module file cannot be read
    sound_error_bad_module = 3,   // the file is not a module the player can play
    sound_error_no_memory = 4,
    sound_error_not_ready = 5,    // the kit is not initialised
    sound_error_bad_handle = 6,
    sound_error_device = 7,       // the sound device failed
    sound_error_timer = 8,        // the frame timer cannot be started
};

// Settings the program may set after sound_set_defaults.
extern uint32_t timer_screen_sync;         // 1: time frames from the display retrace (default)
extern uint32_t timer_default_frame_rate;  // hundredths of a hertz without retrace timing (default 7000)

void sound_set_defaults();
// The set-up screen: output device, mixing rate, output mode. 1 when the
// reader confirmed it, 0 after Esc (the kit then picks the device itself).
int sound_setup_dialog();
// Opens the chosen or detected device; a failure ends the program.
void sound_init();
// Loads an XM module from a file; 0 and the handle stored, or an error code
// (the handle untouched).
int sound_load_module(const char* file_name, int hand_samples_to_device, void (*sample_hook)(),
                      SoundModule** module);
// The timer count of one frame (of the 1,193,180 Hz timer clock).
int sound_get_frame_sync(uint32_t* count);
// Plays the module from its start; its play handle. Failures end the program.
SoundPlayHandle sound_play_module(SoundModule* module, int first_channel);
// Calls `every_frame` once per frame at the frame rate; 0 or an error code.
int sound_start_frame_timer(uint32_t sync, SoundFrameRoutine every_frame, SoundFrameRoutine before_retrace,
                            SoundFrameRoutine in_retrace);
int sound_set_player_callback(SoundPlayHandle play, SoundPlayerCallback callback);
// 0 and a pointer to the player's status record, or an error code.
int sound_get_status(SoundPlayHandle play, SoundPlayInfo** info);
// Stops the module; failures end the program. 0.
int sound_stop_module(SoundModule* module);
// Frees a stopped module (a null module gives 0); 0 or an error code.
int sound_free_module(SoundModule* module);
// Stops the timers and closes the device.
void sound_close();
// Does not return: sound_close, "MIDAS Error: " and the message for `code`
// on the error output, exit code 255.
[[noreturn]] void sound_fatal_error(int code);
// The message for an error code, naming the file or device it concerns.
const char* sound_error_message(int code);
