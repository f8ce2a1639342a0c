// The issue's texts as a reader meets them: no sentence of five words or more
// stands twice anywhere in content/, apart from the formulas a magazine
// repeats on purpose, listed below by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/term/utf8.h"

namespace {

namespace fs = std::filesystem;

// Sentences that the issue repeats on purpose, by name, in the form the check
// compares them: lower case, words separated by single blanks.
const std::map<std::string, std::string> formulas = {
};

struct Place {
    std::string file;
    int line = 0;
};

// One piece of running text: the words of consecutive lines, with the line
// each character came from.
struct TextRun {
    std::string text;
    std::vector<int> lines;
    void add(const std::string& s, int line) {
        if (!text.empty()) {
            text += ' ';
            lines.push_back(line);
        }
        text += s;
        lines.insert(lines.end(), s.size(), line);
    }
};

// The drawn text of a stored line: everything before its first '$'.
std::string drawn(const std::string& stored) { return stored.substr(0, stored.find('$')); }

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// "To:" and "From:" lines (any capitals, blanks before the colon) head a
// message; they are not part of its sentences.
bool message_header(const std::string& s) {
    std::string w;
    size_t i = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) w += char(std::tolower(s[i++]));
    while (i < s.size() && s[i] == ' ') ++i;
    return (w == "to" || w == "from") && i < s.size() && s[i] == ':';
}

// Splits a file into runs of text. Section pages place their lines one by
// one ("x y colour|text$"); runs of two or more blanks there separate table
// columns, so they end a run. Article bodies are justified with runs of
// blanks, which are only spacing.
std::vector<TextRun> runs_of(const fs::path& path, bool article) {
    std::ifstream in(path);
    std::vector<TextRun> runs;
    TextRun run;
    auto flush = [&] {
        if (!run.text.empty()) runs.push_back(run);
        run = TextRun{};
    };
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (raw.empty() || raw[0] == '#' || raw == "screen" || raw.rfind("screen ", 0) == 0) continue;
        std::string text;
        if (article) {
            if (raw.rfind("title:", 0) == 0 || raw.rfind("menu:", 0) == 0 || raw.rfind("keys:", 0) == 0) continue;
            text = drawn(raw.substr(std::min<size_t>(2, raw.size())));
        } else {
            const size_t bar = raw.find('|');
            if (bar == std::string::npos) continue;
            text = drawn(raw.substr(bar + 1));
        }
        if (blank(text) || message_header(text)) {
            flush();
            continue;
        }
        if (article) {
            run.add(text, number);
            continue;
        }
        // Columns: each stretch between runs of two or more blanks stands alone.
        size_t from = 0;
        while (from < text.size()) {
            size_t gap = text.find("  ", from);
            const std::string piece = text.substr(from, gap == std::string::npos ? std::string::npos : gap - from);
            if (!blank(piece)) run.add(piece, number);
            if (gap == std::string::npos) break;
            flush();
            from = text.find_first_not_of(' ', gap);
            if (from == std::string::npos) break;
        }
    }
    flush();
    return runs;
}

// The UTF-8 character at s[i], moving i past it (a byte that is not UTF-8 alone).
std::string next_character(const std::string& s, size_t& i) {
    const size_t from = i;
    utf8_next(s, i);
    return s.substr(from, i - from);
}

// Lower case for ASCII and the Polish capitals in UTF-8.
std::string lower(const std::string& s) {
    static const std::map<std::string, std::string> polish = {
        {"Ą", "ą"}, {"Ć", "ć"}, {"Ę", "ę"}, {"Ł", "ł"}, {"Ń", "ń"}, {"Ó", "ó"}, {"Ś", "ś"}, {"Ź", "ź"}, {"Ż", "ż"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c < 128) {
            out += char(std::tolower(c));
            ++i;
            continue;
        }
        const std::string character = next_character(s, i);
        const auto it = polish.find(character);
        out += it == polish.end() ? character : it->second;
    }
    return out;
}

// A sentence's words: runs of letters and digits. It counts when at least
// five of them hold a letter (telephone numbers and postal codes do not).
struct Sentence {
    std::string key;
    int letter_words = 0;
};

Sentence normalise(const std::string& s) {
    Sentence out;
    std::string word;
    bool has_letter = false;
    auto end_word = [&] {
        if (word.empty()) return;
        if (!out.key.empty()) out.key += ' ';
        out.key += word;
        out.letter_words += has_letter;
        word.clear();
        has_letter = false;
    };
    const std::string l = lower(s);
    for (size_t i = 0; i < l.size();) {
        const unsigned char c = l[i];
        if (c >= 128) {
            word += next_character(l, i);
            has_letter = true;
            continue;
        }
        if (std::isalnum(c)) {
            word += char(c);
            has_letter |= std::isalpha(c) != 0;
        } else {
            end_word();
        }
        ++i;
    }
    end_word();
    return out;
}

// Sentences end at '.', '!', '?' or ';' followed by a blank or the end.
std::vector<std::pair<std::string, int>> sentences_of(const TextRun& run) {
    std::vector<std::pair<std::string, int>> out;
    size_t start = 0;
    for (size_t i = 0; i <= run.text.size(); ++i) {
        const bool end = i == run.text.size() ||
                         ((run.text[i] == '.' || run.text[i] == '!' || run.text[i] == '?' || run.text[i] == ';') &&
                          (i + 1 == run.text.size() || run.text[i + 1] == ' '));
        if (!end) continue;
        const size_t first = run.text.find_first_not_of(' ', start);
        if (first != std::string::npos && first < i) out.emplace_back(run.text.substr(first, i - first), run.lines[first]);
        start = i + 1;
    }
    return out;
}

std::vector<fs::path> content_files() {
    std::vector<fs::path> files;
    const fs::path root = fs::path(QUORBIN_SOURCE_DIR) / "content";
    for (const char* dir : {"sections", "articles"})
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".txt" && e.path().filename() != "menu.txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ContentSentences, NoSentenceOfFiveWordsStandsTwice) {
    const fs::path root = fs::path(QUORBIN_SOURCE_DIR) / "content";
    std::set<std::string> allowed;
    for (const auto& [name, text] : formulas) allowed.insert(normalise(text).key);

    std::map<std::string, Place> seen;
    int checked = 0;
    for (const fs::path& path : content_files()) {
        const std::string relative = fs::relative(path, root).generic_string();
        const bool article = relative.rfind("articles/", 0) == 0;
        for (const TextRun& run : runs_of(path, article))
            for (const auto& [text, line] : sentences_of(run)) {
                const Sentence s = normalise(text);
                if (s.letter_words < 5 || allowed.count(s.key)) continue;
                ++checked;
                const auto [it, fresh] = seen.emplace(s.key, Place{relative, line});
                if (!fresh)
                    ADD_FAILURE() << "\"" << text << "\" stands in " << it->second.file << ":" << it->second.line
                                  << " and again in " << relative << ":" << line;
            }
    }
    EXPECT_GT(checked, 0) << "no sentence found under " << root;
}

// The check itself, on small texts: it finds a sentence repeated across lines
// and files, and leaves alone what only looks alike.
TEST(ContentSentences, TheCheckSeesSentencesAsAReaderDoes) {
    const fs::path dir = fs::temp_directory_path() / ("quorbin_sentences_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& body) {
        std::ofstream(dir / name) << body;
        return dir / name;
    };
    auto keys = [](const fs::path& p, bool article) {
        std::vector<std::string> out;
        for (const TextRun& run : runs_of(p, article))
            for (const auto& [text, line] : sentences_of(run)) {
                const Sentence s = normalise(text);
                if (s.letter_words >= 5) out.push_back(s.key + "@" + std::to_string(line));
            }
        return out;
    };

    // A sentence broken over two placed lines is one sentence, found on its first line;
    // a "From:" line is not part of the message's text.
    const auto page = write("page.txt",
                            "# comment\nscreen\n10 100 1|To: Bzyk$\n10 120 1|From: Koperta$\n"
                            "10 140 255|Witaj w Pleśni, teraz także$\n10 160 255|Ty będziesz lizał koperty!$\n");
    EXPECT_EQ(keys(page, false), (std::vector<std::string>{"witaj w pleśni teraz także ty będziesz lizał koperty@5"}));

    // Justified article lines: runs of blanks are spacing, capitals do not matter.
    const auto article = write("article.txt", "title: X$\nscreen\n  Nocna  Zmiana   wygrała  kompo$\n  DEM w Łodzi.$\n");
    EXPECT_EQ(keys(article, true), (std::vector<std::string>{"nocna zmiana wygrała kompo dem w łodzi@3"}));

    // Table columns are apart; numbers do not make words; four words are not a sentence.
    const auto table = write("table.txt",
                             "screen\n10 140 255| 1. Lot nad Kałużą     Żuraw     362 pkt$\n"
                             "10 160 255|tel. (0-81) 00-00-00 po 22:00 i 00-00.$\n10 180 255|Cztery słowa tylko tutaj.$\n");
    EXPECT_TRUE(keys(table, false).empty());

    // A '$' inside a line ends what is drawn.
    const auto cut = write("cut.txt", "screen\n10 140 255|Kasa$ i jeszcze pięć słów tutaj stoi$\n");
    EXPECT_TRUE(keys(cut, false).empty());
    fs::remove_all(dir);
}

}  // namespace
