// The Articles menu: 86 entries on 8 menu pages, "SCENA" on pages 1 to 6 and
// "VARIA" on pages 7 and 8. page_no holds the menu page, menu_cursor the row.
#include "articles/article_page.h"
#include "articles/articles.h"
#include "engine/key_loop.h"
#include "engine/keyboard.h"
#include "engine/mazovia.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"

namespace {

constexpr auto heading_scena = mazovia_line(u8"SCENA");
constexpr auto heading_varia = mazovia_line(u8"VARIA");
constexpr auto varia_hint = mazovia_line(u8"press pgdown for VARIA menu");

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// The article on menu page p, row r, or nullptr where the page has no entry.
const Article* entry_at(int p, int r) {
    if (r < 1 || r > 13) return nullptr;
    if (p >= 1 && p <= 6) {
        const int n = 13 * (p - 1) + r;
        return n <= 67 ? &scena_articles[n - 1] : nullptr;
    }
    if (p == 7 || p == 8) {
        const int n = 13 * (p - 7) + r;
        return n <= 19 ? &varia_articles[n - 1] : nullptr;
    }
    return nullptr;
}

void open_scena(int n) {
    switch (n) {
        case 1: scena_article_01(); break;
        case 2: scena_article_02(); break;
        case 3: scena_article_03(); break;
        case 4: scena_article_04(); break;
        case 5: scena_article_05(); break;
        case 6: scena_article_06(); break;
        case 7: scena_article_07(); break;
        case 8: scena_article_08(); break;
        case 9: scena_article_09(); break;
        case 10: scena_article_10(); break;
        case 11: scena_article_11(); break;
        case 12: scena_article_12(); break;
        case 13: scena_article_13(); break;
        case 14: scena_article_14(); break;
        case 15: scena_article_15(); break;
        case 16: scena_article_16(); break;
        case 17: scena_article_17(); break;
        case 18: scena_article_18(); break;
        case 19: scena_article_19(); break;
        case 20: scena_article_20(); break;
        case 21: scena_article_21(); break;
        case 22: scena_article_22(); break;
        case 23: scena_article_23(); break;
        case 24: scena_article_24(); break;
        case 25: scena_article_25(); break;
        case 26: scena_article_26(); break;
        case 27: scena_article_27(); break;
        case 28: scena_article_28(); break;
        case 29: scena_article_29(); break;
        case 30: scena_article_30(); break;
        case 31: scena_article_31(); break;
        case 32: scena_article_32(); break;
        case 33: scena_article_33(); break;
        case 34: scena_article_34(); break;
        case 35: scena_article_35(); break;
        case 36: scena_article_36(); break;
        case 37: scena_article_37(); break;
        case 38: scena_article_38(); break;
        case 39: scena_article_39(); break;
        case 40: scena_article_40(); break;
        case 41: scena_article_41(); break;
        case 42: scena_article_42(); break;
        case 43: scena_article_43(); break;
        case 44: scena_article_44(); break;
        case 45: scena_article_45(); break;
        case 46: scena_article_46(); break;
        case 47: scena_article_47(); break;
        case 48: scena_article_48(); break;
        case 49: scena_article_49(); break;
        case 50: scena_article_50(); break;
        case 51: scena_article_51(); break;
        case 52: scena_article_52(); break;
        case 53: scena_article_53(); break;
        case 54: scena_article_54(); break;
        case 55: scena_article_55(); break;
        case 56: scena_article_56(); break;
        case 57: scena_article_57(); break;
        case 58: scena_article_58(); break;
        case 59: scena_article_59(); break;
        case 60: scena_article_60(); break;
        case 61: scena_article_61(); break;
        case 62: scena_article_62(); break;
        case 63: scena_article_63(); break;
        case 64: scena_article_64(); break;
        case 65: scena_article_65(); break;
        case 66: scena_article_66(); break;
        case 67: scena_article_67(); break;
        default: break;
    }
}

void open_varia(int n) {
    switch (n) {
        case 1: varia_article_01(); break;
        case 2: varia_article_02(); break;
        case 3: varia_article_03(); break;
        case 4: varia_article_04(); break;
        case 5: varia_article_05(); break;
        case 6: varia_article_06(); break;
        case 7: varia_article_07(); break;
        case 8: varia_article_08(); break;
        case 9: varia_article_09(); break;
        case 10: varia_article_10(); break;
        case 11: varia_article_11(); break;
        case 12: varia_article_12(); break;
        case 13: varia_article_13(); break;
        case 14: varia_article_14(); break;
        case 15: varia_article_15(); break;
        case 16: varia_article_16(); break;
        case 17: varia_article_17(); break;
        case 18: varia_article_18(); break;
        case 19: varia_article_19(); break;
        default: break;
    }
}

// Runs the article of menu page p, row r; false where there is none.
bool open_entry(int p, int r) {
    if (!entry_at(p, r)) return false;
    if (p <= 6)
        open_scena(13 * (p - 1) + r);
    else
        open_varia(13 * (p - 7) + r);
    return true;
}

void draw_menu_page() {
    draw_text(page_no <= 6 ? heading_scena.data() : heading_varia.data(), 10, 120, colour_heading);
    for (int r = 1; r <= 13; ++r)
        if (const Article* a = entry_at(page_no, r)) draw_text(bytes(a->menu_entry), 10, 120 + 20 * r, colour_text);
    // Menu page 6: row 3 stays empty, row 4 holds the hint.
    if (page_no == 6) draw_text(varia_hint.data(), 10, 200, colour_note);
    if (const Article* a = entry_at(page_no, menu_cursor))
        draw_text(bytes(a->menu_entry), 10, 120 + 20 * menu_cursor, colour_selected);
}

}  // namespace

void articles_menu() {
    start_page();
    run_screens(
        [] {
            copy_background();
            draw_menu_page();
        },
        [] {
            esc_leaves();
            f1_help();
            if (key_down(up_key) && menu_cursor != 1) {
                --menu_cursor;
                redraw_flag = 1;
            }
            if (key_down(down_key) && menu_cursor != 13) {
                ++menu_cursor;
                redraw_flag = 1;
            }
            if (key_down(pgdn_key) && page_no != 8) {
                ++page_no;
                redraw_flag = 1;
                menu_cursor = 1;
            }
            if (key_down(pgup_key) && page_no != 1) {
                --page_no;
                redraw_flag = 1;
                menu_cursor = 1;
            }
            if (page_no == 6 && menu_cursor == 3) menu_cursor = 2;
            if (page_no == 8 && menu_cursor == 7) menu_cursor = 6;
            tune_keys();
            if (key_down(enter_key)) {
                const int p = page_no, r = menu_cursor;
                if (open_entry(p, r)) {
                    redraw_flag = 1;
                    menu_cursor = r;
                    page_no = p;
                }
            }
        },
        AlsoRelease::on_entry);
    leave_routine();
}
