// The "News" section: the news column, eight screens under the
// heading "News". The lines come from content/sections/news_page.txt.
#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

namespace {

constexpr auto news_heading = mazovia_line(u8"News");
constexpr int32_t news_screens = 8;

void draw_news_screen() {
    copy_background();
    draw_through_line_buffer(news_heading.data(), 10, 120, colour_heading);
    draw_content_screen(content_news_page, page_no, DrawWith::line_buffer);
}

}  // namespace

// The one-shot keys are not released on entry: the Enter that opened the page
// is seen by the first poll, which releases it, since Enter is not tested here.
void news_page() {
    start_page();
    run_screens(draw_news_screen, [] {
        esc_leaves();
        f1_help();
        page_up_down(news_screens);
        tune_keys();
    });
    leave_routine();
}
