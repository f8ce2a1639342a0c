// The "Editorial & Stuff" section: its menu with the signatures in a second
// column, and the four pages it opens (editorial, contact data, credits,
// greetings). The pages' words come from content/sections/.
#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

namespace {

constexpr auto menu_heading = mazovia_line(u8"Editorial & Stuff");
constexpr auto item_editorial = mazovia_line(u8"Editorial");
constexpr auto item_contact = mazovia_line(u8"Contact");
constexpr auto item_credits = mazovia_line(u8"Creditz");
constexpr auto item_greetings = mazovia_line(u8"Greetings");
const uint8_t* const menu_items[4] = {item_editorial.data(), item_contact.data(), item_credits.data(),
                                      item_greetings.data()};

constexpr int menu_item_count = 4;
constexpr int second_column_x = 200;

int32_t item_y(int item) { return 140 + 20 * (item - 1); }

// The second column's text of a row: the three editors' signature in row 1,
// the editorial team's in rows 2 to 4.
const uint8_t* second_column(int item) {
    const ContentLine* lines = content_editorial_menu.screens[0].lines;
    return item == 1 ? lines[0].bytes() : lines[1].bytes();
}

// The menu over whatever the back buffer holds: every row in its normal
// colour, which covers the last highlight exactly, then the cursor's row.
void draw_editorial_menu() {
    draw_through_line_buffer(menu_heading.data(), 10, 120, colour_heading);
    for (int item = 1; item <= menu_item_count; ++item)
        draw_through_line_buffer(menu_items[item - 1], 10, item_y(item), colour_text);
    draw_through_line_buffer(second_column(1), second_column_x, item_y(1), colour_text);
    draw_through_line_buffer(second_column(2), second_column_x, item_y(2), colour_text);
    // Rows 3 and 4 show the team's signature that row 2 left in line_buffer.
    draw_line_buffer(second_column_x, item_y(3), colour_text);
    draw_line_buffer(second_column_x, item_y(4), colour_text);
    if (menu_cursor >= 1 && menu_cursor <= menu_item_count) {
        draw_through_line_buffer(menu_items[menu_cursor - 1], 10, item_y(menu_cursor), colour_selected);
        draw_through_line_buffer(second_column(menu_cursor), second_column_x, item_y(menu_cursor), colour_selected);
    }
}

// Which keys a page tests, in its order.
enum class PageKeys {
    arrows,    // Esc, Up, Down, F1, F2, F3
    one_screen // Esc, F1, F2, F3
};

// How a page draws its lines: all through line_buffer, or its last two with
// draw_text (the credits' label and names).
enum class LastTwoLines { line_buffer, draw_text };

void draw_page_screen(const ContentScreen& screen, LastTwoLines last_two) {
    for (int i = 0; i < screen.count; ++i) {
        const ContentLine& l = screen.lines[i];
        if (last_two == LastTwoLines::draw_text && i >= screen.count - 2)
            draw_text(l.bytes(), l.x, l.y, l.colour);
        else
            draw_through_line_buffer(l.bytes(), l.x, l.y, l.colour);
    }
}

// The loop that the section's four pages share: screens 1..screens of
// `page`, each drawn over a fresh copy of the background.
void editorial_section_page(const ContentPage& page, int32_t screens, PageKeys keys, LastTwoLines last_two) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            if (page_no >= 1 && page_no <= page.screen_count) draw_page_screen(page.screens[page_no - 1], last_two);
        },
        [&] {
            esc_leaves();
            if (keys == PageKeys::arrows) page_up_down(screens);
            f1_help();
            tune_keys();
        });
    leave_routine();
}

void editorial_page() {
    editorial_section_page(content_editorial_page, 6, PageKeys::arrows, LastTwoLines::line_buffer);
}

void contact_page() { editorial_section_page(content_contact_page, 2, PageKeys::arrows, LastTwoLines::line_buffer); }

void credits_page() {
    editorial_section_page(content_credits_page, 1, PageKeys::one_screen, LastTwoLines::draw_text);
}

void greetings_page() {
    editorial_section_page(content_greetings_page, 1, PageKeys::one_screen, LastTwoLines::line_buffer);
}

// Runs the page of a menu item; false for a cursor on no item.
bool open_editorial_item(int item) {
    switch (item) {
        case 1: editorial_page(); return true;
        case 2: contact_page(); return true;
        case 3: credits_page(); return true;
        case 4: greetings_page(); return true;
        default: return false;
    }
}

}  // namespace

void editorial_menu() {
    start_menu();
    run_screens(
        draw_editorial_menu,
        [] {
            esc_leaves();
            menu_up_down(menu_item_count);
            f1_help();
            tune_keys();
            enter_opens(open_editorial_item);
        },
        AlsoRelease::on_entry);  // the Enter that opened the section
    leave_routine();
}
