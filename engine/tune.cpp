#include "engine/tune.h"

#include "platform/core/service.h"

SoundModule* tune_handle = nullptr;
const char* const tune_file_names[2] = {"module01.xm", "module02.xm"};
int tune_load_result = 0;
volatile uint32_t frame_counter = 0;
uint32_t frame_sync = 0;
uint32_t tune_position = 0;
SoundPlayHandle sound_play_handle = 0;

void switch_tune(int which) {
    sound_stop_module(tune_handle);
    tune_load_result = sound_free_module(tune_handle);
    if (tune_load_result != 0) sound_fatal_error(tune_load_result);
    // The freed handle is never used again, whatever the load below does.
    tune_handle = nullptr;
    tune_load_result = sound_load_module(tune_file_names[which], 1, nullptr, &tune_handle);
    if (tune_load_result != 0) sound_fatal_error(tune_load_result);
    sound_play_handle = sound_play_module(tune_handle, 0);
}

void frame_tick() { frame_counter = frame_counter + 1; }

void wait_frame() {
    const uint32_t start = frame_counter;
    do {
        service_point(ServiceKind::frame_wait);
    } while (frame_counter == start);
}

void poll_tune_status() {
    service_point(ServiceKind::status_poll);
    SoundPlayInfo* info = nullptr;
    const int result = sound_get_status(sound_play_handle, &info);
    if (result != 0) sound_fatal_error(result);
    tune_position = info->position;
}

void empty_player_callback(uint32_t) {}
