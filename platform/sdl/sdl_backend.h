// The SDL2 back end: a resizable window showing the 640x480 screen at a whole
// scale, SDL key events as PC scan codes, SDL audio pulling the kit's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Where the 640x480 frame goes in an output of `width` x `height` pixels: the
// largest whole scale that fits (at least 1), centred.
struct FramePlacement {
    int x, y, width, height, scale;
};
FramePlacement place_frame(int width, int height);

// Terminal text without the empty lines at its end. A line that holds only
// colour sequences is empty: the row's blanks were already dropped, and what
// is left of a row (spaces on a coloured background too) shows.
std::string without_trailing_blank_lines(const std::string& text);

class SdlBackend final : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    uint64_t now_ns() override;
    void sleep_until(uint64_t deadline_ns, const ServiceState&) override;
    void pump_input(const ServiceState&) override;

    void open_window() override;
    void close_window() override;
    void show_frame(const uint32_t* pixels) override;
    uint64_t refresh_interval_ns() override;

    bool open_audio(int rate, AudioRender render) override;
    void close_audio() override;

    void finish(int exit_code, const uint8_t* text_screen) override;

    // For the audio device's callback (on the audio thread).
    void render_audio(int16_t* stereo_frames, int frames) { render_(stereo_frames, frames); }

private:
    [[noreturn]] void cannot_open_window();
    bool create_window();
    bool create_texture();
    void destroy_window();
    void present();
    void read_refresh_rate();

    bool video_ready_ = false;
    bool window_shown_ = false;
    bool have_frame_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> frame_;  // the last frame shown, to draw again after a resize or a lost device
    uint64_t refresh_ns_;

    uint32_t audio_device_ = 0;
    AudioRender render_ = nullptr;
};
