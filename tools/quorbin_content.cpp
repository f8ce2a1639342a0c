// quorbin-content OUT.cpp DIR: compiles the articles' texts (DIR/scena_NN.txt,
// DIR/varia_NN.txt, DIR/menu.txt, UTF-8) into constant data of the program,
// in the Mazovia code page. A character without a Mazovia code, a malformed
// line or a missing article stops the build with a message naming the place.
//
// quorbin-content pages OUT.cpp OUT.h DIR: compiles every DIR/NAME.txt into a
// ContentPage called content_NAME (declared in OUT.h): screens of lines, each
// line with its own place and colour:
//   # comment
//   screen
//   <x> <y> <colour>|<TextLine>$
// Pages numbered from 1, NAME_1..NAME_N (or NAME_01..), are also gathered in
// number order into an array content_NAMEs[N] of the pages' addresses, page k
// at index k - 1; a series with a number missing stops the build.
//
// An article file:
//   # comment (before the first screen)
//   title: <title line>$
//   menu: <menu entry>$                  (only where it differs from the title)
//   keys: Esc F1 Up Down F2 F3           (or "Esc Up Down F1 F2 F3", or "Esc F1 F2 F3" for one screen)
//   screen [y=160]                       (a screen; its first body line's y, 140 unless given)
//   <prefix><body line>$                 (prefix "  ": colour 255, "1 ": colour 1)
// The last '$' of a line ends the stored TextLine; a '$' before it is part of the text.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mazovia.h"
#include "platform/term/utf8.h"

namespace {

struct Line {
    std::string bytes;  // Mazovia, '$' included
    int y;
    int colour;
};

// The y values of the lines are derived from first_y when the article is parsed, so changing
// first_y afterwards moves nothing.
struct Screen {
    int first_y = 140;
    std::vector<Line> lines;
};

struct ArticleText {
    std::string title, menu;
    // Tells an article with its own menu line from one whose menu entry must equal its title.
    bool has_menu = false;
    // Printed as it stands after "ArticleKeys::", so each value given here or in parse_article
    // must be an enumerator of that type.
    std::string keys = "standard";
    std::vector<Screen> screens;
};

// Not derived from std::exception, so main needs a catch clause of its own for it.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Failure{where + ": " + what}; }

// UTF-8 to Mazovia bytes.
std::string encode(const std::string& utf8, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        // utf8_next moves i past the character, which is why the loop has no step of its own; the
        // start is kept here for the messages.
        const size_t at = i;
        const char32_t c = utf8_next(utf8, i);
        if (c == utf8_invalid) fail(where, "not UTF-8 at byte " + std::to_string(at + 1));
        const int code = mazovia_code(c);
        if (code < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
            // The column counts bytes of the text passed in, from 1: after one two-byte letter the
            // next character is at column 3.
            fail(where, std::string("character ") + hex + " has no Mazovia code (column " + std::to_string(at + 1) + ")");
        }
        out.push_back(static_cast<char>(code));
    }
    return out;
}

// The text through the line's last '$', encoded.
std::string text_line(const std::string& s, const std::string& where) {
    // Searching from the end lets a '$' stand inside the text: "a$b$" passes with its last '$' at
    // index 3, while "a$b" fails because text follows the closing one.
    const size_t end = s.rfind('$');
    if (end == std::string::npos) fail(where, "the line does not end with '$'");
    if (end + 1 != s.size()) fail(where, "text after the closing '$'");
    return encode(s, where);
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
    // Binary mode keeps the bytes the same on every platform; the '\r' of a CRLF ending is then
    // removed by hand below.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path.string(), "cannot read");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Works in two phases split by the first "screen" line: before it come comments, blank lines and
// the header lines, after it only screens and body lines. Checks that need the whole file, such as
// a title being present, wait until the loop is over.
ArticleText parse_article(const std::filesystem::path& path) {
    ArticleText a;
    bool has_title = false;
    int line_no = 0;
    for (const std::string& l : read_lines(path)) {
        ++line_no;
        const std::string where = path.filename().string() + ":" + std::to_string(line_no);
        // Once a screen exists this block is skipped, so '#' no longer starts a comment and a
        // blank line is an error. A header line that matches nothing here falls through and fails
        // as a body line before the first screen.
        if (a.screens.empty()) {
            if (l.empty() || l[0] == '#') continue;
            if (l.rfind("title: ", 0) == 0) {
                a.title = text_line(l.substr(7), where);
                has_title = true;
                continue;
            }
            if (l.rfind("menu: ", 0) == 0) {
                a.menu = text_line(l.substr(6), where);
                a.has_menu = true;
                continue;
            }
            if (l.rfind("keys: ", 0) == 0) {
                const std::string k = l.substr(6);
                // The order of the keys matters, not just which keys are named, so the whole
                // string is compared.
                if (k == "Esc F1 Up Down F2 F3")
                    a.keys = "standard";
                else if (k == "Esc Up Down F1 F2 F3")
                    a.keys = "arrows_before_help";
                else if (k == "Esc F1 F2 F3")
                    a.keys = "one_screen";
                else
                    fail(where, "unknown key order \"" + k + "\"");
                continue;
            }
        }
        if (l.rfind("screen", 0) == 0) {
            int y = 140;
            // Either nothing or exactly " y=140" or " y=160" may follow; "screens" leaves "s" here
            // and fails.
            const std::string rest = l.substr(6);
            if (rest == " y=160")
                y = 160;
            else if (!rest.empty() && rest != " y=140")
                fail(where, "a screen starts at y=140 or y=160");
            a.screens.push_back(Screen{y, {}});
            continue;
        }
        if (a.screens.empty()) fail(where, "a body line before the first screen");
        // Three characters are the least a body line can have: the two of the prefix and the
        // closing '$', which text_line then checks.
        if (l.size() < 3 || (l.compare(0, 2, "  ") != 0 && l.compare(0, 2, "1 ") != 0))
            fail(where, "a body line starts with \"  \" (colour 255) or \"1 \" (colour 1)");
        Screen& screen = a.screens.back();
        std::vector<Line>& lines = screen.lines;
        // Lines are 20 apart: with first_y 140 the third line gets 140, 160, then 180.
        const int y = lines.empty() ? screen.first_y : lines.back().y + 20;
        lines.push_back({text_line(l.substr(2), where), y, l[0] == '1' ? 1 : 255});
        // From y=140 the 13th line lands on 140 + 12 * 20 = 380, the last place allowed. From
        // y=160 the 12th already does, so there the y limit stops the 13th line, at 400.
        if (lines.size() > 13 || lines.back().y > 380) fail(where, "more lines than the screen holds (y 380 at most)");
    }
    const std::string name = path.filename().string();
    if (!has_title) fail(name, "no title line");
    if (a.screens.empty()) fail(name, "no screen");
    for (size_t i = 0; i < a.screens.size(); ++i)
        if (a.screens[i].lines.empty())
            fail(name, "screen " + std::to_string(i + 1) + " has no line");
    // The menu, title and screens may be in any order among the header lines, so the key order can
    // be matched to the number of screens only here.
    if (a.keys == "one_screen" && a.screens.size() != 1) fail(name, "a one-screen key order with several screens");
    return a;
}

// Quotes the bytes as a C++ string literal in plain ASCII, so the generated source does not depend
// on the compiler's source character set.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            // Always three octal digits, the most an octal escape takes, so a digit after it stays
            // text: byte 134 followed by '1' becomes \2061, read as \206 and then '1'.
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + "\"";
}

// Expects to start inside an open unnamed namespace, closes it before the array and opens a new
// one at the end, so calls can follow one another. The lines and screens stay private to the
// generated file, while the array stands outside.
void emit(std::ostream& out, const std::string& array, const std::string& prefix, int count,
          const std::map<std::string, ArticleText>& articles, const std::map<std::string, std::string>& menu) {
    for (int n = 1; n <= count; ++n) {
        char name[32];
        // Two digits at least, so 3 gives "scena_03", the key compile_articles stored. The at()
        // below throws if the two ever disagree.
        std::snprintf(name, sizeof name, "%s_%02d", prefix.c_str(), n);
        const ArticleText& a = articles.at(name);
        for (size_t s = 0; s < a.screens.size(); ++s) {
            out << "const ArticleLine " << name << "_screen_" << s + 1 << "[] = {\n";
            for (const Line& l : a.screens[s].lines)
                out << "    {" << literal(l.bytes) << ", " << l.y << ", " << l.colour << "},\n";
            out << "};\n";
        }
        out << "const ArticleScreen " << name << "_screens[] = {\n";
        for (size_t s = 0; s < a.screens.size(); ++s)
            out << "    {" << name << "_screen_" << s + 1 << ", " << a.screens[s].lines.size() << "},\n";
        out << "};\n\n";
    }
    out << "}  // namespace\n\nconst Article " << array << "[" << count << "] = {\n";
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s_%02d", prefix.c_str(), n);
        // A second pass, because the array's entries refer to the screens arrays, which must be
        // defined before it.
        const ArticleText& a = articles.at(name);
        out << "    {" << literal(a.title) << ", " << literal(menu.at(name)) << ", " << name << "_screens, "
            << a.screens.size() << ", ArticleKeys::" << a.keys << "},\n";
    }
    out << "};\n\nnamespace {\n\n";
}


// --- pages ------------------------------------------------------------------

struct PageLine {
    std::string bytes;
    // Read from the file as they are, unlike an article line's y; parse_page keeps them within
    // 0..639, 0..479 and 0..255.
    int x, y, colour;
};

std::vector<std::vector<PageLine>> parse_page(const std::filesystem::path& path) {
    std::vector<std::vector<PageLine>> screens;
    int line_no = 0;
    for (const std::string& l : read_lines(path)) {
        ++line_no;
        const std::string where = path.filename().string() + ":" + std::to_string(line_no);
        if (l.empty() || l[0] == '#') {
            // Blank lines are skipped anywhere, but '#' only before the first screen.
            if (!l.empty() && !screens.empty()) fail(where, "a comment after the first screen");
            continue;
        }
        if (l == "screen") {
            screens.emplace_back();
            continue;
        }
        if (screens.empty()) fail(where, "a line before the first screen");
        // The first '|' ends the numbers, so the text after it may contain more of them.
        const size_t bar = l.find('|');
        int x = 0, y = 0, colour = 0;
        char tail = 0;
        // The %c catches anything left after the colour: "10 20 255" converts three items and
        // passes, "10 20 255x" converts four and fails, as does a trailing space.
        if (bar == std::string::npos || std::sscanf(l.substr(0, bar).c_str(), "%d %d %d%c", &x, &y, &colour, &tail) != 3)
            fail(where, "a line is \"<x> <y> <colour>|<text>$\"");
        if (x < 0 || x > 639 || y < 0 || y > 479 || colour < 0 || colour > 255) fail(where, "a place or colour off the screen");
        screens.back().push_back({text_line(l.substr(bar + 1), where), x, y, colour});
    }
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i].empty()) fail(path.filename().string(), "screen " + std::to_string(i + 1) + " has no line");
    if (screens.empty()) fail(path.filename().string(), "no screen");
    return screens;
}

// The name is pasted into the generated code both after "content_" and at the start of names such
// as NAME_screens, so it may not begin with a digit.
bool valid_identifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

void write_atomically(const std::filesystem::path& path, const std::string& text) {
    // Kept beside the target so that the rename stays within one directory and replaces the old
    // file in one step. The inner block closes the stream before that rename.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) fail(tmp.string(), "cannot write");
    }
    std::filesystem::rename(tmp, path);
}

// A page's file name as a member of a numbered series: "group_page_12" is
// page 12 of "group_page". False for a name that does not end in _<digits>.
bool series_member(const std::string& name, std::string& series, int& number) {
    // The last test allows one to three digits, so stoi cannot overflow: "page_123" is 8 long with
    // '_' at 4, and 8 - 4 = 4 passes, while "page_1234" gives 5 and is no member.
    const size_t bar = name.rfind('_');
    if (bar == std::string::npos || bar == 0 || bar + 1 == name.size() || name.size() - bar > 4) return false;
    for (size_t i = bar + 1; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    series = name.substr(0, bar);
    number = std::stoi(name.substr(bar + 1));
    return true;
}

// The arrays of the numbered series that start at page 1; pages whose numbers
// do not start at 1 are pages of their own.
void emit_series(std::ostream& cpp, std::ostream& h, const std::vector<std::string>& names) {
    std::map<std::string, std::map<int, std::string>> series;
    for (const std::string& name : names) {
        std::string base;
        int number = 0;
        if (!series_member(name, base, number)) continue;
        // Leading zeros are lost in the number, so page_1 and page_01 collide here; emplace keeps
        // the earlier one, which the message names.
        auto [it, added] = series[base].emplace(number, name);
        if (!added)
            fail(name + ".txt", "page " + std::to_string(number) + " of " + base + " twice (also " + it->second + ".txt)");
    }
    for (const auto& [base, pages] : series) {
        if (pages.begin()->first != 1) continue;
        // The highest number is the expected count: pages 1, 2 and 4 give 4, and the loop then
        // stops at the missing 3.
        const int count = pages.rbegin()->first;
        for (int k = 1; k <= count; ++k)
            if (!pages.count(k))
                fail(base + "_N.txt", "no page " + std::to_string(k) + " of the " + std::to_string(count));
        const std::string array = "content_" + base + "s";
        // A file foos.txt beside foo_1.txt would define content_foos twice, once as a page and
        // once as the array.
        if (std::find(names.begin(), names.end(), base + "s") != names.end())
            fail(base + "s.txt", "its name is the array of the pages " + base + "_N");
        h << "extern const ContentPage* const " << array << "[" << count << "];\n";
        cpp << "const ContentPage* const " << array << "[" << count << "] = {\n";
        for (const auto& [k, name] : pages) cpp << "    &content_" << name << ",\n";
        cpp << "};\n";
    }
}

int compile_pages(const std::filesystem::path& out_cpp, const std::filesystem::path& out_h,
                  const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    // A directory is listed in no fixed order; sorting gives the same output for the same files
    // each time.
    std::sort(files.begin(), files.end());
    std::ostringstream cpp, h;
    h << "// Made by quorbin-content from content/; not to be edited.\n#pragma once\n\n"
         "#include \"engine/content_page.h\"\n\n";
    cpp << "// Made by quorbin-content from content/; not to be edited.\n#include \"" << out_h.filename().string()
        << "\"\n\nnamespace {\n\n";
    // Collected apart, since the page definitions belong after the unnamed namespace that the loop
    // is still filling.
    std::ostringstream pages;
    std::vector<std::string> names;
    for (const auto& f : files) {
        const std::string name = f.stem().string();
        names.push_back(name);
        if (!valid_identifier(name)) fail(f.filename().string(), "a page's file name must be a C++ name");
        const auto screens = parse_page(f);
        for (size_t s = 0; s < screens.size(); ++s) {
            cpp << "const ContentLine " << name << "_screen_" << s + 1 << "[] = {\n";
            for (const PageLine& l : screens[s])
                cpp << "    {" << literal(l.bytes) << ", " << l.x << ", " << l.y << ", " << l.colour << "},\n";
            cpp << "};\n";
        }
        cpp << "const ContentScreen " << name << "_screens[] = {\n";
        for (size_t s = 0; s < screens.size(); ++s)
            cpp << "    {" << name << "_screen_" << s + 1 << ", " << screens[s].size() << "},\n";
        cpp << "};\n\n";
        pages << "const ContentPage content_" << name << " = {" << name << "_screens, " << screens.size() << "};\n";
        h << "extern const ContentPage content_" << name << ";\n";
    }
    cpp << "}  // namespace\n\n" << pages.str();
    emit_series(cpp, h, names);
    write_atomically(out_h, h.str());
    write_atomically(out_cpp, cpp.str());
    return 0;
}

int compile_articles(const std::filesystem::path& out_path, const std::filesystem::path& dir) {
    std::map<std::string, ArticleText> articles;
    // These prefixes and counts must match the two emit calls below, which look up each name
    // again.
    for (const auto& [prefix, count] : {std::pair<std::string, int>{"scena", 67}, {"varia", 19}})
        for (int n = 1; n <= count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s_%02d", prefix.c_str(), n);
            articles[name] = parse_article(dir / (std::string(name) + ".txt"));
        }
    // The menu's entries; as a rule each equals its article's title.
    std::map<std::string, std::string> menu;
    int line_no = 0;
    for (const std::string& l : read_lines(dir / "menu.txt")) {
        ++line_no;
        const std::string where = "menu.txt:" + std::to_string(line_no);
        if (l.empty() || l[0] == '#') continue;
        // The first ": " splits the line, so the entry itself may contain another.
        const size_t colon = l.find(": ");
        if (colon == std::string::npos || !articles.count(l.substr(0, colon)))
            fail(where, "a line is \"scena_NN: <entry>$\" or \"varia_NN: <entry>$\"");
        menu[l.substr(0, colon)] = text_line(l.substr(colon + 2), where);
    }
    for (const auto& [name, a] : articles) {
        if (!menu.count(name)) fail("menu.txt", "no entry for " + name);
        const std::string& expected = a.has_menu ? a.menu : a.title;
        // Both sides are encoded and include the '$', so they must agree byte for byte.
        if (menu[name] != expected)
            fail("menu.txt", "the entry of " + name + (a.has_menu ? " differs from its menu: line" : " differs from its title"));
    }
    std::ostringstream out;
    out << "// Made by quorbin-content from content/articles/; not to be edited.\n"
           "#include \"articles/article_page.h\"\n\nnamespace {\n\n";
    // The header text above leaves an unnamed namespace open for this call, and each call leaves
    // one open for what follows; the last is closed empty.
    emit(out, "scena_articles", "scena", 67, articles, menu);
    emit(out, "varia_articles", "varia", 19, articles, menu);
    out << "}  // namespace\n";
    write_atomically(out_path, out.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "pages" counts as a command only with all its arguments; with two arguments the first is
    // always the output path.
    const bool pages = argc == 5 && std::string(argv[1]) == "pages";
    if (!pages && argc != 3) {
        std::fprintf(stderr, "usage: quorbin-content OUT.cpp DIR\n       quorbin-content pages OUT.cpp OUT.h DIR\n");
        return 2;
    }
    try {
        return pages ? compile_pages(argv[2], argv[3], argv[4]) : compile_articles(argv[1], argv[2]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "quorbin-content: %s\n", f.message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorbin-content: %s\n", e.what());
        return 1;
    }
}
