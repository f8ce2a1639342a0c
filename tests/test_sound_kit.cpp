// The sound kit over libopenmpt: loading, playing, rendering, status, the
// frame timer, errors and their messages, and the fatal-error exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_backend.h"
#include "platform/core/core_internal.h"
#include "platform/sound/sound_kit.h"
#include "test_util.h"

namespace {

// The tests' back end, recording the audio device the kit opens and closes.
class RecordingBackend : public FakeBackend {
public:
    // The render callback is dropped, so no audio thread pulls samples here and a test hears only
    // what it asks kit_render for. Returning true reports the device as opened.
    bool open_audio(int rate, AudioRender) override {
        opened_rate = rate;
        ++opens;
        return true;
    }
    void close_audio() override {
        ++closes;
        // The death tests match what the child process writes to stderr, so this line shows where
        // the close falls relative to the error message.
        if (announce_close) std::fputs("audio closed\n", stderr);
    }
    void log(const char* line) override { lines.emplace_back(line); }

    int opened_rate = 0;
    int opens = 0;
    int closes = 0;
    bool announce_close = false;
    std::vector<std::string> lines;  // the run's log
};

// One object serves all the tests, because set_backend is given its address. SetUp clears it by
// assignment, which keeps that address valid.
RecordingBackend recording_backend;

// Works for a single digit: 1 gives mod01.xm, while 10 would give mod010.xm.
std::string tune(int which) {
    return std::string(QUORBIN_BUILD_DIR) + "/issue-entries/mod0" + std::to_string(which) + ".xm";
}

// Each frame takes two samples, so 4096 frames need 8192 values.
std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames), 12345);  // not silence: kit_render must write
    kit_render(out.data(), frames);
    return out;
}

// Samples are widened to int before abs, so -32768 counts as 32768 instead of overflowing. No
// samples give 0.
int peak(const std::vector<int16_t>& samples) {
    int p = 0;
    for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

// Reads the status file word by word, dropping the rest of a line whose first word is not the
// wanted key. Returns -1 when the file cannot be read or has no such line, so callers must check
// for a positive value.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

class SoundKit : public ::testing::Test {
protected:
    // The order matters: the back end must be in place and its counters cleared before sound_init
    // opens the device, or the open would be missed or wiped. The defaults come first too, since
    // they set the rate the device is opened at.
    void SetUp() override {
        set_backend(&recording_backend);
        recording_backend = RecordingBackend{};
        sound_set_defaults();
        sound_init();
    }
    // The kit is closed while the recording back end is still installed, so the close reaches the
    // same back end that saw the open. Tests that have already closed the kit may pass through
    // here again.
    void TearDown() override {
        sound_close();
        set_backend(&fake_backend());  // the back end the other tests of the process share
    }

    // A failed load is reported but does not end the test, which then goes on with a null module.
    // The caller frees the result.
    SoundModule* load(int which) {
        SoundModule* m = nullptr;
        const int result = sound_load_module(tune(which).c_str(), 1, nullptr, &m);
        EXPECT_EQ(result, sound_ok) << sound_error_message(result);
        return m;
    }
};

// Global because the frame timer takes a plain function, which cannot carry a counter of its own.
// A test must zero it before starting the timer.
int frame_ticks = 0;
void count_frame() { ++frame_ticks; }

}  // namespace

TEST(SoundKitDefaults, SetTheTimerSettingsAndTheMixingRate) {
    // Both settings are first moved off their defaults, so the checks pass only if
    // sound_set_defaults writes them.
    timer_screen_sync = 0;
    timer_default_frame_rate = 6000;
    sound_set_defaults();
    EXPECT_EQ(timer_screen_sync, 1u);
    EXPECT_EQ(timer_default_frame_rate, 7000u);
    EXPECT_EQ(kit_mixing_rate(), 44100);
}

TEST(SoundKitDefaults, SetupDialogWithoutATerminalAsksNothingAndAnswersEsc) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "run on a terminal: the dialog would ask";
    sound_set_defaults();
    EXPECT_EQ(sound_setup_dialog(), 0);
    EXPECT_EQ(kit_mixing_rate(), 44100);
}

TEST(SoundKitDefaults, LoadingBeforeInitIsNotReady) {
    // This test runs without the fixture, so it closes the kit itself rather than rely on the
    // state an earlier test left.
    sound_close();
    // A marker that is never dereferenced: finding it unchanged shows that a failed load does not
    // write the handle, not even with null.
    SoundModule* m = reinterpret_cast<SoundModule*>(0x1);
    EXPECT_EQ(sound_load_module(tune(1).c_str(), 1, nullptr, &m), sound_error_not_ready);
    EXPECT_EQ(m, reinterpret_cast<SoundModule*>(0x1));
    EXPECT_NE(std::string(sound_error_message(sound_error_not_ready)).find("mod01.xm"), std::string::npos);
}

TEST_F(SoundKit, InitOpensTheAudioDeviceAtTheMixingRateAndCloseClosesItOnce) {
    EXPECT_EQ(recording_backend.opens, 1);
    EXPECT_EQ(recording_backend.opened_rate, 44100);
    sound_close();
    sound_close();
    EXPECT_EQ(recording_backend.closes, 1);
}

TEST_F(SoundKit, NothingPlayingRendersSilence) {
    // The buffer is prefilled with a nonzero value, so a peak of 0 means that kit_render wrote
    // zeros and did not merely return.
    EXPECT_EQ(peak(render(4096)), 0);
    SoundModule* m = load(1);
    EXPECT_EQ(peak(render(4096)), 0) << "loaded but not played";
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, PlayingModuleIsHeardAndStopSilencesIt) {
    SoundModule* m = load(1);
    const SoundPlayHandle play = sound_play_module(m, 0);
    EXPECT_NE(play, 0u);
    // 44100 frames are one second at the mixing rate, enough for the tune to rise well above faint
    // noise.
    EXPECT_GT(peak(render(44100)), 1000);

    EXPECT_EQ(sound_stop_module(m), sound_ok);
    EXPECT_EQ(peak(render(4096)), 0);
    SoundPlayInfo* info = nullptr;
    EXPECT_EQ(sound_get_status(play, &info), sound_error_bad_handle);

    // Stopped, it stays loaded and plays again from its start.
    const SoundPlayHandle again = sound_play_module(m, 0);
    EXPECT_NE(again, play);
    ASSERT_EQ(sound_get_status(again, &info), sound_ok);
    EXPECT_EQ(info->position, 0u);
    EXPECT_EQ(info->row, 0u);
    EXPECT_GT(peak(render(44100)), 1000);
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, SongPositionAdvancesAsFramesAreRendered) {
    SoundModule* m = load(1);
    const SoundPlayHandle play = sound_play_module(m, 0);
    SoundPlayInfo* info = nullptr;
    ASSERT_EQ(sound_get_status(play, &info), sound_ok);
    EXPECT_EQ(info->position, 0u);
    EXPECT_EQ(info->sync, 0u);
    EXPECT_GT(info->speed, 0u);
    EXPECT_GT(info->tempo, 0u);

    // The first tune reaches position 2 between 8 and 12 seconds in.
    uint32_t last = 0;
    int frames = 0;
    constexpr int block = 1024;
    // Stops at position 2 or after 13 seconds (573300 frames), so a song that stands still fails
    // the check below instead of looping for ever. Blocks of 1024 frames sample the position about
    // every 23 ms.
    while (frames < 13 * 44100 && last < 2) {
        render(block);
        frames += block;
        ASSERT_EQ(sound_get_status(play, &info), sound_ok);
        EXPECT_GE(info->position, last) << "the position went back at frame " << frames;
        last = info->position;
    }
    EXPECT_EQ(last, 2u);
    EXPECT_GE(frames, 8 * 44100);
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, PlayRestartsFromTheStartWithANewHandle) {
    SoundModule* m = load(1);
    const SoundPlayHandle first = sound_play_module(m, 0);
    // 441000 / 4096 gives 107 whole blocks, or 438272 frames: just under ten seconds, enough to
    // leave position 0 so that the restart can be seen.
    for (int i = 0; i < 10 * 44100 / 4096; ++i) render(4096);
    SoundPlayInfo* info = nullptr;
    ASSERT_EQ(sound_get_status(first, &info), sound_ok);
    EXPECT_GE(info->position, 1u);

    const SoundPlayHandle second = sound_play_module(m, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(sound_get_status(first, &info), sound_error_bad_handle);
    // The message quotes the handle that failed last, so it is read before another call fails with
    // a different one.
    EXPECT_NE(std::string(sound_error_message(sound_error_bad_handle)).find(std::to_string(first)), std::string::npos);
    ASSERT_EQ(sound_get_status(second, &info), sound_ok);
    EXPECT_EQ(info->position, 0u);
    EXPECT_EQ(info->row, 0u);
    EXPECT_EQ(sound_get_status(0, &info), sound_error_bad_handle);
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, FreeingStopsAPlayingModuleAndANullModuleIsFine) {
    EXPECT_EQ(sound_free_module(nullptr), sound_ok);
    SoundModule* m = load(2);
    const SoundPlayHandle play = sound_play_module(m, 0);
    EXPECT_GT(peak(render(44100)), 1000);
    EXPECT_EQ(sound_free_module(m), sound_ok);
    EXPECT_EQ(peak(render(4096)), 0);
    SoundPlayInfo* info = nullptr;
    EXPECT_EQ(sound_get_status(play, &info), sound_error_bad_handle);
    // Only null is accepted as nothing to free; a pointer already freed gets an error code.
    EXPECT_EQ(sound_free_module(m), sound_error_bad_handle) << "freed twice";
}

TEST_F(SoundKit, LoadErrorsNameTheFileAndLeaveTheHandle) {
    TempDir dir;
    const std::vector<uint8_t> tune_bytes = read_bytes(tune(1));
    // Guards the truncated file below: its 64 bytes must be a real cut, and the iterator range
    // must stay inside the data.
    ASSERT_GT(tune_bytes.size(), 64u);
    write_bytes(dir.file("text.xm"), std::vector<uint8_t>{'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '.', '\n'});
    write_bytes(dir.file("truncated.xm"), std::vector<uint8_t>(tune_bytes.begin(), tune_bytes.begin() + 64));
    write_bytes(dir.file("empty.xm"), {});
    // A directory can be opened but not read, which separates the read error from the open error
    // of the missing file.
    std::filesystem::create_directory(dir.file("directory.xm"));

    struct Row {
        const char* name;
        int code;
        const char* message;  // with the file's path in place of %
    };
    const Row rows[] = {
        {"missing.xm", sound_error_open, "Unable to open file %: No such file or directory"},
        {"directory.xm", sound_error_read, "Unable to read file %: Is a directory"},
        {"text.xm", sound_error_bad_module, "% is not a module the player can play"},
        {"truncated.xm", sound_error_bad_module, "% is not a module the player can play"},
        {"empty.xm", sound_error_bad_module, "% is not a module the player can play"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file(row.name);
        SoundModule* m = reinterpret_cast<SoundModule*>(0x1);
        EXPECT_EQ(sound_load_module(path.c_str(), 1, nullptr, &m), row.code);
        EXPECT_EQ(m, reinterpret_cast<SoundModule*>(0x1)) << "the handle was touched";
        std::string expected = row.message;
        expected.replace(expected.find('%'), 1, path);
        const std::string message = sound_error_message(row.code);
        // Only the start is compared, so the message may carry more after the expected text, as
        // long as it stays on one line.
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged.
        ASSERT_FALSE(recording_backend.lines.empty());
        EXPECT_EQ(recording_backend.lines.back(), "load " + path + " failed");
    }
    // After the errors the kit still loads and plays.
    SoundModule* m = load(1);
    EXPECT_EQ(recording_backend.lines.back(), "load " + tune(1));
    sound_play_module(m, 0);
    EXPECT_GT(peak(render(44100)), 1000);
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, FrameSyncIsTheTimerCountOfOneFrame) {
    struct Row {
        uint32_t screen_sync, rate, count;
    };
    // The rate is in hundredths of a frame per second: 6000 means 60 and 7000 means 70. The count
    // shrinks as the rate grows, 19886 * 60 and 17045 * 70 being nearly equal, and the screen sync
    // setting does not change it.
    for (const Row& row : {Row{0, 6000, 19886}, Row{1, 6000, 19886}, Row{0, 7000, 17045}, Row{1, 7000, 17045}}) {
        timer_screen_sync = row.screen_sync;
        timer_default_frame_rate = row.rate;
        uint32_t count = 0;
        EXPECT_EQ(sound_get_frame_sync(&count), sound_ok);
        EXPECT_EQ(count, row.count) << "screen sync " << row.screen_sync << ", rate " << row.rate;
    }
    // A rate of zero has no frame length. The call must fail and leave the caller's count at 7.
    timer_default_frame_rate = 0;
    uint32_t count = 7;
    EXPECT_EQ(sound_get_frame_sync(&count), sound_error_timer);
    EXPECT_EQ(count, 7u);
}

TEST_F(SoundKit, FrameTimerRunsTheRoutineAtTheRateSetWhenItStarted) {
    EXPECT_FALSE(kit_frame_timer_running());
    timer_screen_sync = 0;
    timer_default_frame_rate = 6000;
    uint32_t sync = 0;
    ASSERT_EQ(sound_get_frame_sync(&sync), sound_ok);
    frame_ticks = 0;
    ASSERT_EQ(sound_start_frame_timer(sync, count_frame, nullptr, nullptr), sound_ok);
    EXPECT_TRUE(kit_frame_timer_running());
    // 60 frames per second give 1000000000 / 60 = 16666666.67 ns, rounded to the nearest whole
    // number.
    EXPECT_EQ(kit_frame_interval_ns(), 16'666'667u);
    timer_default_frame_rate = 7000;
    EXPECT_EQ(kit_frame_interval_ns(), 16'666'667u) << "the rate is read when the timer starts";

    // The timer is driven by hand, one run of the routine per call, so the test does not depend on
    // elapsed time.
    for (int i = 0; i < 3; ++i) kit_run_frame_timer();
    EXPECT_EQ(frame_ticks, 3);

    sound_close();
    EXPECT_FALSE(kit_frame_timer_running());
    kit_run_frame_timer();
    EXPECT_EQ(frame_ticks, 3);
}

TEST_F(SoundKit, FrameTimerNeedsTheKitAndARate) {
    timer_default_frame_rate = 0;
    EXPECT_EQ(sound_start_frame_timer(0, count_frame, nullptr, nullptr), sound_error_timer);
    EXPECT_FALSE(kit_frame_timer_running());
    sound_close();
    // A valid rate is restored so that the closed kit is the only reason left for the refusal.
    timer_default_frame_rate = 6000;
    EXPECT_EQ(sound_start_frame_timer(19886, count_frame, nullptr, nullptr), sound_error_not_ready);
    EXPECT_FALSE(kit_frame_timer_running());
}

TEST_F(SoundKit, PlayerCallbackIsKeptAndNeverCalled) {
    SoundModule* m = load(1);
    const SoundPlayHandle play = sound_play_module(m, 0);
    // Static, so that the lambda can reach it without a capture and still convert to a plain
    // function pointer.
    static int calls = 0;
    EXPECT_EQ(sound_set_player_callback(play, [](uint32_t) { ++calls; }), sound_ok);
    render(44100);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, SwitchingTunesKeepsTheMemoryInUseSteady) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer holds freed memory back";
#endif
#endif
    SoundModule* m = nullptr;
    // On the first call m is null, which sound_free_module accepts. A failed ASSERT returns from
    // the lambda only, which is why it returns nothing.
    auto switch_to = [&](int which) {
        sound_stop_module(m);
        ASSERT_EQ(sound_free_module(m), sound_ok);
        ASSERT_EQ(sound_load_module(tune(which).c_str(), 1, nullptr, &m), sound_ok);
        sound_play_module(m, 0);
        render(4096);
    };
    // Four switches load each tune twice before the baseline is taken, so first-use allocations
    // are not mistaken for a leak.
    for (int i = 0; i < 4; ++i) switch_to(1 + i % 2);
    const long before = resident_kb();
    ASSERT_GT(before, 0);
    // Over 200 switches the 2048 KB limit allows about 10 KB of growth each.
    for (int i = 0; i < 200; ++i) switch_to(1 + i % 2);
    const long after = resident_kb();
    // A leaked tune would cost a few hundred KB a switch: tens of MB in all.
    EXPECT_LT(after - before, 2048) << before << " KB before, " << after << " KB after";
    EXPECT_EQ(sound_free_module(m), sound_ok);
}

TEST_F(SoundKit, AudioThreadRendersWhileTheMainFlowSwitchesTunes) {
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Stands in for the device's audio thread: it renders without pause, so blocks overlap the
    // stopping, freeing and loading below.
    std::thread audio([&] {
        std::vector<int16_t> buf(2 * 512);
        while (!stop) {
            kit_render(buf.data(), 512);
            ++blocks;
        }
    });
    SoundModule* m = nullptr;
    for (int i = 0; i < 30; ++i) {
        sound_stop_module(m);
        ASSERT_EQ(sound_free_module(m), sound_ok);
        ASSERT_EQ(sound_load_module(tune(1 + i % 2).c_str(), 1, nullptr, &m), sound_ok);
        const SoundPlayHandle play = sound_play_module(m, 0);
        SoundPlayInfo* info = nullptr;
        // Repeated status calls give the renderer chances to advance the song in the middle of a
        // query.
        for (int j = 0; j < 20; ++j) EXPECT_EQ(sound_get_status(play, &info), sound_ok);
    }
    EXPECT_EQ(sound_free_module(m), sound_ok);
    // The flag must be set before the join, or the thread would never leave its loop. The join
    // must come before the test ends, since the thread uses local variables by reference.
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
}

TEST_F(SoundKit, FatalErrorClosesTheKitWritesTheMessageAndExitsWith255) {
    // In this style the child process runs the test again from its start up to the exit statement,
    // so the failed load and the flag set below exist there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = std::string(QUORBIN_BUILD_DIR) + "/issue-entries/missing.xm";
    SoundModule* m = nullptr;
    ASSERT_EQ(sound_load_module(path.c_str(), 1, nullptr, &m), sound_error_open);
    EXPECT_EXIT(sound_fatal_error(sound_error_open), ::testing::ExitedWithCode(255),
                "^MIDAS Error: Unable to open file .*/missing\\.xm: No such file or directory\n$");
    // The device is closed before the message is written.
    recording_backend.announce_close = true;
    // The pattern is anchored at the start, so the close must be the first thing written, directly
    // followed by the error.
    EXPECT_EXIT(sound_fatal_error(sound_error_open), ::testing::ExitedWithCode(255), "^audio closed\nMIDAS Error: ");
    // Cleared so that the close in TearDown prints nothing.
    recording_backend.announce_close = false;
}

TEST_F(SoundKit, PlayingAModuleThatIsNotLoadedIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SoundModule* m = load(1);
    ASSERT_EQ(sound_free_module(m), sound_ok);
    EXPECT_EXIT(sound_play_module(m, 0), ::testing::ExitedWithCode(255), "^MIDAS Error: Invalid module handle");
    // The fatal exit above happened in a child process, so the kit is still open here. Once it is
    // closed, the same stale pointer gives the other message: readiness is reported ahead of the
    // bad handle.
    sound_close();
    EXPECT_EXIT(sound_play_module(m, 0), ::testing::ExitedWithCode(255), "^MIDAS Error: The sound kit is not initialised");
}
