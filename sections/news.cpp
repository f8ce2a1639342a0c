// The "News" section: the news column, eight screens under the
// heading "News". The lines come from content/sections/news_page.txt.
#include "content_pages.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"

namespace {

constexpr auto news_heading = mazovia_line(u8"News");
constexpr int32_t news_screens = 8;

void draw_news_screen() {
    copy_background();
    draw_through_line_buffer(news_heading.data(), 10, 120, colour_heading);
    draw_content_screen(content_news_page, page_no, DrawWith::line_buffer);
    present_back_buffer();
}

}  // namespace

// The one-shot keys are not released on entry: the Enter that opened the page
// is seen by the first poll, which releases it, since Enter is not tested here.
void news_page() {
    copy_background();
    page_no = 1;
    menu_cursor = 1;
    while (menu_cursor != cursor_leave) {
        draw_news_screen();
        redraw_flag = 0;
        do {
            if (!any_key_down()) continue;
            if (key_down(esc_key)) menu_cursor = cursor_leave;
            if (key_down(f1_key)) enter_help();
            page_up_down(news_screens);
            if (key_down(f2_key)) switch_tune(0);
            if (key_down(f3_key)) switch_tune(1);
            release_one_shot_keys();
        } while (menu_cursor != cursor_leave && redraw_flag != 1);
    }
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
}
