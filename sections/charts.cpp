// The "Charts" section: the Charts menu, the Polish and World category menus,
// the twenty chart tables (one template over their data) and the voters list.
// The entries, vote figures and voters come from content/sections/.
#include <cstring>

#include "content_pages.h"
#include "engine/key_loop.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

namespace {

// --- the three menus ---------------------------------------------------------

// A menu of the section: heading, items 1..count, and the routine of each
// item (false for a cursor on no item).
struct ChartsMenu {
    const uint8_t* heading;
    const uint8_t* const* items;
    int count;
    bool (*open_item)(int item);
};

// The loop the three menus share. They draw over their last screen (the
// background is copied at entry and exit only: every routine they open, and
// the help page, leave a clean copy behind), and release the one-shot keys
// after every drawing, so the Enter that opened a menu does not open its item 1.
void charts_menu_loop(const ChartsMenu& menu) {
    start_menu();
    run_screens(
        [&] {
            draw_through_line_buffer(menu.heading, 10, 120, colour_heading);
            for (int k = 1; k <= menu.count; ++k)
                draw_through_line_buffer(menu.items[k - 1], 10, 140 + 20 * (k - 1), colour_text);
            if (menu_cursor >= 1 && menu_cursor <= menu.count)
                draw_through_line_buffer(menu.items[menu_cursor - 1], 10, 140 + 20 * (menu_cursor - 1),
                                         colour_selected);
        },
        [&] {
            esc_leaves();
            f1_help();
            menu_up_down(menu.count);
            tune_keys();
            enter_opens(menu.open_item);
        },
        AlsoRelease::after_present);
    leave_routine();
}

// --- the chart table page ------------------------------------------------------

// One chart: its title and the length of the hyphen run under it. Its rows
// (entry at x 10, vote figure in the vote column, one row every 20 pixels from
// y 160) are the page's content, drawn in stored order.
struct ChartTable {
    const uint8_t* title;
    int separator_length;
    const ContentPage& rows;
};

constexpr char hyphens[] = "------------------------------------------";  // the longest separator, 42

void draw_chart(const ChartTable& chart) {
    draw_through_line_buffer(chart.title, 10, 120, colour_heading);
    uint8_t separator[sizeof hyphens];
    std::memcpy(separator, hyphens, size_t(chart.separator_length));
    separator[chart.separator_length] = '$';
    draw_through_line_buffer(separator, 10, 140, colour_text);
    // Each row: its entry, then its vote figure.
    draw_content_screen(chart.rows, 1, DrawWith::line_buffer);
}

// One screen; only Esc, F1, F2 and F3 act.
void chart_table_page(const ChartTable& chart) {
    start_page();
    run_screens(
        [&] {
            copy_background();
            draw_chart(chart);
        },
        [] {
            esc_leaves();
            f1_help();
            tune_keys();
        });
    leave_routine();
}

constexpr auto title_pl_group = mazovia_line(u8"Poland - Best Group");
constexpr auto title_pl_demo = mazovia_line(u8"Poland - Best Demo");
constexpr auto title_pl_intro = mazovia_line(u8"Poland - Best Intro");
constexpr auto title_pl_coder = mazovia_line(u8"Poland - Best Coder");
constexpr auto title_pl_musician = mazovia_line(u8"Poland - Best Musician");
constexpr auto title_pl_graphician = mazovia_line(u8"Poland - Best Graphician");
constexpr auto title_pl_raytracer = mazovia_line(u8"Poland - Best Raytracer");
constexpr auto title_pl_swapper = mazovia_line(u8"Poland - Best Fast and Hot Swapper");
constexpr auto title_pl_friendswapper = mazovia_line(u8"Poland - Best Friendswapper");
constexpr auto title_pl_ascii = mazovia_line(u8"Poland - Best Ascii and Ansi Maker");
constexpr auto title_pl_diskmag = mazovia_line(u8"Poland - Diskmag");
constexpr auto title_pl_writer = mazovia_line(u8"Poland - Best Article Writer");
constexpr auto title_pl_party = mazovia_line(u8"Poland - Best Party");
constexpr auto title_w_group = mazovia_line(u8"World - Best Group");
constexpr auto title_w_demo = mazovia_line(u8"World - Best Demo");
constexpr auto title_w_intro = mazovia_line(u8"World - Best Intro");
constexpr auto title_w_coder = mazovia_line(u8"World - Best Coder");
constexpr auto title_w_musician = mazovia_line(u8"World - Best Musician");
constexpr auto title_w_graphician = mazovia_line(u8"World - Best Graphician");
constexpr auto title_w_diskmag = mazovia_line(u8"World - Diskmag");

void polish_chart_01() { chart_table_page({title_pl_group.data(), 28, content_polish_chart_01}); }
void polish_chart_02() { chart_table_page({title_pl_demo.data(), 42, content_polish_chart_02}); }
void polish_chart_03() { chart_table_page({title_pl_intro.data(), 39, content_polish_chart_03}); }
void polish_chart_04() { chart_table_page({title_pl_coder.data(), 34, content_polish_chart_04}); }
void polish_chart_05() { chart_table_page({title_pl_musician.data(), 33, content_polish_chart_05}); }
void polish_chart_06() { chart_table_page({title_pl_graphician.data(), 33, content_polish_chart_06}); }
void polish_chart_07() { chart_table_page({title_pl_raytracer.data(), 33, content_polish_chart_07}); }
void polish_chart_08() { chart_table_page({title_pl_swapper.data(), 33, content_polish_chart_08}); }
void polish_chart_09() { chart_table_page({title_pl_friendswapper.data(), 33, content_polish_chart_09}); }
void polish_chart_10() { chart_table_page({title_pl_ascii.data(), 33, content_polish_chart_10}); }
void polish_chart_11() { chart_table_page({title_pl_diskmag.data(), 33, content_polish_chart_11}); }
void polish_chart_12() { chart_table_page({title_pl_writer.data(), 33, content_polish_chart_12}); }
void polish_chart_13() { chart_table_page({title_pl_party.data(), 33, content_polish_chart_13}); }
void world_chart_01() { chart_table_page({title_w_group.data(), 28, content_world_chart_01}); }
void world_chart_02() { chart_table_page({title_w_demo.data(), 42, content_world_chart_02}); }
void world_chart_03() { chart_table_page({title_w_intro.data(), 39, content_world_chart_03}); }
void world_chart_04() { chart_table_page({title_w_coder.data(), 34, content_world_chart_04}); }
void world_chart_05() { chart_table_page({title_w_musician.data(), 33, content_world_chart_05}); }
void world_chart_06() { chart_table_page({title_w_graphician.data(), 33, content_world_chart_06}); }
void world_chart_07() { chart_table_page({title_w_diskmag.data(), 33, content_world_chart_07}); }

// --- the voters list -----------------------------------------------------------

constexpr auto voters_heading = mazovia_line(u8"Voters list <106> :");
constexpr int32_t voters_screens = 2;

// Screen 1: the heading at y 120 and lines 1..12; screen 2: lines 13..25 from
// y 120. Nothing is drawn at y 380.
void voters_list_page() {
    start_page();
    run_screens(
        [] {
            copy_background();
            if (page_no == 1) draw_through_line_buffer(voters_heading.data(), 10, 120, colour_heading);
            draw_content_screen(content_voters_list_page, page_no, DrawWith::line_buffer);
        },
        [] {
            esc_leaves();
            f1_help();
            page_up_down(voters_screens);
            tune_keys();
        });
    leave_routine();
}

// --- the menus' items ------------------------------------------------------------

constexpr auto item_best_group = mazovia_line(u8"Best Group");
constexpr auto item_best_demo = mazovia_line(u8"Best Demo");
constexpr auto item_best_intro = mazovia_line(u8"Best Intro");
constexpr auto item_best_coder = mazovia_line(u8"Best Coder");
constexpr auto item_best_musician = mazovia_line(u8"Best Musician");
constexpr auto item_best_graphician = mazovia_line(u8"Best Graphician");
constexpr auto item_best_raytracer = mazovia_line(u8"Best Raytracer");
constexpr auto item_best_swapper = mazovia_line(u8"Best Fast'n Hot Swapper");
constexpr auto item_best_friendswapper = mazovia_line(u8"Best Friendswapper");
constexpr auto item_best_ascii = mazovia_line(u8"Best Ascii'n Ansi Maker");
constexpr auto item_best_diskmag = mazovia_line(u8"Best Diskmag");
constexpr auto item_best_writer = mazovia_line(u8"Best Article Writer");
constexpr auto item_best_party = mazovia_line(u8"Best Party");

constexpr auto polish_heading = mazovia_line(u8"Polish charts");
const uint8_t* const polish_items[13] = {
    item_best_group.data(),     item_best_demo.data(),          item_best_intro.data(),
    item_best_coder.data(),     item_best_musician.data(),      item_best_graphician.data(),
    item_best_raytracer.data(), item_best_swapper.data(),       item_best_friendswapper.data(),
    item_best_ascii.data(),     item_best_diskmag.data(),       item_best_writer.data(),
    item_best_party.data()};

bool open_polish_chart(int item) {
    switch (item) {
        case 1: polish_chart_01(); return true;
        case 2: polish_chart_02(); return true;
        case 3: polish_chart_03(); return true;
        case 4: polish_chart_04(); return true;
        case 5: polish_chart_05(); return true;
        case 6: polish_chart_06(); return true;
        case 7: polish_chart_07(); return true;
        case 8: polish_chart_08(); return true;
        case 9: polish_chart_09(); return true;
        case 10: polish_chart_10(); return true;
        case 11: polish_chart_11(); return true;
        case 12: polish_chart_12(); return true;
        case 13: polish_chart_13(); return true;
        default: return false;
    }
}

constexpr auto world_heading = mazovia_line(u8"World charts");
const uint8_t* const world_items[7] = {item_best_group.data(),    item_best_demo.data(),
                                       item_best_intro.data(),    item_best_coder.data(),
                                       item_best_musician.data(), item_best_graphician.data(),
                                       item_best_diskmag.data()};

bool open_world_chart(int item) {
    switch (item) {
        case 1: world_chart_01(); return true;
        case 2: world_chart_02(); return true;
        case 3: world_chart_03(); return true;
        case 4: world_chart_04(); return true;
        case 5: world_chart_05(); return true;
        case 6: world_chart_06(); return true;
        case 7: world_chart_07(); return true;
        default: return false;
    }
}

void polish_charts_menu() { charts_menu_loop({polish_heading.data(), polish_items, 13, open_polish_chart}); }

void world_charts_menu() { charts_menu_loop({world_heading.data(), world_items, 7, open_world_chart}); }

constexpr auto charts_heading = mazovia_line(u8"Charts");
constexpr auto item_polish = mazovia_line(u8"Polish charts");
constexpr auto item_world = mazovia_line(u8"World charts");
constexpr auto item_voters = mazovia_line(u8"Voters List");
const uint8_t* const charts_items[3] = {item_polish.data(), item_world.data(), item_voters.data()};

bool open_charts_item(int item) {
    switch (item) {
        case 1: polish_charts_menu(); return true;
        case 2: world_charts_menu(); return true;
        case 3: voters_list_page(); return true;
        default: return false;
    }
}

}  // namespace

void charts_menu() { charts_menu_loop({charts_heading.data(), charts_items, 3, open_charts_item}); }
