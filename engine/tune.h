// Tune control and the frame timer.
#pragma once

#include <cstdint>

#include "platform/sound/sound_kit.h"

extern SoundModule* tune_handle;
extern const char* const tune_file_names[2];
extern int tune_load_result;
extern volatile uint32_t frame_counter;
extern uint32_t frame_sync;
extern uint32_t tune_position;
extern SoundPlayHandle sound_play_handle;

// Stops and frees the playing tune, loads tune `which` (0: the first, F2;
// 1: the second, F3) and plays it from its start. The screen is not redrawn.
void switch_tune(int which);
// The frame timer's routine: 60 times a second.
void frame_tick();
// Returns at the next frame tick.
void wait_frame();
// Reads the playing tune's song position into tune_position.
void poll_tune_status();
void empty_player_callback(uint32_t sync_value);
