// The shared state of every menu and page, and the routines they share.
#pragma once

#include <cstdint>

inline constexpr uint8_t colour_heading = 140;
inline constexpr uint8_t colour_text = 255;
inline constexpr uint8_t colour_selected = 146;
inline constexpr uint8_t colour_note = 1;

inline constexpr int32_t cursor_leave = 255;  // menu_cursor: leave the running menu or page

extern int32_t menu_cursor;
extern int32_t page_no;
extern int32_t redraw_flag;
extern int32_t saved_selected_row;
extern int32_t saved_page_no;

// F1 in every menu and page: the help page, with menu_cursor kept around it.
void enter_help();
// The same, also keeping page_no (the Polish Groups menu and pages).
void enter_help_keep_page();

// Up and Down in a page of screens 1..last: page_no steps without wrapping,
// and a step sets redraw_flag.
void page_up_down(int32_t last_screen);
// Up and Down in a menu of items 1..count: menu_cursor moves only while it
// is on an item, so a poll with Esc down always leaves.
void menu_up_down(int32_t count);

void main_menu();
void help_page();

// Draws the main menu's heading and seven items in their normal colours.
void draw_main_menu_items();

// The sections the main menu opens (sections/ and articles/).
void editorial_menu();
void charts_menu();
void news_page();
void messages_menu();
void articles_menu();
void groups_menu();
void results_menu();
