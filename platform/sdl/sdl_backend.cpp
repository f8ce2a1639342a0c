// The SDL2 back end: the screen in a desktop window, the keyboard as PC scan
// codes, the kit's module through an SDL audio device.
#include "platform/sdl/sdl_backend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/bios.h"
#include "platform/core/service.h"
#include "platform/term/terminal.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/window_icon.h"

namespace {

constexpr int default_refresh_hz = 60;
constexpr int audio_buffer_frames = 1024;

void sdl_audio_callback(void* userdata, Uint8* stream, int bytes) {
    static_cast<SdlBackend*>(userdata)->render_audio(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// The window opens at twice the screen's size when the desktop has room for it.
int initial_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
        usable.w = mode.w;
        usable.h = mode.h;
    }
    return usable.w >= 2 * screen_width && usable.h >= 2 * screen_height ? 2 : 1;
}

// SDL falls back on its off-screen driver when there is no display; a window
// there is seen by nobody, so it counts as none unless the user asked for it.
bool shows_a_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && SDL_strcasecmp(asked, driver) == 0;
}

}  // namespace

FramePlacement place_frame(int width, int height, int max_scale) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0, 1};
    int w = width, h = height;
    // The nearest whole height (or width) to 4:3 of the side that limits.
    if (width * screen_height <= height * screen_width)
        h = (width * screen_height + screen_width / 2) / screen_width;
    else
        w = (height * screen_width + screen_height / 2) / screen_height;
    int scale = std::clamp(std::min(w / screen_width, h / screen_height), 1, std::max(1, max_scale));
    return {(width - w) / 2, (height - h) / 2, w, h, scale};
}

// ---------------------------------------------------------------------------

SdlBackend::SdlBackend() : frame_(screen_width * screen_height), refresh_ns_(1000000000u / default_refresh_hz) {
    SDL_SetMainReady();
    // The platform core catches the interrupt signal itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A window among the others on the desktop, not a game taking over the compositor.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef SDL_HINT_APP_NAME
    SDL_SetHint(SDL_HINT_APP_NAME, "Quorbin");
#endif
    // Video and audio are started when first needed: the program begins in
    // text mode, and may run without a display or a sound device.
    SDL_Init(SDL_INIT_EVENTS);
}

SdlBackend::~SdlBackend() {
    close_audio();
    destroy_window();
    SDL_Quit();
}

uint64_t SdlBackend::now_ns() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

void SdlBackend::sleep_until(uint64_t deadline_ns, const ServiceState&) {
    uint64_t now = now_ns();
    if (deadline_ns <= now) return;
    uint64_t remaining = deadline_ns - now;
    if (!window_shown_) {
        // No window, so no input can come: a plain sleep.
        std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
        return;
    }
    // Wait for an event but leave it queued for pump_input.
    uint64_t ms = (remaining + 999999) / 1000000;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(ms, INT_MAX)));
}

void SdlBackend::pump_input(const ServiceState&) {
    bool end = false;
    bool redraw = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            end = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                end = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                redraw = true;
                break;
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                read_refresh_rate();
                break;
            default:
                break;
            }
            break;
        case SDL_DISPLAYEVENT:
            read_refresh_rate();
            break;
        case SDL_RENDER_TARGETS_RESET:
            // The enlarged frame is lost; it is drawn again at the next present.
            redraw = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The textures are gone with the device.
            if (texture_) SDL_DestroyTexture(texture_);
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            texture_ = nullptr;
            enlarged_ = nullptr;
            enlarged_scale_ = 0;
            if (create_texture() && have_frame_) {
                SDL_UpdateTexture(texture_, nullptr, frame_.data(), screen_width * 4);
            }
            redraw = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyAction action = event.type == SDL_KEYUP ? KeyAction::release
                               : event.key.repeat       ? KeyAction::repeat
                                                        : KeyAction::press;
            bool ctrl_held = (event.key.keysym.mod & KMOD_CTRL) != 0;
            uint8_t bytes[max_scan_bytes];
            int count = sdl_key_scan_bytes(event.key.keysym.scancode, action, ctrl_held, bytes);
            for (int i = 0; i < count; ++i) platform_key_byte(bytes[i]);
            break;
        }
        default:
            break;
        }
    }
    if (redraw && window_shown_) present();
    if (end) platform_request_end(0);
}

// --- the window ------------------------------------------------------------

void SdlBackend::cannot_open_window() {
    std::fprintf(stderr, "quorbin: cannot open a window: %s\n", SDL_GetError());
    destroy_window();
    platform_end(2);
}

bool SdlBackend::create_texture() {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                 screen_height);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

bool SdlBackend::create_window() {
    int scale = initial_scale();
    window_ = SDL_CreateWindow("Quorbin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                               screen_height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    // SDL copies the icon's pixels.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(window_icon), window_icon_size,
                                                               window_icon_size, 32, window_icon_size * 4,
                                                               SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    // The picture shrinks with the window, so a window smaller than the
    // screen still shows all of it; below half its size text is no longer
    // legible.
    SDL_SetWindowMinimumSize(window_, screen_width / 2, screen_height / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return false;
    max_scale_ = 1;
    SDL_RendererInfo info;
    if (SDL_RenderTargetSupported(renderer_) && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // A limit of 0 means none.
        int w = info.max_texture_width ? info.max_texture_width / screen_width : 1 << 16;
        int h = info.max_texture_height ? info.max_texture_height / screen_height : 1 << 16;
        max_scale_ = std::max(1, std::min(w, h));
    }
    return create_texture();
}

void SdlBackend::destroy_window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    enlarged_ = nullptr;
    enlarged_scale_ = 0;
    renderer_ = nullptr;
    window_ = nullptr;
    window_shown_ = false;
    have_frame_ = false;
}

void SdlBackend::open_window() {
    if (!video_ready_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannot_open_window();
        if (!shows_a_display()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("No available video device");
            cannot_open_window();
        }
        video_ready_ = true;
        // Keys come as scan codes; text input and the mouse are not used.
        SDL_StopTextInput();
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_FINGERDOWN,
                            SDL_FINGERUP, SDL_FINGERMOTION, SDL_MULTIGESTURE}) {
            SDL_EventState(type, SDL_IGNORE);
        }
    }
    if (!window_ && !create_window()) cannot_open_window();
    have_frame_ = false;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    window_shown_ = true;
    read_refresh_rate();
    present();
}

void SdlBackend::close_window() {
    // Hidden rather than destroyed: the next graphics mode finds it at the
    // size and place the reader left it.
    if (window_) SDL_HideWindow(window_);
    window_shown_ = false;
}

void SdlBackend::show_frame(const uint32_t* pixels) {
    if (!window_shown_ || !texture_) return;
    std::memcpy(frame_.data(), pixels, frame_.size() * sizeof(uint32_t));
    SDL_UpdateTexture(texture_, nullptr, frame_.data(), screen_width * 4);
    have_frame_ = true;
    present();
}

// The frame enlarged `scale` times pixel for pixel, to be drawn smoothly to
// its place; the frame itself when the renderer cannot draw into a texture.
SDL_Texture* SdlBackend::enlarged(int scale) {
    if (enlarged_ && enlarged_scale_ != scale) {
        SDL_DestroyTexture(enlarged_);
        enlarged_ = nullptr;
    }
    if (!enlarged_) {
        enlarged_scale_ = scale;
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                      screen_width * scale, screen_height * scale);
        if (!enlarged_) return texture_;
        SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(renderer_, enlarged_) != 0) return texture_;
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return enlarged_;
}

// The last frame in its 4:3 place on black; black before the first frame.
// False when there is nothing to draw into.
bool SdlBackend::draw() {
    // Nothing to see in a minimised window (and a synchronised present there
    // may wait for a refresh that never comes); it is drawn when restored.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return false;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (have_frame_ && texture_) {
        FramePlacement p = place_frame(width, height, max_scale_);
        SDL_Rect target{p.x, p.y, p.width, p.height};
        // At a whole multiple the frame goes there pixel for pixel in one step.
        bool whole = p.width == screen_width * p.scale && p.height == screen_height * p.scale;
        SDL_RenderCopy(renderer_, whole ? texture_ : enlarged(p.scale), nullptr, &target);
    }
    return true;
}

void SdlBackend::present() {
    if (draw()) SDL_RenderPresent(renderer_);
}

void SdlBackend::resize_window(int width, int height) {
    if (!window_) return;
    SDL_SetWindowSize(window_, width, height);
    pump_input(ServiceState{ServiceKind::key_test, 0, false});
}

std::vector<uint32_t> SdlBackend::window_pixels(int& width, int& height) {
    width = height = 0;
    if (!window_shown_ || !draw() || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) != 0) {
        width = height = 0;
        return {};
    }
    SDL_RenderPresent(renderer_);
    return pixels;
}

void SdlBackend::read_refresh_rate() {
    int hz = 0;
    if (video_ready_) {
        int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        SDL_DisplayMode mode;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) hz = mode.refresh_rate;
    }
    if (hz <= 0) hz = default_refresh_hz;
    refresh_ns_ = 1000000000u / static_cast<unsigned>(hz);
}

uint64_t SdlBackend::refresh_interval_ns() { return refresh_ns_; }

// --- audio -----------------------------------------------------------------

bool SdlBackend::open_audio(int rate, AudioRender render) {
    close_audio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // SDL's disk driver writes the sound into a file in the current directory
    // instead of playing it: no device to hear, so the kit's silent sink
    // (which leaves nothing behind) takes its place.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "disk") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    render_ = render;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = audio_buffer_frames;
    want.callback = sdl_audio_callback;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device really plays.
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio_device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(audio_device_, 0);
    return true;
}

void SdlBackend::close_audio() {
    if (audio_device_ == 0) return;
    // Waits for a running callback; none follows.
    SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- the end ---------------------------------------------------------------

void SdlBackend::finish(int exit_code, const uint8_t* text_screen) {
    (void)exit_code;
    close_audio();
    destroy_window();
    std::string text = without_trailing_blank_lines(text_screen_to_terminal(text_screen, text_rows, isatty(1)));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    SDL_Quit();
    video_ready_ = false;
}
