// The platform core's inside, shared by its own sources (the machine and the
// sound kit) and by their tests; no back end and no part of the program
// includes it.
#pragma once

#include <cstdint>

// The platform's log, forwarded to the back end; printf-style.
void platform_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The kit's side toward the platform core: audio rendering and the frame timer.
int kit_mixing_rate();
void kit_render(int16_t* stereo_frames, int frames);  // safe from the audio thread
bool kit_frame_timer_running();
uint64_t kit_frame_interval_ns();                     // from the frame rate set at start
void kit_run_frame_timer();                           // one tick: calls the frame routine

// Audio for the kit: opens the back end's device, or, when there is none,
// renders on the clock into a silent sink so that song positions still
// advance. `rate` in frames per second.
void platform_open_audio(int rate);
void platform_close_audio();

// For tests of the core: true while key bytes wait to be delivered or the
// screen waits to be shown; the frame last shown, 0x00RRGGBB, 640x480 (all
// black before the first).
bool platform_busy();
const uint32_t* platform_shown_frame();
