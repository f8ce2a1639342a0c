// The Results section: a menu of eight parties and behind each item one
// results page, a paged text of pre-formatted lines from y 140, no title line.
#include "content_pages.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"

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
    copy_background();
    page_no = 1;
    menu_cursor = 1;
    release_one_shot_keys();
    while (menu_cursor != cursor_leave) {
        copy_background();
        draw_content_screen(text, page_no, DrawWith::draw_text);
        present_back_buffer();
        redraw_flag = 0;
        do {
            if (!any_key_down()) continue;
            if (key_down(esc_key)) menu_cursor = cursor_leave;
            if (key_down(f1_key)) enter_help();
            page_up_down(last_screen);
            if (key_down(f2_key)) switch_tune(0);
            if (key_down(f3_key)) switch_tune(1);
            release_one_shot_keys();
        } while (menu_cursor != cursor_leave && redraw_flag != 1);
    }
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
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
    copy_background();
    menu_cursor = 1;
    release_one_shot_keys();
    while (menu_cursor != cursor_leave) {
        copy_background();
        draw_results_menu();
        present_back_buffer();
        redraw_flag = 0;
        do {
            if (!any_key_down()) continue;
            if (key_down(esc_key)) menu_cursor = cursor_leave;
            if (key_down(f1_key)) enter_help();
            menu_up_down(8);
            if (key_down(f2_key)) switch_tune(0);
            if (key_down(f3_key)) switch_tune(1);
            if (key_down(enter_key)) {
                const int item = menu_cursor;
                if (open_results_page(item)) {
                    redraw_flag = 1;
                    menu_cursor = item;
                }
            }
            release_one_shot_keys();
        } while (menu_cursor != cursor_leave && redraw_flag != 1);
    }
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
}
