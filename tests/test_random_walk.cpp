// A random walk of 100,000 key presses, chords and held keys over the whole
// program, through the headless runner: it never crashes, always leaves with
// exit code 0 and nothing behind, and the menus' and pages' shared state stays
// within what the routines can set, after every step.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "articles/article_page.h"
#include "engine/page_state.h"
#include "program_run.h"

namespace {

// --- the bounds -----------------------------------------------------------------

// The articles menu: 13 rows a menu page, the SCENA entries on the first pages
// and the VARIA entries on the pages after them.
constexpr int article_menu_rows = 13;
constexpr int article_menu_pages = (int(std::size(scena_articles)) + article_menu_rows - 1) / article_menu_rows +
                                   (int(std::size(varia_articles)) + article_menu_rows - 1) / article_menu_rows;

int longest_article() {
    int n = 0;
    for (const Article& a : scena_articles) n = std::max(n, int(a.screen_count));
    for (const Article& a : varia_articles) n = std::max(n, int(a.screen_count));
    return n;
}

// The largest item count of any menu. The sections keep their counts in their
// sources: the Polish Groups menu has the most, 38 groups (sections/groups.cpp;
// its cursor is page_no, and menu_cursor takes the item a group page returns
// to). The others: main menu 7 (engine/menu.cpp), Editorial 4, Charts 3,
// Polish charts 13, World charts 7, Messages 3, Results 8, Articles 13 rows.
constexpr int groups_menu_items = 38;
int largest_item_count() { return std::max({groups_menu_items, 7, article_menu_rows}); }

// The largest screen count of any page, or page count of a menu that keeps its
// page in page_no. In the sections' sources: Messages A-H, 72 screens
// (sections/messages.cpp), the most; the Polish Groups menu's cursor, 1..38.
// The rest are shorter: Messages I-R 40, S-Z 16, News 8, Editorial 6, Results
// at most 34, group pages at most 5, the voters list 2.
constexpr int messages_a_h_screens = 72;
int last_page_no() {
    return std::max({messages_a_h_screens, groups_menu_items, article_menu_pages, longest_article()});
}

// --- the walk -------------------------------------------------------------------

// The keys the routines test, and a few they do not.
const char* const tested_keys[] = {"Esc", "Enter", "F1", "F2", "F3", "Up", "Down", "Left", "Right", "PgUp", "PgDn"};
const char* const untested_keys[] = {"KpUp", "KpDown", "KpLeft", "KpRight", "KpPgUp", "KpPgDn", "KpEnter",
                                     "A",    "Q",      "Z",      "M",       "P",      "X",      "0",
                                     "1",    "5",      "9",      "F4",      "F5",     "F6",     "F7",
                                     "F8",   "F9",     "F10",    "F11",     "F12"};
// Weights of the tested keys, in the order above, and of the untested ones
// together. Esc is rare, so that a run of the program lasts some thousands of
// steps before an Esc reaches the main menu; F2 and F3 load a tune each time,
// the dearest thing a key does, so they are rare too.
const int tested_weights[] = {14, 110, 3, 1, 1, 150, 190, 40, 45, 40, 50};
constexpr int untested_weight = 80;

// One step of the walk: one press (of one key or a chord), or a key held for a
// few frames, with perhaps another pressed meanwhile.
struct Step {
    std::string script;  // its lines
    bool esc = false, up = false, down = false, f1 = false;
    int keys = 0;
};

class Walker {
public:
    explicit Walker(uint32_t seed) : rng_(seed) {}

    Step next() {
        Step s;
        const uint32_t kind = rng_() % 100;
        if (kind < 80) {
            s.script = "press " + key(s);
        } else if (kind < 94) {
            // Two or three different keys down at one service point.
            std::vector<std::string> chord;
            const size_t n = rng_() % 4 == 0 ? 3 : 2;
            while (chord.size() < n) {
                Step probe;
                const std::string k = key(probe);
                if (std::find(chord.begin(), chord.end(), k) != chord.end()) continue;
                chord.push_back(k);
                merge(s, probe);
            }
            s.script = "press";
            for (const std::string& k : chord) s.script += " " + k;
        } else {
            const std::string held = key(s);
            s.script = "hold " + held + "\nframes " + std::to_string(1 + rng_() % 6) + "\n";
            if (rng_() % 2) {
                std::string other;
                Step probe;
                do {
                    probe = Step{};
                    other = key(probe);
                } while (other == held);
                merge(s, probe);
                s.script += "press " + other + "\nframes " + std::to_string(rng_() % 4) + "\n";
            }
            s.script += "release " + held;
        }
        return s;
    }

private:
    std::string key(Step& s) {
        int total = untested_weight;
        for (int w : tested_weights) total += w;
        int pick = int(rng_() % uint32_t(total));
        ++s.keys;
        for (size_t i = 0; i < std::size(tested_keys); ++i) {
            if (pick < tested_weights[i]) {
                const std::string k = tested_keys[i];
                s.esc |= k == "Esc";
                s.up |= k == "Up";
                s.down |= k == "Down";
                s.f1 |= k == "F1";
                return k;
            }
            pick -= tested_weights[i];
        }
        return untested_keys[rng_() % std::size(untested_keys)];
    }
    static void merge(Step& s, const Step& t) {
        s.esc |= t.esc;
        s.up |= t.up;
        s.down |= t.down;
        s.f1 |= t.f1;
        s.keys += t.keys;
    }

    std::mt19937 rng_;  // std::mt19937's output is the same on every platform; the picks use only it
};

struct State {
    int menu_cursor = 0, page_no = 0, redraw_flag = 0, saved_selected_row = 0, saved_page_no = 0;
    std::string line;
};

bool parse_state(const std::string& event, State& s) {
    s.line = event;
    return std::sscanf(event.c_str(),
                       "state menu_cursor=%d page_no=%d redraw_flag=%d saved_selected_row=%d saved_page_no=%d",
                       &s.menu_cursor, &s.page_no, &s.redraw_flag, &s.saved_selected_row, &s.saved_page_no) == 5;
}

// What is wrong with the state after a step, given the one before; empty when nothing.
//
// A state is logged at the first service point after the step's keys went up.
// While the menus and pages run their only service points are their key tests,
// so it is the state of a routine polling its keys: one that has drawn what it
// shows (redraw_flag 0) and has not been asked to leave (menu_cursor not 255).
std::string check(const State& was, const State& now, const Step& step) {
    const int items = largest_item_count(), pages = last_page_no();
    std::ostringstream why;
    const int c = now.menu_cursor;
    const bool on_item = c >= 1 && c <= items;
    if (!on_item) {
        // The Articles menu's own rule: Esc sets the row to 255 and an arrow in
        // the same poll moves it on, to 254 or 256, without leaving; the rows
        // there step on from it one at a time (Up stops only at 1, Down only at
        // 13), and the help page brings back whatever row it found.
        const int p = was.menu_cursor;
        const bool articles_rule = c == p || c == now.saved_selected_row || (step.up && c == p - 1) ||
                                   (step.down && c == p + 1) || (step.esc && step.up && c == cursor_leave - 1) ||
                                   (step.esc && step.down && c == cursor_leave + 1);
        if (c == cursor_leave)
            why << "menu_cursor is 255 (leave) in a routine that waits for a key; ";
        else if (c <= 0 || !articles_rule)
            why << "menu_cursor " << c << " is on no item (1.." << items
                << ") and not where Esc with an arrow puts it; ";
    }
    if (now.page_no == 0 ? was.page_no != 0 : now.page_no < 1 || now.page_no > pages)
        why << "page_no " << now.page_no << " is outside 1.." << pages << "; ";
    if (now.redraw_flag != 0)
        why << "redraw_flag " << now.redraw_flag << " while the program waits for a key (0 once it has drawn); ";
    if (now.saved_selected_row != was.saved_selected_row) {
        const int v = now.saved_selected_row;
        if (!step.f1) why << "saved_selected_row changed without F1; ";
        if (!((v >= 1 && v <= items) || v == cursor_leave || v == was.menu_cursor))
            why << "saved_selected_row " << v << " is no menu_cursor the program had; ";
    }
    if (now.saved_page_no != was.saved_page_no) {
        if (!step.f1) why << "saved_page_no changed without F1; ";
        if (now.saved_page_no < 1 || now.saved_page_no > pages)
            why << "saved_page_no " << now.saved_page_no << " is outside 1.." << pages << "; ";
    }
    return why.str();
}

constexpr int total_steps = 100000;

// The walk: the same 100,000 steps every time, from one seed.
const std::vector<Step>& the_walk() {
    static const std::vector<Step> steps = [] {
        Walker walker(19970404);  // the seed: 19970404, fixed, so the walk is the same every time
        std::vector<Step> v;
        v.reserve(total_steps);
        for (int i = 0; i < total_steps; ++i) v.push_back(walker.next());
        return v;
    }();
    return steps;
}

// Runs the program on steps [first, last) of the walk, as many times as it
// takes: a run that leaves (Esc in the main menu) is followed by one from the
// step after the Esc.
class RandomWalk : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    void walk(int first, int last) {
        constexpr int steps_a_run = 5000;  // the most one run's script holds
        const std::vector<Step>& steps = the_walk();

        // The script lines of steps [from, to), each followed by its state.
        auto script_of = [&](int from, int to) {
            std::string s;
            for (int i = from; i < to; ++i) s += steps[size_t(i)].script + "\nstate\n";
            return s;
        };
        // Where a step is: its run, its place in the walk and the script around it.
        auto where = [&](int run_no, int from, int i) {
            std::ostringstream w;
            w << "run " << run_no << " (from step " << from << "), step " << i << ":\n";
            for (int j = std::max(from, i - 4); j <= std::min(last - 1, i + 1); ++j) {
                std::string lines = steps[size_t(j)].script;
                for (size_t n = lines.find('\n'); n != std::string::npos; n = lines.find('\n', n))
                    lines.replace(n, 1, " / ");
                w << (j == i ? ">> " : "   ") << lines << "\n";
            }
            return w.str();
        };
        // A run's whole script, kept where it can be replayed by hand.
        auto keep_script = [&](int run_no, const std::string& script) {
            const std::string path = ::testing::TempDir() + "random_walk_" + std::to_string(first) + "_run_" +
                                     std::to_string(run_no) + ".txt";
            std::ofstream(path) << script;
            return "\n(the run's script: " + path + ")";
        };

        int from = first, runs = 0, max_cursor = 0, max_page = 0, saved_page_changes = 0, off_item = 0;
        long keys = 0;
        while (from < last) {
            ++runs;
            const int to = std::min(last, from + steps_a_run);
            // Before the main menu runs the state is all 0; then the main menu waits on item 1.
            std::string script = "state\nwait\nstate\n" + script_of(from, to);
            for (int i = 0; i < 12; ++i) script += "press Esc\n";
            const ProgramRun r = run(script);
            ASSERT_EQ(r.exit_code, 0) << "run " << runs << " from step " << from << ": " << r.err
                                      << keep_script(runs, script);
            ASSERT_TRUE(r.err.empty()) << "run " << runs << ": " << r.err << keep_script(runs, script);
            ASSERT_EQ(r.find("time limit"), -1) << "run " << runs << keep_script(runs, script);
            ASSERT_TRUE(r.files_left.empty()) << "run " << runs << " left " << r.files_left[0];

            // The states, and the first of the steps' states taken while the
            // program shut down: after the fade to black's first palette upload.
            std::vector<State> states;
            int shutdown_state = -1;
            bool shutting_down = false;
            for (const LogLine& l : r.log) {
                if (states.size() >= 2 && l.event.rfind("palette", 0) == 0) shutting_down = true;
                if (l.event.rfind("state", 0) != 0) continue;
                State s;
                ASSERT_TRUE(parse_state(l.event, s)) << l.event;
                if (shutting_down && shutdown_state < 0) shutdown_state = int(states.size()) - 2;
                states.push_back(s);
            }
            ASSERT_GE(states.size(), 2u) << "run " << runs << keep_script(runs, script);
            EXPECT_EQ(states[0].line,
                      "state menu_cursor=0 page_no=0 redraw_flag=0 saved_selected_row=0 saved_page_no=0");
            EXPECT_EQ(states[1].line,
                      "state menu_cursor=1 page_no=0 redraw_flag=0 saved_selected_row=0 saved_page_no=0");

            // Steps [from, from + done) ran in the program; the one after them,
            // if it is in this run's share, is where the program left.
            const int done = shutdown_state >= 0 ? shutdown_state : int(states.size()) - 2;
            ASSERT_LE(from + done, to);
            for (int k = 0; k < done; ++k) {
                const int i = from + k;
                const State& was = states[size_t(k + 1)];
                const State& now = states[size_t(k + 2)];
                const std::string fault = check(was, now, steps[size_t(i)]);
                ASSERT_TRUE(fault.empty()) << fault << "\n" << where(runs, from, i) << "before: " << was.line
                                           << "\nafter:  " << now.line << keep_script(runs, script);
                if (now.menu_cursor <= largest_item_count()) max_cursor = std::max(max_cursor, now.menu_cursor);
                max_page = std::max(max_page, now.page_no);
                saved_page_changes += now.saved_page_no != was.saved_page_no;
                off_item += now.menu_cursor > largest_item_count();
                keys += steps[size_t(i)].keys;
            }
            if (from + done < to) {
                // The program left during this step: it held Esc, pressed in the
                // main menu, which leaves with menu_cursor 255. Steps after it that
                // ran while the program shut down come again in the next run.
                const int i = from + done;
                ASSERT_TRUE(steps[size_t(i)].esc) << "the program ended on a step without Esc\n"
                                                  << where(runs, from, i) << "last state: " << states.back().line
                                                  << keep_script(runs, script);
                if (shutdown_state >= 0) {
                    EXPECT_EQ(states[size_t(shutdown_state + 2)].menu_cursor, cursor_leave)
                        << where(runs, from, i) << states[size_t(shutdown_state + 2)].line;
                }
                keys += steps[size_t(i)].keys;
                from = i + 1;
            } else {
                from = to;
            }
        }

        // The walk got past the main menu: into a menu of more than its 7
        // items, and further through some page than News's 8 screens.
        EXPECT_GT(max_cursor, 7);
        EXPECT_GT(max_page, 8);
        std::printf("steps %d..%d: %ld keys in %d runs; largest menu_cursor on an item %d, page_no %d; saved_page_no "
                    "changed %d times; %d states with the Articles menu's row on no item\n",
                    first, last - 1, keys, runs, max_cursor, max_page, saved_page_changes, off_item);
    }
};

// The walk in four quarters, each from a fresh start, so that they can run side by side.
TEST_F(RandomWalk, FirstQuarterKeepsTheStateInBounds) { walk(0, total_steps / 4); }
TEST_F(RandomWalk, SecondQuarterKeepsTheStateInBounds) { walk(total_steps / 4, total_steps / 2); }
TEST_F(RandomWalk, ThirdQuarterKeepsTheStateInBounds) { walk(total_steps / 2, 3 * total_steps / 4); }
TEST_F(RandomWalk, FourthQuarterKeepsTheStateInBounds) { walk(3 * total_steps / 4, total_steps); }

}  // namespace
