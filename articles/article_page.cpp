#include "articles/article_page.h"

#include "engine/keyboard.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void draw_screen(const Article& a, const ArticleScreen& s) {
    draw_text(bytes(a.title), 10, 120, colour_heading);
    for (int i = 0; i < s.count; ++i) draw_text(bytes(s.lines[i].text), 10, s.lines[i].y, s.lines[i].colour);
}

}  // namespace

void article_page(const Article& a) {
    copy_background();
    page_no = 1;
    menu_cursor = 1;
    release_one_shot_keys();
    while (menu_cursor != cursor_leave) {
        copy_background();
        // A one-screen page draws its screen without looking at page_no.
        const int screen = a.keys == ArticleKeys::one_screen ? 1 : page_no;
        if (screen >= 1 && screen <= a.screen_count) draw_screen(a, a.screens[screen - 1]);
        present_back_buffer();
        redraw_flag = 0;
        do {
            if (!any_key_down()) continue;
            if (key_down(esc_key)) menu_cursor = cursor_leave;
            if (a.keys == ArticleKeys::arrows_before_help) page_up_down(a.screen_count);
            if (key_down(f1_key)) enter_help();
            if (a.keys == ArticleKeys::standard) page_up_down(a.screen_count);
            if (key_down(f2_key)) switch_tune(0);
            if (key_down(f3_key)) switch_tune(1);
            release_one_shot_keys();
        } while (menu_cursor != cursor_leave && redraw_flag != 1);
    }
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
}
