// The Results section: a menu of eight parties and behind each item one
// results page, a paged text of pre-formatted lines from y 140, no title line.
#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

void results_page_1();
void results_page_2();
void results_page_3();
void results_page_4();
void results_page_5();
void results_page_6();
void results_page_7();
void results_page_8();

namespace {

constexpr auto results_heading = mazovia_line(u8"RESULTS");

// The results page that all eight items open: screens 1..last of `text`,
// drawn over a fresh background; F1 brings it back on screen 1.
void results_page(const ContentPage& text, int last_screen) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            draw_content_screen(text, page_no, DrawWith::draw_text);
        },
        [&] {
            esc_leaves();
            f1_help();
            page_up_down(last_screen);
            tune_keys();
        },
        AlsoRelease::on_entry);
    leave_routine();
}

// Runs the results page of menu item k; false for a cursor on no item.
bool open_results_page(int k) {
    switch (k) {
        case 1: results_page_1(); return true;
        case 2: results_page_2(); return true;
        case 3: results_page_3(); return true;
        case 4: results_page_4(); return true;
        case 5: results_page_5(); return true;
        case 6: results_page_6(); return true;
        case 7: results_page_7(); return true;
        case 8: results_page_8(); return true;
        default: return false;
    }
}

void draw_results_menu() {
    const ContentScreen& items = content_results_menu.screens[0];
    draw_text(results_heading.data(), 10, 120, colour_heading);
    for (int i = 0; i < items.count; ++i)
        draw_text(items.lines[i].bytes(), items.lines[i].x, items.lines[i].y, items.lines[i].colour);
    if (menu_cursor >= 1 && menu_cursor <= items.count) {
        const ContentLine& selected = items.lines[menu_cursor - 1];
        draw_text(selected.bytes(), selected.x, selected.y, colour_selected);
    }
}

}  // namespace

void results_page_1() { results_page(content_results_page_1, 6); }
void results_page_2() { results_page(content_results_page_2, 4); }
void results_page_3() { results_page(content_results_page_3, 11); }
void results_page_4() { results_page(content_results_page_4, 5); }
void results_page_5() { results_page(content_results_page_5, 15); }
void results_page_6() { results_page(content_results_page_6, 34); }
void results_page_7() { results_page(content_results_page_7, 10); }
void results_page_8() { results_page(content_results_page_8, 5); }

void results_menu() {
    start_menu();
    run_screens(
        [] {
            copy_background();
            draw_results_menu();
        },
        [] {
            esc_leaves();
            f1_help();
            menu_up_down(8);
            tune_keys();
            enter_opens(open_results_page);
        },
        AlsoRelease::on_entry);
    leave_routine();
}
