#include "articles/article_page.h"

#include "engine/key_loop.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

namespace {

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

void draw_screen(const Article& a, const ArticleScreen& s) {
    draw_text(bytes(a.title), 10, 120, colour_heading);
    for (int i = 0; i < s.count; ++i) draw_text(bytes(s.lines[i].text), 10, s.lines[i].y, s.lines[i].colour);
}

}  // namespace

void article_page(const Article& a) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            // A one-screen page draws its screen without looking at page_no.
            const int screen = a.keys == ArticleKeys::one_screen ? 1 : page_no;
            if (screen >= 1 && screen <= a.screen_count) draw_screen(a, a.screens[screen - 1]);
        },
        [&] {
            esc_leaves();
            if (a.keys == ArticleKeys::arrows_before_help) page_up_down(a.screen_count);
            f1_help();
            if (a.keys == ArticleKeys::standard) page_up_down(a.screen_count);
            tune_keys();
        },
        AlsoRelease::on_entry);
    leave_routine();
}
