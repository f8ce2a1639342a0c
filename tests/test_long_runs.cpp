// Long runs through the headless runner: music for ten minutes, a thousand
// tune switches with the memory steady.
#include <cstdio>
#include <string>

#include "program_run.h"

namespace {

class LongRuns : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    static long memory_peak(const ProgramRun& r) {
        const int i = r.find("memory peak");
        long kb = 0;
        if (i >= 0) std::sscanf(r.log[size_t(i)].event.c_str(), "memory peak %ld kB", &kb);
        return kb;
    }
};

TEST_F(LongRuns, TenMinutesOfMusic) {
    ProgramRun r = run("wait\nframes 36000\npress Esc\n", "--limit 700");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const int audio = r.find("audio frames");
    ASSERT_GE(audio, 0);
    unsigned long long frames = 0;
    int peak = 0;
    ASSERT_EQ(std::sscanf(r.log[size_t(audio)].event.c_str(), "audio frames %llu peak %d", &frames, &peak), 2);
    EXPECT_GE(frames, 44100ull * 600);
    EXPECT_GT(peak, 1000);
    EXPECT_TRUE(r.files_left.empty());
}

#if defined(__SANITIZE_ADDRESS__)
#define QUORBIN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORBIN_ASAN 1
#endif
#endif

TEST_F(LongRuns, AThousandTuneSwitchesKeepTheMemorySteady) {
#ifdef QUORBIN_ASAN
    GTEST_SKIP() << "the address sanitizer holds freed memory back";
#endif
    auto switches = [](int n) {
        std::string s = "wait\n";
        for (int i = 0; i < n; ++i) s += i % 2 ? "press F2\n" : "press F3\n";
        return s + "wait\npress Esc\n";
    };
    ProgramRun few = run(switches(10));
    ASSERT_EQ(few.exit_code, 0) << few.err;
    ProgramRun many = run(switches(1000));
    ASSERT_EQ(many.exit_code, 0) << many.err;
    EXPECT_EQ(many.count("load module02.xm"), 500);
    const long a = memory_peak(few), b = memory_peak(many);
    ASSERT_GT(a, 0);
    // A leak of one tune per switch would add hundreds of megabytes.
    EXPECT_LT(b, a + 8 * 1024) << "peak " << a << " kB after 10 switches, " << b << " kB after 1000";
    std::printf("memory peak: %ld kB after 10 tune switches, %ld kB after 1000\n", a, b);
}

}  // namespace
