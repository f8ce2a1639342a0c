#include "engine/content_page.h"

#include "engine/text.h"

void draw_content_screen(const ContentPage& page, int32_t screen, DrawWith how) {
    if (screen < 1 || screen > page.screen_count) return;
    const ContentScreen& s = page.screens[screen - 1];
    for (int i = 0; i < s.count; ++i) {
        const ContentLine& l = s.lines[i];
        if (how == DrawWith::line_buffer)
            draw_through_line_buffer(l.bytes(), l.x, l.y, l.colour);
        else
            draw_text(l.bytes(), l.x, l.y, l.colour);
    }
}
