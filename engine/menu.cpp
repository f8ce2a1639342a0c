// The main menu and the help page, and the F1 sequence every menu and page uses.
#include <cstring>

#include "engine/issue_data.h"
#include "engine/key_loop.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"

int32_t menu_cursor = 0;
int32_t page_no = 0;
int32_t redraw_flag = 0;
int32_t saved_selected_row = 0;
int32_t saved_page_no = 0;

namespace {

constexpr auto main_heading = mazovia_line(u8"Todays breakfast?!");
constexpr auto item_editorial = mazovia_line(u8"Editorial & Stuff");
constexpr auto item_charts = mazovia_line(u8"Charts");
constexpr auto item_news = mazovia_line(u8"News");
constexpr auto item_messages = mazovia_line(u8"Messages");
constexpr auto item_articles = mazovia_line(u8"Articles");
constexpr auto item_groups = mazovia_line(u8"Polish Groups");
constexpr auto item_results = mazovia_line(u8"Results");
const uint8_t* const main_items[7] = {item_editorial.data(), item_charts.data(), item_news.data(),
                                      item_messages.data(),  item_articles.data(), item_groups.data(),
                                      item_results.data()};

constexpr auto help_heading = mazovia_line(u8"Help, dla zagubionych :> ");
constexpr auto help_f1 = mazovia_line(u8"F1 - już chyba wiesz");
constexpr auto help_f2 = mazovia_line(u8"F2 - zmiana muzyki na | ");
constexpr auto help_f3 = mazovia_line(u8"F3 - zmiana muzyki na | ");
constexpr auto help_by = mazovia_line(u8" | by ");
constexpr auto help_pages = mazovia_line(u8"W menu dla artów strony przerzucać PGUP i PGDOWN a arty");
constexpr auto help_arrows = mazovia_line(u8"zmieniać UP & DOWN :> ");
constexpr auto help_univbe = mazovia_line(u8"Jeżeli coś się kopie na ekranie to wyjdź i uruchom UNIVBE.");
constexpr auto help_numlock = mazovia_line(u8"Jeżeli zacina się klawiatura to uruchom maga z NUMLOCK: OFF");
constexpr auto help_detect = mazovia_line(u8"AUTODETECT - naciśnij ESC gdy pojawi się setup od midasa");

// "F2 - zmiana muzyki na | <title> | by <musician>" as a TextLine.
void tune_line(uint8_t* out, size_t size, const uint8_t* prefix, int tune) {
    size_t n = 0;
    auto add_line = [&](const uint8_t* line) {
        for (; *line != '$' && n + 1 < size; ++line) out[n++] = *line;
    };
    auto add_ascii = [&](const char* s) {
        for (; *s && n + 1 < size; ++s) out[n++] = *s == '$' ? ' ' : static_cast<uint8_t>(*s);
    };
    add_line(prefix);
    add_ascii(tune_titles[tune]);
    add_line(help_by.data());
    add_ascii(tune_musicians[tune]);
    out[n] = '$';
}

// Runs the routine of main menu item `item`; false for a cursor on no item.
bool open_main_item(int item) {
    switch (item) {
        case 1: editorial_menu(); return true;
        case 2: charts_menu(); return true;
        case 3: news_page(); return true;
        case 4: messages_menu(); return true;
        case 5: articles_menu(); return true;
        case 6: groups_menu(); return true;
        case 7: results_menu(); return true;
        default: return false;
    }
}

void draw_help_page() {
    copy_background();
    draw_text(help_heading.data(), 10, 120, colour_heading);
    draw_text(help_f1.data(), 10, 160, colour_text);
    uint8_t line[200];
    tune_line(line, sizeof line, help_f2.data(), 0);
    draw_text(line, 10, 180, colour_text);
    tune_line(line, sizeof line, help_f3.data(), 1);
    draw_text(line, 10, 200, colour_text);
    draw_text(help_pages.data(), 10, 240, colour_text);
    draw_text(help_arrows.data(), 10, 260, colour_text);
    draw_text(help_univbe.data(), 10, 300, colour_text);
    draw_text(help_numlock.data(), 10, 320, colour_text);
    draw_text(help_detect.data(), 10, 340, colour_text);
}

}  // namespace

void enter_help() {
    saved_selected_row = menu_cursor;
    help_page();
    menu_cursor = saved_selected_row;
}

void enter_help_keep_page() {
    saved_page_no = page_no;
    saved_selected_row = menu_cursor;
    help_page();
    page_no = saved_page_no;
    menu_cursor = saved_selected_row;
}

void page_up_down(int32_t last_screen) {
    if (key_down(up_key) && page_no != 1) {
        --page_no;
        redraw_flag = 1;
    }
    if (key_down(down_key) && page_no != last_screen) {
        ++page_no;
        redraw_flag = 1;
    }
}

void menu_up_down(int32_t count) {
    if (key_down(up_key) && menu_cursor >= 2 && menu_cursor <= count) {
        redraw_flag = 1;
        --menu_cursor;
    }
    if (key_down(down_key) && menu_cursor >= 1 && menu_cursor <= count - 1) {
        redraw_flag = 1;
        ++menu_cursor;
    }
}

void draw_main_menu_items() {
    draw_through_line_buffer(main_heading.data(), 10, 120, colour_heading);
    for (int item = 1; item <= 7; ++item)
        draw_through_line_buffer(main_items[item - 1], 10, 140 + 20 * (item - 1), colour_text);
}

// Entered from the intro, over the menu it left in the back buffer: no
// background copy and no release before the first poll. It ends the magazine
// on Esc, leaving menu_cursor at cursor_leave.
void main_menu() {
    menu_cursor = 1;
    run_screens(
        [] {
            draw_main_menu_items();
            draw_through_line_buffer(main_items[menu_cursor - 1], 10, 140 + 20 * (menu_cursor - 1),
                                     colour_selected);
        },
        [] {
            esc_leaves();
            menu_up_down(7);
            f1_help();
            tune_keys();
            enter_opens(open_main_item);
        });
}

// Only Esc, F2 and F3 act. It leaves menu_cursor at cursor_leave and
// redraw_flag at 1, so the caller's poll ends and its screen is drawn again.
void help_page() {
    start_page();
    run_screens(
        draw_help_page,
        [] {
            esc_leaves();
            tune_keys();
        },
        AlsoRelease::on_entry);
    redraw_flag = 1;
    copy_background();
}
