// SDL's physical keys (USB usage codes) as PC scan codes of set 1.
#include "platform/sdl/keymap.h"

#include <SDL.h>

#include <array>
#include <initializer_list>

namespace {

// A key's code: the make code in the low byte, E0h in the high byte for the
// grey keys that send a prefix first.
constexpr uint16_t grey = 0xE000;

struct KeyCode {
    SDL_Scancode key;
    uint16_t code;
};

// Every key of a PC keyboard (the 101/102-key layout, the Windows keys, the
// Japanese and Brazilian extra keys) and the common multimedia keys. Print
// Screen and Pause send sequences of their own; see sdl_key_scan_bytes.
constexpr KeyCode key_codes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},  // the same key where it sits beside Enter
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    // The keypad keeps its own codes whatever NumLock says: KP 8 is the
    // keypad's Up (48h), not the grey Up (E0 48).
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_SYSREQ, 0x54},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x59},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // Ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // Muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // Yen
    {SDL_SCANCODE_KP_COMMA, 0x7E},        // the Brazilian keypad's dot

    {SDL_SCANCODE_KP_ENTER, grey | 0x1C},
    {SDL_SCANCODE_RCTRL, grey | 0x1D},
    {SDL_SCANCODE_KP_DIVIDE, grey | 0x35},
    {SDL_SCANCODE_RALT, grey | 0x38},
    {SDL_SCANCODE_HOME, grey | 0x47},
    {SDL_SCANCODE_UP, grey | 0x48},
    {SDL_SCANCODE_PAGEUP, grey | 0x49},
    {SDL_SCANCODE_LEFT, grey | 0x4B},
    {SDL_SCANCODE_RIGHT, grey | 0x4D},
    {SDL_SCANCODE_END, grey | 0x4F},
    {SDL_SCANCODE_DOWN, grey | 0x50},
    {SDL_SCANCODE_PAGEDOWN, grey | 0x51},
    {SDL_SCANCODE_INSERT, grey | 0x52},
    {SDL_SCANCODE_DELETE, grey | 0x53},
    {SDL_SCANCODE_LGUI, grey | 0x5B},
    {SDL_SCANCODE_RGUI, grey | 0x5C},
    {SDL_SCANCODE_APPLICATION, grey | 0x5D},
    {SDL_SCANCODE_POWER, grey | 0x5E},
    {SDL_SCANCODE_SLEEP, grey | 0x5F},

    {SDL_SCANCODE_AUDIOPREV, grey | 0x10},
    {SDL_SCANCODE_AUDIONEXT, grey | 0x19},
    {SDL_SCANCODE_MUTE, grey | 0x20},
    {SDL_SCANCODE_CALCULATOR, grey | 0x21},
    {SDL_SCANCODE_AUDIOPLAY, grey | 0x22},
    {SDL_SCANCODE_AUDIOSTOP, grey | 0x24},
    {SDL_SCANCODE_VOLUMEDOWN, grey | 0x2E},
    {SDL_SCANCODE_VOLUMEUP, grey | 0x30},
    {SDL_SCANCODE_AC_HOME, grey | 0x32},
    {SDL_SCANCODE_AC_SEARCH, grey | 0x65},
    {SDL_SCANCODE_AC_BOOKMARKS, grey | 0x66},
    {SDL_SCANCODE_AC_REFRESH, grey | 0x67},
    {SDL_SCANCODE_AC_STOP, grey | 0x68},
    {SDL_SCANCODE_AC_FORWARD, grey | 0x69},
    {SDL_SCANCODE_AC_BACK, grey | 0x6A},
    {SDL_SCANCODE_COMPUTER, grey | 0x6B},
    {SDL_SCANCODE_MAIL, grey | 0x6C},
    {SDL_SCANCODE_MEDIASELECT, grey | 0x6D},
};

// The table above indexed by SDL scan code; 0 where a key has no PC code.
constexpr std::array<uint16_t, SDL_NUM_SCANCODES> code_by_scancode = [] {
    std::array<uint16_t, SDL_NUM_SCANCODES> codes{};
    for (const KeyCode& k : key_codes) codes[k.key] = k.code;
    return codes;
}();

int copy_bytes(std::initializer_list<uint8_t> bytes, uint8_t (&out)[max_scan_bytes]) {
    int n = 0;
    for (uint8_t b : bytes) out[n++] = b;
    return n;
}

}  // namespace

int sdl_key_scan_bytes(int sdl_scancode, KeyAction action, bool ctrl_held, uint8_t (&out)[max_scan_bytes]) {
    bool release = action == KeyAction::release;
    switch (sdl_scancode) {
    case SDL_SCANCODE_PRINTSCREEN:
        // The keyboard wraps the key in a released-and-pressed "fake" left
        // Shift, so that old handlers see it as Shift+keypad-star.
        if (release) return copy_bytes({0xE0, 0xB7, 0xE0, 0xAA}, out);
        if (action == KeyAction::repeat) return copy_bytes({0xE0, 0x37}, out);
        return copy_bytes({0xE0, 0x2A, 0xE0, 0x37}, out);
    case SDL_SCANCODE_PAUSE:
        // Pause sends its make and break at once on the press, and nothing
        // on release or repeat; with Ctrl held it is Break.
        if (action != KeyAction::press) return 0;
        if (ctrl_held) return copy_bytes({0xE0, 0x46, 0xE0, 0xC6}, out);
        return copy_bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, out);
    default:
        break;
    }
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    uint16_t code = code_by_scancode[sdl_scancode];
    if (code == 0) return 0;
    int n = 0;
    if (code & grey) out[n++] = 0xE0;
    out[n++] = static_cast<uint8_t>((code & 0x7F) | (release ? 0x80 : 0));
    return n;
}
