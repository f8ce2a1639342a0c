// A back end for tests that run pieces of the engine in the test process: a
// virtual clock and nothing else.
#pragma once

#include "platform/core/backend.h"

class FakeBackend : public Backend {
public:
    uint64_t now_ns() override { return now; }
    void sleep_until(uint64_t deadline_ns, const ServiceState&) override {
        if (deadline_ns > now) now = deadline_ns;
    }
    void pump_input(const ServiceState&) override {}
    void open_window() override {}
    void close_window() override {}
    void show_frame(const uint32_t*) override { ++frames_shown; }
    uint64_t refresh_interval_ns() override { return 16666667; }
    bool open_audio(int, AudioRender) override { return false; }
    void close_audio() override {}

    uint64_t now = 0;
    int frames_shown = 0;
};

// Installs one FakeBackend for the whole test process.
inline FakeBackend& fake_backend() {
    static FakeBackend b;
    static bool installed = [] {
        set_backend(&b);
        return true;
    }();
    (void)installed;
    return b;
}
