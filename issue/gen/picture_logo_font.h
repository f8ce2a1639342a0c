// The alphabet of the QUORBIN logo, shared by the cover, the panel and the
// text-mode exit picture so that the name looks the same everywhere.
//
// A glyph is 9 rows of cells. '#' is a full cell, '.' an empty one, and the
// four letters b, d, p, q are cells cut along a diagonal, filled where the
// letter's bowl is: b the lower right half, d the lower left, p the upper
// right, q the upper left. They chamfer the corners. (Where a cell cannot be
// cut, as in text mode, the cut cells count as empty.)
#pragma once

#include <string_view>

namespace logo_font {

inline constexpr int glyph_rows = 9;

struct LogoGlyph {
    char ch;
    const char* rows[glyph_rows];
    int advance = 0;  // cells to the next letter's spacing when less than the width (Q's tail reaches under it)
};

inline constexpr LogoGlyph logo_glyphs[] = {
    {'Q',
     {"b#####d..", "#######..", "##q.p##..", "##...##..", "##...##..", "##..d##..", "##d.###..", "#######d.",
      "p#######d"},
     8},
    {'U', {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##d.b##", "#######", "p#####q"}},
    {'O', {"b#####d", "#######", "##q.p##", "##...##", "##...##", "##...##", "##d.b##", "#######", "p#####q"}},
    {'R', {"######d", "#######", "##..p##", "##..b##", "######q", "######d", "##...##", "##...##", "##...##"}},
    {'B', {"######d", "#######", "##..p##", "##..b#q", "######d", "##...##", "##..b##", "#######", "######q"}},
    {'I', {"##", "##", "##", "##", "##", "##", "##", "##", "##"}},
    {'N', {"##d..##", "###d.##", "####d##", "#######", "##p####", "##.p###", "##..p##", "##...##", "##...##"}},
    {'4', {"...b##.", "..b###.", ".b#q##.", "b#q.##.", "##..##.", "#######", "#######", "....##.", "....##."}},
};

constexpr const LogoGlyph* find_logo_glyph(char c) {
    for (const LogoGlyph& g : logo_glyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

constexpr int glyph_cells(const LogoGlyph& g) { return static_cast<int>(std::string_view(g.rows[0]).size()); }

constexpr int glyph_advance(const LogoGlyph& g) { return g.advance ? g.advance : glyph_cells(g); }

// Whether the point (u, v) inside a cell (both in [0, 1)) is covered by a cell of kind k.
constexpr bool cell_covers(char k, double u, double v) {
    switch (k) {
    case '#': return true;
    case 'b': return u + v >= 1.0;
    case 'd': return v >= u;
    case 'p': return u >= v;
    case 'q': return u + v <= 1.0;
    default: return false;
    }
}

}  // namespace logo_font
