// The article page that all 86 articles run, and the articles' content.
#pragma once

#include <cstdint>

struct ArticleLine {
    const char* text;  // a TextLine: Mazovia bytes ended by '$'
    int16_t y;
    uint8_t colour;
};

struct ArticleScreen {
    const ArticleLine* lines;
    uint8_t count;
};

// The order in which a page tests its keys.
enum class ArticleKeys : uint8_t {
    standard,            // Esc, F1, Up, Down, F2, F3
    arrows_before_help,  // Esc, Up, Down, F1, F2, F3
    one_screen,          // Esc, F1, F2, F3: the only screen, no Up or Down
};

struct Article {
    const char* title;       // drawn at (10, 120) in colour 140 on every screen
    const char* menu_entry;  // the entry's text in the Articles menu
    const ArticleScreen* screens;
    uint16_t screen_count;   // N, the last screen Down reaches
    ArticleKeys keys;
};

// The content, compiled from content/articles/ at build time.
extern const Article scena_articles[67];
extern const Article varia_articles[19];

// Shows an article screen by screen until Esc.
void article_page(const Article& article);

void articles_menu();
