// The articles' texts as compiled into the program, checked line by line
// against content/articles/layout.json: the screens and lines each article
// page draws, their widths, the lines that must stay empty or hold text, the
// lines cut by a '$', the characters the font has no glyph for, and how far
// right each line reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "articles/article_page.h"
#include "engine/glyph_table.h"
#include "engine/supplementary_glyphs.h"
#include "engine/text.h"
#include "json.h"

namespace {


const Json& layout() {
    static const std::unique_ptr<Json> doc = [] {
        const std::string path = std::string(QUORBIN_SOURCE_DIR) + "/content/articles/layout.json";
        std::string error;
        auto doc = std::make_unique<Json>(read_json_file(path, error));
        if (!error.empty()) ADD_FAILURE() << error;
        return doc;
    }();
    return *doc;
}

// ---------------------------------------------------------------- the lines as drawn

// The stored text of a line: its bytes before the closing '$'.
std::string stored(const char* text) {
    std::string s(text);
    return s.empty() ? s : s.substr(0, s.size() - 1);
}

// What draw_text draws of it: the bytes before the first '$'.
std::string drawn(const std::string& s) { return s.substr(0, s.find('$')); }

size_t words_length(const std::string& s) {
    const size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? 0 : end + 1;
}

bool draws_nothing(const std::string& s) { return words_length(drawn(s)) == 0; }

bool has_glyph(uint8_t code) { return code == ' ' || find_glyph(code) != nullptr; }

// The last pixel column the drawn part of a line covers when drawn at x 10, or 0.
int right_edge(const std::string& s) {
    int pen = 10, right = 0;
    for (const char ch : drawn(s)) {
        const uint8_t code = static_cast<uint8_t>(ch);
        if (code != ' ' && code != '\t') {
            int width = 10;
            if (const Glyph* g = find_glyph(code))
                width = g->width;
            else if (const SupplementaryGlyph* g = find_supplementary_glyph(code))
                width = g->width;
            right = std::max(right, pen + width - 1);
        }
        pen += glyph_advance(code);
    }
    return right;
}

// ---------------------------------------------------------------- walking the articles

struct Named {
    std::string name;
    const Article* article;
};

std::vector<Named> all_articles() {
    std::vector<Named> out;
    char name[16];
    for (int n = 1; n <= 67; ++n) {
        std::snprintf(name, sizeof name, "scena_%02d", n);
        out.push_back({name, &scena_articles[n - 1]});
    }
    for (int n = 1; n <= 19; ++n) {
        std::snprintf(name, sizeof name, "varia_%02d", n);
        out.push_back({name, &varia_articles[n - 1]});
    }
    return out;
}

struct LineRef {
    const std::string& article;
    int screen, line;  // both from 1
    const ArticleLine& data;
    const Json& facts;  // the screen's entry in layout.json
    const Json& info;   // the article's entry
};

std::string where(const LineRef& l) {
    return l.article + " screen " + std::to_string(l.screen) + " line " + std::to_string(l.line);
}

bool listed(const Json& list, int line) {
    for (const Json& i : list.items)
        if (i.as_int() == line) return true;
    return false;
}

const Json& line_fact(const Json& screen, const char* key, int line) { return screen[key][std::to_string(line)]; }

// Calls f for every body line of every article whose screens match the layout in number.
template <class F>
void for_each_line(F f) {
    for (const Named& a : all_articles()) {
        const Json& info = layout()[a.name];
        const Json& screens = info["screens"];
        if (screens.items.size() != a.article->screen_count) continue;  // reported by ScreensLinesPositionsAndKeys
        for (size_t s = 0; s < screens.items.size(); ++s) {
            const ArticleScreen& sc = a.article->screens[s];
            if (sc.count != screens.items[s]["n"].as_int()) continue;
            for (int i = 0; i < sc.count; ++i)
                f(LineRef{a.name, int(s) + 1, i + 1, sc.lines[i], screens.items[s], info});
        }
    }
}

// ---------------------------------------------------------------- the checks

TEST(ArticleContent, LayoutCoversEveryArticle) {
    for (const Named& a : all_articles()) {
        EXPECT_TRUE(layout().has(a.name)) << a.name;
        EXPECT_EQ(layout()[a.name]["screens"].kind, Json::array) << a.name;
    }
    EXPECT_EQ(layout().keys.size(), all_articles().size());
}

TEST(ArticleContent, ScreensLinesPositionsAndKeys) {
    const std::map<std::string, ArticleKeys> key_orders = {
        {"Esc F1 Up Down F2 F3", ArticleKeys::standard},
        {"Esc Up Down F1 F2 F3", ArticleKeys::arrows_before_help},
        {"Esc F1 F2 F3", ArticleKeys::one_screen},
    };
    for (const Named& a : all_articles()) {
        const Json& info = layout()[a.name];
        const auto order = key_orders.find(info["keys"].s);
        ASSERT_NE(order, key_orders.end()) << a.name;
        EXPECT_EQ(a.article->keys, order->second) << a.name;
        const Json& screens = info["screens"];
        ASSERT_EQ(a.article->screen_count, screens.items.size()) << a.name;
        for (size_t s = 0; s < screens.items.size(); ++s) {
            const Json& want = screens.items[s];
            const ArticleScreen& sc = a.article->screens[s];
            const std::string at = a.name + " screen " + std::to_string(s + 1);
            EXPECT_EQ(sc.count, want["n"].as_int()) << at;
            for (int i = 0; i < sc.count; ++i) {
                EXPECT_EQ(sc.lines[i].y, want["y"].as_int() + 20 * i) << at << " line " << i + 1;
                EXPECT_EQ(sc.lines[i].colour, listed(want["colour1"], i + 1) ? 1 : 255) << at << " line " << i + 1;
            }
            if (sc.count > 0) {
                EXPECT_LE(sc.lines[sc.count - 1].y, 380) << at;
            }
        }
    }
}

TEST(ArticleContent, TitlesAndMenuEntries) {
    size_t longest_entry = 0;
    for (const Named& a : all_articles()) {
        const std::string title = stored(a.article->title), entry = stored(a.article->menu_entry);
        longest_entry = std::max(longest_entry, entry.size());
        EXPECT_EQ(title == entry, layout()[a.name]["title_is_menu"].b) << a.name << ": " << title;
        EXPECT_NE(title.find(" / "), std::string::npos) << a.name << ": title and author are split by a slash";
        for (const std::string& t : {title, entry}) {
            EXPECT_EQ(t.find('$'), std::string::npos) << a.name;
            EXPECT_LE(right_edge(t), 639) << a.name;
            for (const char c : t) EXPECT_TRUE(has_glyph(static_cast<uint8_t>(c))) << a.name << ": " << t;
        }
    }
    EXPECT_EQ(longest_entry, 71u);

    // The two pages whose title line is worded otherwise than their entry.
    const std::string t28 = stored(scena_articles[27].title), m28 = stored(scena_articles[27].menu_entry);
    const size_t slash = m28.find(" / ");
    ASSERT_NE(slash, std::string::npos);
    EXPECT_EQ(t28, m28.substr(0, slash) + "?" + m28.substr(slash)) << "the title asks what the entry states";
    const std::string t23 = stored(scena_articles[22].title), m23 = stored(scena_articles[22].menu_entry);
    const size_t of_t = t23.find(" of "), of_m = m23.find(" of ");
    ASSERT_NE(of_t, std::string::npos);
    ASSERT_NE(of_m, std::string::npos);
    EXPECT_EQ(t23.substr(0, of_t), m23.substr(0, of_m)) << "same title words and author";
    const std::string groups_t = t23.substr(of_t + 4), group_m = m23.substr(of_m + 4);
    EXPECT_NE(groups_t.find(" & "), std::string::npos) << "the title names two groups";
    EXPECT_EQ(group_m.find(" & "), std::string::npos) << "the entry names one";
    EXPECT_EQ(groups_t.find(group_m), std::string::npos) << "another group than either of the title's";
}

TEST(ArticleContent, LineWidths) {
    for_each_line([](const LineRef& l) {
        const std::string s = stored(l.data.text);
        const Json& own = line_fact(l.facts, "w_lines", l.line);
        const Json& screen_w = l.facts["w"];
        int want = -1;
        if (own.kind == Json::number) want = own.as_int();
        else if (screen_w.kind == Json::number) want = screen_w.as_int();
        else if (screen_w.kind == Json::array) want = screen_w.items[size_t(l.line - 1)].as_int();
        else if (l.info.has("width")) want = l.info["width"].as_int();
        if (want >= 0) {
            EXPECT_EQ(int(s.size()), want) << where(l) << ": padded to its width";
        } else {
            EXPECT_EQ(s.find_last_not_of(' ') + 1, draws_nothing(s) ? 0 : s.size())
                << where(l) << ": a line not padded ends with its last word";
        }
        EXPECT_LE(s.size(), 87u) << where(l);
        EXPECT_LE(words_length(s), 80u) << where(l);
    });
}

TEST(ArticleContent, EmptyLinesAndLinesWithText) {
    for_each_line([](const LineRef& l) {
        const std::string s = stored(l.data.text);
        const std::string& form = l.info["empty"].s;
        if (listed(l.facts["blank"], l.line)) {
            EXPECT_TRUE(draws_nothing(s)) << where(l) << ": stays empty";
        }
        if (listed(l.facts["text"], l.line)) {
            EXPECT_FALSE(draws_nothing(s)) << where(l) << ": holds text";
        }
        if (!draws_nothing(s)) return;
        if (form == "$") {
            EXPECT_EQ(s, "") << where(l) << ": an empty line is '$' alone";
        }
        if (form == "blanks") {
            EXPECT_FALSE(s.empty()) << where(l) << ": an empty line is a line of blanks";
        }
    });
}

TEST(ArticleContent, LongestLineAndLineLengths) {
    std::map<std::string, size_t> longest;
    std::map<std::string, std::map<size_t, int>> lengths;
    for_each_line([&](const LineRef& l) {
        const size_t n = words_length(drawn(stored(l.data.text)));
        longest[l.article] = std::max(longest[l.article], n);
        if (n) ++lengths[l.article][n];
        EXPECT_LE(int(n), l.info["max_chars"].as_int()) << where(l);
        if (const Json& chars = line_fact(l.facts, "chars", l.line); chars.kind == Json::number) {
            EXPECT_EQ(int(n), chars.as_int()) << where(l);
        }
    });
    for (const Named& a : all_articles()) {
        const Json& info = layout()[a.name];
        if (info.has("longest")) {
            EXPECT_EQ(int(longest[a.name]), info["longest"].as_int()) << a.name;
        }
        if (info.has("most_lines")) {
            const auto& c = lengths[a.name];
            int total = 0, at_width = 0, best = 0;
            for (auto [len, count] : c) {
                total += count;
                best = std::max(best, count);
                if (int(len) == info["most_lines"].as_int()) at_width = count;
            }
            EXPECT_EQ(at_width, best) << a.name << ": most lines are justified to the width";
            EXPECT_GE(2 * at_width, total) << a.name;
        }
    }
}

TEST(ArticleContent, CharactersWithoutAGlyph) {
    for_each_line([](const LineRef& l) {
        const std::string s = stored(l.data.text);
        std::string missing;
        for (const char c : s)
            if (!has_glyph(static_cast<uint8_t>(c))) missing += c;
        const Json& want = line_fact(l.facts, "no_glyph", l.line);
        if (want.kind != Json::object) {
            EXPECT_EQ(missing, "") << where(l) << ": every character has a glyph";
            return;
        }
        std::string allowed;
        for (const Json& b : want["bytes"].items) allowed += static_cast<char>(b.as_int());
        for (const char c : allowed) {
            EXPECT_NE(missing.find(c), std::string::npos) << where(l) << ": holds " << int(uint8_t(c));
        }
        for (const char c : missing) {
            EXPECT_NE(allowed.find(c), std::string::npos) << where(l) << ": also holds " << int(uint8_t(c));
        }
        if (want.has("count")) {
            EXPECT_EQ(int(missing.size()), want["count"].as_int()) << where(l);
        }
        if (want.has("leading")) {
            const size_t n = want["leading"].as_int();
            EXPECT_EQ(s.substr(0, n), std::string(n, '\t')) << where(l);
            EXPECT_NE(s[n], '\t') << where(l);
        }
        if (const Json& first = line_fact(l.facts, "first_char", l.line); first.kind == Json::number) {
            EXPECT_EQ(uint8_t(s[0]), first.as_int()) << where(l);
        }
    });
}

TEST(ArticleContent, LinesCutByADollar) {
    for_each_line([](const LineRef& l) {
        const std::string s = stored(l.data.text);
        const Json& want = line_fact(l.facts, "dollar", l.line);
        if (want.kind != Json::array) {
            EXPECT_EQ(s.find('$'), std::string::npos) << where(l) << ": drawn whole";
            return;
        }
        const size_t cut = want.items[0].as_int();
        EXPECT_EQ(s.find('$'), cut) << where(l);
        EXPECT_EQ(drawn(s).size(), cut) << where(l);
        EXPECT_GT(words_length(s.substr(cut + 1)), 0u) << where(l) << ": text stands after the '$'";
        if (want.items[1].as_int() >= 0) {
            EXPECT_EQ(int(s.size() - cut - 1), want.items[1].as_int()) << where(l);
        }
    });
}

TEST(ArticleContent, HowFarRightLinesReach) {
    for_each_line([](const LineRef& l) {
        const int edge = right_edge(stored(l.data.text));
        const Json& window = line_fact(l.facts, "ends_x", l.line);
        if (window.kind == Json::array) {
            EXPECT_GE(edge, window.items[0].as_int()) << where(l);
            EXPECT_LE(edge, window.items[1].as_int()) << where(l);
        } else {
            EXPECT_LE(edge, l.info["px_limit"].as_int()) << where(l) << ": within the screen";
        }
    });
}

}  // namespace
