// The loop that every menu and page runs, written once: a routine gives its
// drawing and its key tests in its own order; entering, polling, releasing
// the one-shot keys and leaving are the same everywhere.
#pragma once

#include "engine/keyboard.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/tune.h"

// Entry of a page, and of a menu that keeps its page or cursor in page_no:
// a fresh background, screen 1, item 1.
inline void start_page() {
    copy_background();
    page_no = 1;
    menu_cursor = 1;
}

// Entry of a menu whose cursor is menu_cursor alone.
inline void start_menu() {
    copy_background();
    menu_cursor = 1;
}

// Exit of every menu and page but the main menu and the help page: the last
// screen stays visible until the caller presents its own over a clean copy.
inline void leave_routine() {
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
}

// Esc: leave the running menu or page.
inline void esc_leaves() {
    if (key_down(esc_key)) menu_cursor = cursor_leave;
}

// F1: the help page, with menu_cursor kept around it.
inline void f1_help() {
    if (key_down(f1_key)) enter_help();
}

// F1 keeping page_no as well (the Polish Groups menu and pages).
inline void f1_help_keep_page() {
    if (key_down(f1_key)) enter_help_keep_page();
}

// F2 and F3: the first or the second tune; nothing is redrawn.
inline void tune_keys() {
    if (key_down(f2_key)) switch_tune(0);
    if (key_down(f3_key)) switch_tune(1);
}

// Enter in a menu whose cursor is menu_cursor: `open(item)` runs the item's
// routine and says whether there was one; after it the menu draws again with
// the same item selected. A cursor on no item opens nothing.
template <class Open>
void enter_opens(Open&& open) {
    if (!key_down(enter_key)) return;
    const int item = menu_cursor;
    if (open(item)) {
        redraw_flag = 1;
        menu_cursor = item;
    }
}

// The poll loop: a pass with no key down polls again at once; a pass with a
// key down runs the routine's tests, then releases the one-shot keys. It ends
// when a key leaves the routine or changes its screen.
template <class Keys>
void poll_keys(Keys&& test_keys) {
    do {
        if (!any_key_down()) continue;
        test_keys();
        release_one_shot_keys();
    } while (menu_cursor != cursor_leave && redraw_flag != 1);
}

// Where a routine releases the one-shot keys besides after every poll with a
// key down: nowhere else; once on entry, before its first screen; or after
// every screen it presents, which also drops a key pressed while it drew.
// A routine that tests Enter does one or the other, so that the Enter that
// opened it does not act again at once.
enum class AlsoRelease { nowhere, on_entry, after_present };

// The screen passes until Esc: draw (over a fresh background or over the last
// screen, as the routine does), present, then poll.
template <class Draw, class Keys>
void run_screens(Draw&& draw, Keys&& test_keys, AlsoRelease also = AlsoRelease::nowhere) {
    if (also == AlsoRelease::on_entry) release_one_shot_keys();
    while (menu_cursor != cursor_leave) {
        draw();
        present_back_buffer();
        redraw_flag = 0;
        if (also == AlsoRelease::after_present) release_one_shot_keys();
        poll_keys(test_keys);
    }
}
