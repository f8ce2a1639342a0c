// The real program on the SDL back end, with SDL's dummy video and audio
// drivers: it ends tidily on a signal, and says why when there is no display.
// The back end's window at sizes a desktop gives it: where the frame goes,
// and what the window shows there. Its icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/window_icon.h"
#include "test_util.h"

namespace {

struct Child {
    pid_t pid = -1;
    std::string err_path;
};

Child start(const TempDir& dir, const char* video_driver, const char* audio_driver = "dummy",
            bool stdout_closed = false) {
    Child c;
    c.err_path = dir.file("stderr.txt");
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", video_driver, 1);
        setenv("SDL_AUDIODRIVER", audio_driver, 1);
        freopen("/dev/null", "r", stdin);
        if (stdout_closed)
            close(1);
        else
            freopen("stdout.txt", "w", stdout);
        freopen("stderr.txt", "w", stderr);
        execl(QUORBIN_SDL, "quorbin", static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// The child's exit status, or -1 if it has not ended within `seconds`.
int wait_for(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool wait_for_file(const std::string& path, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void copy_archive(const TempDir& dir) {
    std::filesystem::copy_file(std::string(QUORBIN_BUILD_DIR) + "/quorbin4.dat", dir.file("quorbin4.dat"));
}

TEST(SdlProgram, SignalsEndTheIntroTidily) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        copy_archive(dir);
        Child c = start(dir, "dummy");
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(wait_for_file(dir.file("module02.xm"), 10)) << "the program did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the intro
        kill(c.pid, sig);
        const int status = wait_for(c.pid, 5);
        ASSERT_NE(status, -1) << "did not end after signal " << sig;
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig;
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_FALSE(std::filesystem::exists(dir.file("module01.xm"))) << "signal " << sig;
        EXPECT_FALSE(std::filesystem::exists(dir.file("module02.xm"))) << "signal " << sig;
    }
}

// Without a sound device the music plays on silently, on the same clock;
// without standard output nothing is shown there. Neither stops the program.
TEST(SdlProgram, NoSoundDeviceOrNoStandardOutputRunsOn) {
    const struct {
        const char* what;
        const char* audio_driver;
        bool stdout_closed;
    } cases[] = {{"no sound device", "no-such-audio-driver", false}, {"standard output closed", "dummy", true}};
    for (const auto& c : cases) {
        TempDir dir;
        copy_archive(dir);
        Child child = start(dir, "dummy", c.audio_driver, c.stdout_closed);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(wait_for_file(dir.file("module02.xm"), 10)) << c.what << ": the program did not start";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int status = 0;
        EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << c.what << ": the program ended by itself";
        kill(child.pid, SIGTERM);
        status = wait_for(child.pid, 5);
        ASSERT_TRUE(status != -1 && WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << c.what;
        const std::vector<uint8_t> err = read_bytes(child.err_path);
        EXPECT_TRUE(err.empty()) << c.what << ": " << std::string(err.begin(), err.end());
        EXPECT_FALSE(std::filesystem::exists(dir.file("module01.xm"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("module02.xm"))) << c.what;
    }
}

TEST(SdlProgram, NoDisplayIsAClearMessageNotACrash) {
    TempDir dir;
    copy_archive(dir);
    Child c = start(dir, "no-such-video-driver");
    const int status = wait_for(c.pid, 10);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::vector<uint8_t> err = read_bytes(c.err_path);
    const std::string message(err.begin(), err.end());
    EXPECT_EQ(message.rfind("quorbin: cannot open a window: ", 0), 0u) << message;
    EXPECT_FALSE(std::filesystem::exists(dir.file("module01.xm")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("module02.xm")));
}

}  // namespace

namespace {

// ---- the window at every size ---------------------------------------------------

TEST(SdlWindow, FrameGoesInTheLargest43RectangleAtAWholeScaleFirst) {
    const struct {
        int width, height, max_scale;
        FramePlacement expected;
    } cases[] = {
        {640, 480, 99, {0, 0, 640, 480, 1}},
        {1280, 960, 99, {0, 0, 1280, 960, 2}},
        {700, 525, 99, {0, 0, 700, 525, 1}},         // 4:3, not a whole multiple
        {900, 500, 99, {116, 0, 667, 500, 1}},       // wide: bars left and right
        {1000, 1000, 99, {0, 125, 1000, 750, 1}},    // tall: bars above and below
        {1920, 1080, 99, {240, 0, 1440, 1080, 2}},
        {3840, 2160, 99, {480, 0, 2880, 2160, 4}},
        {3840, 2160, 3, {480, 0, 2880, 2160, 3}},    // the renderer's textures are smaller
        {500, 375, 99, {0, 0, 500, 375, 1}},         // below the screen's size: shrunk
        {1, 1, 99, {0, 0, 1, 1, 1}},
        {0, 480, 99, {0, 0, 0, 0, 1}},               // minimised
    };
    for (const auto& c : cases) {
        const FramePlacement p = place_frame(c.width, c.height, c.max_scale);
        const FramePlacement& e = c.expected;
        EXPECT_TRUE(p.x == e.x && p.y == e.y && p.width == e.width && p.height == e.height && p.scale == e.scale)
            << c.width << "x" << c.height << ": " << p.x << "," << p.y << " " << p.width << "x" << p.height << " x"
            << p.scale;
    }
    // Every size: inside the output, centred, 4:3 to the nearest pixel, the
    // whole scale no larger than the rectangle.
    for (int w = 1; w <= 2000; w += 37) {
        for (int h = 1; h <= 1600; h += 29) {
            const FramePlacement p = place_frame(w, h);
            ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= w && p.y + p.height <= h) << w << "x" << h;
            EXPECT_LE(std::abs((w - p.width) - 2 * p.x), 1) << w << "x" << h;
            EXPECT_LE(std::abs((h - p.height) - 2 * p.y), 1) << w << "x" << h;
            EXPECT_TRUE(p.width == w || p.height == h) << w << "x" << h;
            EXPECT_LE(std::abs(p.width * 3 - p.height * 4), 3) << w << "x" << h;
            EXPECT_TRUE(p.scale == 1 || (640 * p.scale <= p.width && 480 * p.scale <= p.height)) << w << "x" << h;
        }
    }
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

int brightness(uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// The ink of each stroke along a line of the window: the brightness summed
// over each run of lit pixels.
std::vector<int> stroke_inks(const std::vector<int>& line) {
    std::vector<int> inks;
    bool in_stroke = false;
    for (int v : line) {
        if (v > 0 && !in_stroke) inks.push_back(0);
        if (v > 0) inks.back() += v;
        in_stroke = v > 0;
    }
    return inks;
}

// The SDL back end's window (on SDL's dummy video driver, drawn by its
// software renderer) resized as a desktop would, showing a frame of one-pixel
// white strokes, every fourth column and every fourth row, inside a black
// margin: the picture fills the 4:3 rectangle that fits, all of it shows, and
// above the screen's size every stroke is drawn with the same weight.
TEST(SdlWindow, ShowsTheWholeFrameIn43WithStrokesOfOneWeight) {
    ScopedEnv video("SDL_VIDEODRIVER", "dummy");
    std::vector<uint32_t> frame(640 * 480, 0);
    for (int y = 2; y < 478; ++y)
        for (int x = 2; x < 638; ++x)
            if (x % 4 == 2 || y % 4 == 2) frame[y * 640 + x] = 0xFFFFFF;

    SdlBackend sdl;
    sdl.open_window();
    sdl.show_frame(frame.data());
    const struct {
        int width, height;
    } sizes[] = {{700, 525}, {900, 500}, {1280, 960}, {1000, 1000}, {1500, 1100}, {500, 375}, {640, 480}};
    for (const auto& size : sizes) {
        sdl.resize_window(size.width, size.height);
        int w = 0, h = 0;
        const std::vector<uint32_t> shown = sdl.window_pixels(w, h);
        ASSERT_EQ(w, size.width);
        ASSERT_EQ(h, size.height);
        const FramePlacement p = place_frame(w, h);
        const std::string at = std::to_string(w) + "x" + std::to_string(h);

        // Lit pixels only inside the 4:3 rectangle, reaching near its four
        // sides (the frame's margin is two pixels of 640).
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (brightness(shown[y * w + x]) > 0) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        const int margin_x = 3 * p.width / 640 + 1, margin_y = 3 * p.height / 480 + 1;
        EXPECT_TRUE(left >= p.x && left <= p.x + margin_x) << at << ": left edge at " << left;
        EXPECT_TRUE(right < p.x + p.width && right >= p.x + p.width - 1 - margin_x)
            << at << ": right edge at " << right;
        EXPECT_TRUE(top >= p.y && top <= p.y + margin_y) << at << ": top edge at " << top;
        EXPECT_TRUE(bottom < p.y + p.height && bottom >= p.y + p.height - 1 - margin_y)
            << at << ": bottom edge at " << bottom;
        EXPECT_LE(std::abs(p.width * 3 - p.height * 4), 3) << at;

        // The vertical strokes along a row between two horizontal ones, the
        // horizontal strokes along a column between two vertical ones.
        const int row = p.y + (240 * 4 + 4) * p.height / (480 * 4);  // source row 241
        const int column = p.x + (320 * 4 + 4) * p.width / (640 * 4);  // source column 321
        std::vector<int> along_row, along_column;
        for (int x = p.x; x < p.x + p.width; ++x) along_row.push_back(brightness(shown[row * w + x]));
        for (int y = p.y; y < p.y + p.height; ++y) along_column.push_back(brightness(shown[y * w + column]));
        for (const auto& [line, strokes, count, expected_ink] :
             {std::tuple{along_row, "vertical", 159u, 255.0 * p.width / 640},
              {along_column, "horizontal", 119u, 255.0 * p.height / 480}}) {
            const std::vector<int> inks = stroke_inks(line);
            EXPECT_EQ(inks.size(), count) << at << ": " << strokes << " strokes";
            if (p.width < 640) continue;  // shrunk, a stroke cannot keep its weight
            const auto [least, most] = std::minmax_element(inks.begin(), inks.end());
            EXPECT_GE(*least, 0.85 * expected_ink) << at << ": " << strokes << " strokes";
            EXPECT_LE(*most, 1.15 * expected_ink) << at << ": " << strokes << " strokes";
        }
    }
    // At a whole multiple each pixel of the frame is a square of pixels.
    sdl.resize_window(1280, 960);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = sdl.window_pixels(w, h);
    ASSERT_EQ(shown.size(), 1280u * 960u);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            ASSERT_EQ(shown[y * 1280 + x] & 0xFFFFFF, frame[(y / 2) * 640 + x / 2]) << x << "," << y;
    sdl.close_window();
}

// The icon is the logo's chrome Q: opaque letter, a half-transparent black
// shadow, clear around it and through the letter's bowl; the face sky-blue
// above the chrome's horizon and earth-brown below it.
TEST(SdlWindow, IconIsTheChromeQ) {
    auto at = [](int x, int y) { return window_icon[y * window_icon_size + x]; };
    int opaque = 0;
    for (uint32_t pixel : window_icon) {
        const uint32_t alpha = pixel >> 24;
        ASSERT_TRUE(alpha == 0 || alpha == 0xFF || pixel == 0x80000000u) << std::hex << pixel;
        opaque += alpha == 0xFF;
    }
    EXPECT_GT(opaque, window_icon_size * window_icon_size / 3);
    const int last = window_icon_size - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}, {24, 30}})
        EXPECT_EQ(at(x, y) >> 24, 0u) << "clear at " << x << "," << y;
    EXPECT_EQ(at(48, 40), 0x80000000u) << "the shadow right of the letter";
    // The Q's left stroke, inside its bevel.
    const uint32_t sky = at(12, 15), earth = at(12, 42);
    auto red = [](uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); };
    auto blue = [](uint32_t p) { return static_cast<int>(p & 0xFF); };
    EXPECT_EQ(sky >> 24, 0xFFu);
    EXPECT_EQ(earth >> 24, 0xFFu);
    EXPECT_GT(blue(sky), red(sky)) << std::hex << sky;
    EXPECT_GT(red(earth), blue(earth)) << std::hex << earth;
}

}  // namespace
