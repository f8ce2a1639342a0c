// The Messages section: a menu of three volumes of readers' messages, each a
// paged text without a title line, 14 or 15 lines a screen from y 100.
#include "content_pages.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"

void messages_a_h_page();
void messages_i_r_page();
void messages_s_z_page();

namespace {

constexpr auto messages_heading = mazovia_line(u8"Messages, find your nick and enjoy! :>");
constexpr auto item_a_h = mazovia_line(u8"Messages A-H");
constexpr auto item_i_r = mazovia_line(u8"Messages I-R");
constexpr auto item_s_z = mazovia_line(u8"Messages S-Z");
const uint8_t* const menu_items[3] = {item_a_h.data(), item_i_r.data(), item_s_z.data()};

// Where a volume releases the one-shot keys besides after every poll with a
// key down: the first volume once when it starts, the other two after every
// screen they present (which also drops a key pressed while it was drawn).
enum class VolumeRelease { on_entry, after_present };

// Draws the volume's screen page_no over a fresh background, every line
// through line_buffer, and presents it.
void draw_volume_screen(const ContentPage& volume) {
    copy_background();
    draw_content_screen(volume, page_no, DrawWith::line_buffer);
    present_back_buffer();
}

// The loop the three volumes share: screens 1..last, Up and Down without
// wrapping, F1 back on screen 1 (page_no is not kept around the help page).
void messages_volume(const ContentPage& volume, int last_screen, VolumeRelease release) {
    copy_background();
    page_no = 1;
    menu_cursor = 1;
    if (release == VolumeRelease::on_entry) release_one_shot_keys();
    while (menu_cursor != cursor_leave) {
        draw_volume_screen(volume);
        redraw_flag = 0;
        if (release == VolumeRelease::after_present) release_one_shot_keys();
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
    present_back_buffer();
}

}  // namespace

void messages_a_h_page() { messages_volume(content_messages_a_h_page, 72, VolumeRelease::on_entry); }
void messages_i_r_page() { messages_volume(content_messages_i_r_page, 40, VolumeRelease::after_present); }
void messages_s_z_page() { messages_volume(content_messages_s_z_page, 16, VolumeRelease::after_present); }

void messages_menu() {
    copy_background();
    menu_cursor = 1;
    while (menu_cursor != cursor_leave) {
        draw_messages_menu();
        redraw_flag = 0;
        // After every drawing: the Enter that opened the menu, and a key
        // pressed while it was drawn, are not seen by the next poll.
        release_one_shot_keys();
        do {
            if (!any_key_down()) continue;
            if (key_down(esc_key)) menu_cursor = cursor_leave;
            if (key_down(f1_key)) enter_help();
            menu_up_down(3);
            if (key_down(f2_key)) switch_tune(0);
            if (key_down(f3_key)) switch_tune(1);
            if (key_down(enter_key)) {
                if (menu_cursor == 1) {
                    messages_a_h_page();
                    redraw_flag = 1;
                    menu_cursor = 1;
                } else if (menu_cursor == 2) {
                    messages_i_r_page();
                    redraw_flag = 1;
                    menu_cursor = 2;
                } else if (menu_cursor == 3) {
                    messages_s_z_page();
                    redraw_flag = 1;
                    menu_cursor = 3;
                }
            }
            release_one_shot_keys();
        } while (menu_cursor != cursor_leave && redraw_flag != 1);
    }
    redraw_flag = 0;
    menu_cursor = 1;
    copy_background();
}
