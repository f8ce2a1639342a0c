// The SDL2 back end: a resizable window showing the 640x480 screen at any size
// in 4:3, SDL key events as PC scan codes, SDL audio pulling the kit's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Where the 640x480 frame goes in an output of `width` x `height` pixels: the
// largest 4:3 rectangle that fits, centred (black bars fill the rest), and
// the whole factor (at least 1, at most `max_scale`) the frame is first
// enlarged by, pixel for pixel, before one smooth step to the rectangle. A
// stroke of the picture thus keeps its weight at any size: scaled pixel for
// pixel straight to a size that is not a whole multiple, some one-pixel
// strokes would come out one pixel wide and others two.
struct FramePlacement {
    int x, y, width, height, scale;
};
FramePlacement place_frame(int width, int height, int max_scale = 1 << 16);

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

    // For tests: the window resized as a desktop would, and the pixels it
    // shows (0x00RRGGBB, row-major); empty without a window.
    void resize_window(int width, int height);
    std::vector<uint32_t> window_pixels(int& width, int& height);

    // For the audio device's callback (on the audio thread).
    void render_audio(int16_t* stereo_frames, int frames) { render_(stereo_frames, frames); }

private:
    [[noreturn]] void cannot_open_window();
    bool create_window();
    bool create_texture();
    void destroy_window();
    bool draw();
    void present();
    SDL_Texture* enlarged(int scale);
    void read_refresh_rate();

    bool video_ready_ = false;
    bool window_shown_ = false;
    bool have_frame_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // the frame, 640x480
    SDL_Texture* enlarged_ = nullptr;  // the frame at a whole scale, drawn from texture_ at each present
    int enlarged_scale_ = 0;
    int max_scale_ = 1;                // the largest that fits the renderer's textures
    std::vector<uint32_t> frame_;  // the last frame shown, to draw again after a resize or a lost device
    uint64_t refresh_ns_;

    uint32_t audio_device_ = 0;
    AudioRender render_ = nullptr;
};
