// The Messages section: a menu of three volumes of readers' messages, each a
// paged text without a title line, 14 or 15 lines a screen from y 100.
#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

void messages_a_h_page();
void messages_i_r_page();
void messages_s_z_page();

namespace {

constexpr auto messages_heading = mazovia_line(u8"Messages, find your nick and enjoy! :>");
constexpr auto item_a_h = mazovia_line(u8"Messages A-H");
constexpr auto item_i_r = mazovia_line(u8"Messages I-R");
constexpr auto item_s_z = mazovia_line(u8"Messages S-Z");
const uint8_t* const menu_items[3] = {item_a_h.data(), item_i_r.data(), item_s_z.data()};

// The loop the three volumes share: screens 1..last, Up and Down without
// wrapping, F1 back on screen 1 (page_no is not kept around the help page).
// The first volume releases the one-shot keys once when it starts, the other
// two after every screen they present.
void messages_volume(const ContentPage& volume, int last_screen, AlsoRelease release) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            draw_content_screen(volume, page_no, DrawWith::line_buffer);
        },
        [&] {
            esc_leaves();
            f1_help();
            page_up_down(last_screen);
            tune_keys();
        },
        release);
    leave_routine();
}

// The menu is drawn over its last screen: every item in colour 255 first,
// which covers the previous highlight glyph for glyph, then the selected one.
void draw_messages_menu() {
    draw_through_line_buffer(messages_heading.data(), 10, 120, colour_heading);
    for (int item = 1; item <= 3; ++item) {
        draw_through_line_buffer(menu_items[item - 1], 10, 140 + 20 * (item - 1), colour_text);
    }
    if (menu_cursor >= 1 && menu_cursor <= 3) {
        draw_through_line_buffer(menu_items[menu_cursor - 1], 10, 140 + 20 * (menu_cursor - 1), colour_selected);
    }
}

// Runs the volume of menu item `item`; false for a cursor on no item.
bool open_volume(int item) {
    switch (item) {
        case 1: messages_a_h_page(); return true;
        case 2: messages_i_r_page(); return true;
        case 3: messages_s_z_page(); return true;
        default: return false;
    }
}

}  // namespace

void messages_a_h_page() { messages_volume(content_messages_a_h_page, 72, AlsoRelease::on_entry); }
void messages_i_r_page() { messages_volume(content_messages_i_r_page, 40, AlsoRelease::after_present); }
void messages_s_z_page() { messages_volume(content_messages_s_z_page, 16, AlsoRelease::after_present); }

// After every drawing the one-shot keys are released: the Enter that opened
// the menu, and a key pressed while it was drawn, are not seen by the next poll.
void messages_menu() {
    start_menu();
    run_screens(
        draw_messages_menu,
        [] {
            esc_leaves();
            f1_help();
            menu_up_down(3);
            tune_keys();
            enter_opens(open_volume);
        },
        AlsoRelease::after_present);
    leave_routine();
}
