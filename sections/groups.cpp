// The Polish Groups section: a menu of 38 group names in three columns, its
// cursor in page_no, and behind each name one group page: the group's name on
// screen 1, its members, notes and contact block, 14 rows a screen from y 120.
#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

void group_page_1();
void group_page_2();
void group_page_3();
void group_page_4();
void group_page_5();
void group_page_6();
void group_page_7();
void group_page_8();
void group_page_9();
void group_page_10();
void group_page_11();
void group_page_12();
void group_page_13();
void group_page_14();
void group_page_15();
void group_page_16();
void group_page_17();
void group_page_18();
void group_page_19();
void group_page_20();
void group_page_21();
void group_page_22();
void group_page_23();
void group_page_24();
void group_page_25();
void group_page_26();
void group_page_27();
void group_page_28();
void group_page_29();
void group_page_30();
void group_page_31();
void group_page_32();
void group_page_33();
void group_page_34();
void group_page_35();
void group_page_36();
void group_page_37();
void group_page_38();

namespace {

// The program's own headings of a group page, in their two forms: pages of
// items 1 to 6 and 16 write them flush, the others one blank further right.
constexpr auto members_plain = mazovia_line(u8"Members:");
constexpr auto members_indented = mazovia_line(u8" Members:");
constexpr auto contact_plain = mazovia_line(u8"Kontakt:");
constexpr auto contact_indented = mazovia_line(u8" Kontakt:");

enum class Headings : uint8_t { plain, indented };

// Where a page draws its "Kontakt:" heading; screen 0: the page has none.
struct ContactHeading {
    uint8_t screen;
    int16_t y;
    uint8_t colour;
};
constexpr ContactHeading no_contact_heading = {0, 0, 0};

struct GroupPage {
    const ContentPage& text;  // every line of the page but the two headings
    int screens;              // N, the last screen Down reaches
    Headings headings;
    ContactHeading contact;
};

struct PlacedLine {
    const uint8_t* text;
    int y;
    uint8_t colour;
};

// Draws the screen page_no from the top row down: the page's lines with the
// headings that stand on this screen in their rows (all at x 10).
void draw_group_screen(const GroupPage& page) {
    const bool plain = page.headings == Headings::plain;
    PlacedLine headings[2];
    int count = 0;
    if (page_no == 1) headings[count++] = {plain ? members_plain.data() : members_indented.data(), 140, colour_note};
    if (page.contact.screen != 0 && page.contact.screen == page_no)
        headings[count++] = {plain ? contact_plain.data() : contact_indented.data(), page.contact.y,
                             page.contact.colour};
    int next = 0;
    if (page_no >= 1 && page_no <= page.text.screen_count) {
        const ContentScreen& screen = page.text.screens[page_no - 1];
        for (int i = 0; i < screen.count; ++i) {
            const ContentLine& line = screen.lines[i];
            for (; next < count && headings[next].y < line.y; ++next)
                draw_text(headings[next].text, 10, headings[next].y, headings[next].colour);
            draw_text(line.bytes(), line.x, line.y, line.colour);
        }
    }
    for (; next < count; ++next) draw_text(headings[next].text, 10, headings[next].y, headings[next].colour);
}

// The page that all 38 groups follow. It does not release the one-shot keys
// on entry: the Enter that opened it is still down at the first poll, which
// releases it without effect, since the page does not test Enter. F1 keeps
// page_no, so the page comes back on the screen it showed.
void group_page(const GroupPage& page) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            draw_group_screen(page);
        },
        [&] {
            esc_leaves();
            f1_help_keep_page();
            // A one-screen page tests only Esc, F1, F2 and F3.
            if (page.screens > 1) page_up_down(page.screens);
            tune_keys();
        });
    leave_routine();
}

// Runs the group page of menu item k; false for a cursor on no item.
bool open_group_page(int k) {
    switch (k) {
        case 1: group_page_1(); return true;
        case 2: group_page_2(); return true;
        case 3: group_page_3(); return true;
        case 4: group_page_4(); return true;
        case 5: group_page_5(); return true;
        case 6: group_page_6(); return true;
        case 7: group_page_7(); return true;
        case 8: group_page_8(); return true;
        case 9: group_page_9(); return true;
        case 10: group_page_10(); return true;
        case 11: group_page_11(); return true;
        case 12: group_page_12(); return true;
        case 13: group_page_13(); return true;
        case 14: group_page_14(); return true;
        case 15: group_page_15(); return true;
        case 16: group_page_16(); return true;
        case 17: group_page_17(); return true;
        case 18: group_page_18(); return true;
        case 19: group_page_19(); return true;
        case 20: group_page_20(); return true;
        case 21: group_page_21(); return true;
        case 22: group_page_22(); return true;
        case 23: group_page_23(); return true;
        case 24: group_page_24(); return true;
        case 25: group_page_25(); return true;
        case 26: group_page_26(); return true;
        case 27: group_page_27(); return true;
        case 28: group_page_28(); return true;
        case 29: group_page_29(); return true;
        case 30: group_page_30(); return true;
        case 31: group_page_31(); return true;
        case 32: group_page_32(); return true;
        case 33: group_page_33(); return true;
        case 34: group_page_34(); return true;
        case 35: group_page_35(); return true;
        case 36: group_page_36(); return true;
        case 37: group_page_37(); return true;
        case 38: group_page_38(); return true;
        default: return false;
    }
}

// Item k of the menu stands in column (k - 1) div 14, row (k - 1) mod 14, at
// the place its line of the menu's text gives.
void draw_groups_menu() {
    const ContentScreen& items = content_groups_menu.screens[0];
    for (int i = 0; i < items.count; ++i)
        draw_text(items.lines[i].bytes(), items.lines[i].x, items.lines[i].y, items.lines[i].colour);
    if (page_no >= 1 && page_no <= items.count) {
        const ContentLine& selected = items.lines[page_no - 1];
        draw_text(selected.bytes(), selected.x, selected.y, colour_selected);
    }
}

}  // namespace

void group_page_1() { group_page({content_group_page_1, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_2() { group_page({content_group_page_2, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_3() { group_page({content_group_page_3, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_4() { group_page({content_group_page_4, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_5() { group_page({content_group_page_5, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_6() { group_page({content_group_page_6, 1, Headings::plain, {1, 280, colour_note}}); }
void group_page_7() { group_page({content_group_page_7, 3, Headings::indented, {2, 140, colour_note}}); }
void group_page_8() { group_page({content_group_page_8, 2, Headings::indented, {1, 300, colour_note}}); }
void group_page_9() { group_page({content_group_page_9, 1, Headings::indented, {1, 300, colour_note}}); }
void group_page_10() { group_page({content_group_page_10, 1, Headings::indented, {1, 300, colour_note}}); }
void group_page_11() { group_page({content_group_page_11, 2, Headings::indented, {2, 120, colour_note}}); }
void group_page_12() { group_page({content_group_page_12, 2, Headings::indented, {2, 120, colour_note}}); }
void group_page_13() { group_page({content_group_page_13, 2, Headings::indented, {1, 300, colour_note}}); }
void group_page_14() { group_page({content_group_page_14, 2, Headings::indented, {2, 140, colour_text}}); }
void group_page_15() { group_page({content_group_page_15, 2, Headings::indented, {1, 280, colour_text}}); }
void group_page_16() { group_page({content_group_page_16, 1, Headings::plain, {1, 300, colour_note}}); }
void group_page_17() { group_page({content_group_page_17, 2, Headings::indented, {1, 320, colour_text}}); }
void group_page_18() { group_page({content_group_page_18, 2, Headings::indented, {1, 340, colour_text}}); }
void group_page_19() { group_page({content_group_page_19, 2, Headings::indented, {1, 280, colour_note}}); }
void group_page_20() { group_page({content_group_page_20, 1, Headings::indented, {1, 280, colour_note}}); }
void group_page_21() { group_page({content_group_page_21, 1, Headings::indented, {1, 240, colour_note}}); }
void group_page_22() { group_page({content_group_page_22, 1, Headings::indented, {1, 260, colour_text}}); }
void group_page_23() { group_page({content_group_page_23, 1, Headings::indented, {1, 260, colour_text}}); }
void group_page_24() { group_page({content_group_page_24, 1, Headings::indented, {1, 300, colour_note}}); }
void group_page_25() { group_page({content_group_page_25, 1, Headings::indented, {1, 260, colour_note}}); }
void group_page_26() { group_page({content_group_page_26, 1, Headings::indented, {1, 260, colour_note}}); }
void group_page_27() { group_page({content_group_page_27, 2, Headings::indented, {1, 240, colour_note}}); }
void group_page_28() { group_page({content_group_page_28, 2, Headings::indented, {1, 300, colour_note}}); }
void group_page_29() { group_page({content_group_page_29, 1, Headings::indented, {1, 320, colour_note}}); }
void group_page_30() { group_page({content_group_page_30, 1, Headings::indented, {1, 260, colour_note}}); }
void group_page_31() { group_page({content_group_page_31, 3, Headings::indented, {1, 360, colour_text}}); }
void group_page_32() { group_page({content_group_page_32, 1, Headings::indented, {1, 220, colour_text}}); }
void group_page_33() { group_page({content_group_page_33, 5, Headings::indented, {2, 300, colour_note}}); }
void group_page_34() { group_page({content_group_page_34, 1, Headings::indented, {1, 280, colour_text}}); }
void group_page_35() { group_page({content_group_page_35, 1, Headings::indented, {1, 260, colour_note}}); }
void group_page_36() { group_page({content_group_page_36, 1, Headings::indented, no_contact_heading}); }
void group_page_37() { group_page({content_group_page_37, 2, Headings::indented, {2, 220, colour_note}}); }
void group_page_38() { group_page({content_group_page_38, 1, Headings::indented, {1, 260, colour_note}}); }

// The menu's cursor is page_no (1 to 38); menu_cursor only says when to leave.
// Up and Down step through the items in number order across the columns,
// Left and Right move by 14 within a row.
void groups_menu() {
    start_page();
    run_screens(
        [] {
            copy_background();
            draw_groups_menu();
        },
        [] {
            esc_leaves();
            f1_help_keep_page();
            page_up_down(38);
            if (key_down(left_key) && page_no > 14) {
                page_no -= 14;
                redraw_flag = 1;
            }
            if (key_down(right_key) && page_no < 25) {
                page_no += 14;
                redraw_flag = 1;
            }
            tune_keys();
            if (key_down(enter_key)) {
                const int item = page_no;
                if (open_group_page(item)) {
                    redraw_flag = 1;
                    menu_cursor = item;
                    page_no = item;
                }
            }
        },
        AlsoRelease::after_present);
    leave_routine();
}
