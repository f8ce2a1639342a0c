// The real program on the SDL back end, with SDL's dummy video and audio
// drivers: it ends tidily on a signal, and says why when there is no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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
