// quorbin-icon OUT.cpp: writes the window's icon (platform/sdl/window_icon.h)
// as C++ source: the logo's Q in the cover's chrome, outline and shadow, in
// the title palette's colours.
#include <cstdio>
#include <string>
#include <vector>

#include "issue/data/picture_palette.h"
#include "issue/gen/picture_canvas.h"
#include "issue/pack/packer.h"
#include "platform/sdl/window_icon.h"

namespace pp = picture_palette;

namespace {

// The cover's lettering at two thirds of its size, so the Q with its outline
// and shadow fills the icon.
std::vector<uint32_t> icon_pixels() {
    picture::LogoStyle chrome;
    chrome.cell = 6;
    chrome.bevel = 3;
    chrome.outline = 2;
    chrome.shadow_dx = chrome.shadow_dy = 3;
    chrome.shadow = pp::shadow_dark;
    // Entry 0 is drawn nowhere by the lettering: what stays 0 is transparent.
    picture::Canvas canvas(window_icon_size, window_icon_size, pp::black);
    const int x0 = (window_icon_size - picture::logo_width("Q", chrome) - chrome.shadow_dx) / 2;
    const int y0 = (window_icon_size - picture::logo_height(chrome) - chrome.shadow_dy) / 2;
    picture::draw_logo(canvas, "Q", x0, y0, chrome);

    std::vector<uint32_t> argb;
    for (uint8_t index : canvas.pixels()) {
        if (index == pp::black) {
            argb.push_back(0);
        } else if (index == chrome.shadow) {
            argb.push_back(0x80000000u);
        } else {
            // 6-bit DAC levels to 8-bit channels, as the platform shows them.
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                pixel |= static_cast<uint32_t>((pp::title[index * 3 + c] * 255 + 31) / 63) << (16 - 8 * c);
            argb.push_back(pixel);
        }
    }
    return argb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbin-icon OUT.cpp\n");
        return 2;
    }
    std::string text =
        "// Made by quorbin-icon at build time; see platform/sdl/window_icon.h.\n"
        "#include \"platform/sdl/window_icon.h\"\n\n"
        "const uint32_t window_icon[window_icon_size * window_icon_size] = {\n";
    const std::vector<uint32_t> pixels = icon_pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%s0x%08X,", i % 8 ? " " : "    ", pixels[i]);
        text += word;
        if (i % 8 == 7) text += '\n';
    }
    text += "};\n";
    std::string message;
    if (!write_file_atomically(argv[1], std::vector<uint8_t>(text.begin(), text.end()), message)) {
        std::fprintf(stderr, "quorbin-icon: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
