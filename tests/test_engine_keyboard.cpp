// The keyboard handler and the one-shot rule, with key bytes raised through
// the platform's keyboard interrupt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/keyboard.h"
#include "fake_backend.h"
#include "platform/core/service.h"

namespace {

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        fake_backend();
        keyboard_remove();
        keyboard_install();
        setup_one_shot_keys();
        scan_prefix = 0;
    }
    void TearDown() override { keyboard_remove(); }

    // Raises the bytes (each its own interrupt) at service points.
    static void send(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) platform_key_byte(b);
        for (size_t i = 0; i < bytes.size(); ++i) service_point(ServiceKind::key_test);
    }
};

TEST_F(Keyboard, PrefixedAndPlainCodes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t code;
        uint8_t down;
    };
    const Case cases[] = {
        {"grey Up", {0xE0, 0x48}, 200, 1},
        {"grey Up released", {0xE0, 0x48, 0xE0, 0xC8}, 200, 0},
        {"keypad Up is its own code", {0x48}, 72, 1},
        {"keypad Up does not press the grey one", {0x48}, 200, 0},
        {"keypad Enter", {0xE0, 0x1C}, 156, 1},
        {"main Enter", {0x1C}, 28, 1},
        {"the prefix lasts one byte", {0xE0, 0x48, 0xE0, 0xC8, 0x50}, 80, 1},
    };
    for (const Case& c : cases) {
        keyboard_remove();
        keyboard_install();
        setup_one_shot_keys();
        send(c.bytes);
        EXPECT_EQ(key_down(c.code), c.down) << c.what;
    }
}

TEST_F(Keyboard, NothingIsDownAfterInstallation) {
    for (int code = 0; code < 256; ++code) ASSERT_EQ(key_down(uint8_t(code)), 0);
    EXPECT_FALSE(any_key_down());
}

TEST_F(Keyboard, AOneShotKeyActsOncePerPress) {
    send({0xE0, 0x50});  // Down pressed
    EXPECT_EQ(key_down(down_key), 1);
    release_one_shot_keys();
    EXPECT_EQ(key_down(down_key), 0);
    send({0xE0, 0x50, 0xE0, 0x50, 0xE0, 0x50});  // auto-repeat of the held key
    EXPECT_EQ(key_down(down_key), 0);
    EXPECT_FALSE(any_key_down());
    send({0xE0, 0xD0});  // released: re-armed
    send({0xE0, 0x50});
    EXPECT_EQ(key_down(down_key), 1);
}

TEST_F(Keyboard, AKeyThatIsNotOneShotStaysDownUntilReleased) {
    send({0x2A});  // left Shift
    release_one_shot_keys();
    EXPECT_TRUE(any_key_down());
    for (uint8_t code : {esc_key, enter_key, up_key, down_key, f1_key}) EXPECT_EQ(key_down(code), 0);
    send({0xAA});
    EXPECT_FALSE(any_key_down());
}

TEST_F(Keyboard, ATapBetweenTwoPollsIsNotLost) {
    // Press and release queued together: the press is delivered at one
    // service point and the release at a later one.
    platform_key_byte(0x01);
    platform_key_byte(0x81);
    EXPECT_TRUE(any_key_down());
    EXPECT_EQ(key_down(esc_key), 1);
    EXPECT_FALSE(any_key_down());
}

TEST_F(Keyboard, SetupMarksTwentyKeysAndASecondRunUnmarksThem) {
    const uint8_t marked[] = {f1_key, f2_key, f3_key, f4_key, f5_key,  f6_key,    f7_key,   f8_key, f9_key,  f10_key,
                              f11_key, f12_key, enter_key, up_key, down_key, left_key, right_key, esc_key, pgup_key,
                              pgdn_key};
    int count = 0;
    for (int code = 0; code < 256; ++code) count += one_shot_keys[code];
    EXPECT_EQ(count, int(sizeof marked));
    for (uint8_t code : marked) EXPECT_EQ(one_shot_keys[code], 1) << int(code);
    setup_one_shot_keys();
    for (uint8_t code : marked) EXPECT_EQ(one_shot_keys[code], 0) << int(code);
}

TEST_F(Keyboard, InstallingTwiceOrRemovingTwiceChangesNothing) {
    InterruptHandler system = saved_keyboard_vector;
    keyboard_install();
    EXPECT_EQ(saved_keyboard_vector, system);
    EXPECT_EQ(get_interrupt_vector(keyboard_vector), keyboard_isr);
    keyboard_remove();
    EXPECT_EQ(get_interrupt_vector(keyboard_vector), system);
    keyboard_remove();
    EXPECT_EQ(get_interrupt_vector(keyboard_vector), system);
    EXPECT_EQ(keyboard_installed, 0);
}

}  // namespace
