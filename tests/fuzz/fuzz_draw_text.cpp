// Fuzz target: draw_text with any bytes at any position in any colour. Only
// the back buffer is written, and only inside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/screen.h"
#include "engine/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool font_ready = [] {
        // A font picture with ink, shadow and holes everywhere, so that every glyph draws.
        for (int i = 0; i < font_image_size; ++i) font_image[i] = uint8_t((i * 7 + i / 320) % 5 == 0 ? 0 : i % 3 ? 15 : 56);
        for (int y = 0; y < font_height; ++y) font_row_offsets[y] = uint32_t(y * font_width);
        return true;
    }();
    (void)font_ready;
    if (size < 9) return 0;
    int32_t x, y;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    const uint8_t colour = data[8];
    // The line with its closing '$', in a block of its exact size.
    std::vector<uint8_t> line(data + 9, data + size);
    line.push_back('$');
    draw_text(line.data(), x, y, colour);
    copy_to_line_buffer(line.data());
    draw_line_buffer(x, y, colour);
    return 0;
}
