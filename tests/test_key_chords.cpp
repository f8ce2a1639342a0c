// Keys seen together in one poll, in every menu and page: each routine tests
// its keys in its own order, and every key that is down acts in that order on
// what the earlier ones left. The order shows where two keys meet: F1 with an
// arrow (the help page releases the keys tested after F1, and puts back only
// what its caller keeps), Enter with a move or a tune key, Up with Down, F2
// with F3. And keys still down when a routine starts: some routines release
// them before their first poll, others let that poll see them.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/keyboard.h"
#include "engine/page_state.h"
#include "engine/tune.h"
#include "fake_backend.h"
#include "platform/core/backend.h"
#include "platform/core/core_internal.h"
#include "platform/headless/headless_backend.h"
#include "platform/core/service.h"
#include "platform/sound/sound_kit.h"
#include "program_run.h"
#include "screen_helpers.h"

namespace {

using section_tests::presses;

std::string press(const std::string& keys, int times = 1) { return presses(keys, times); }

// From the start to main-menu item k opened.
std::string main_item(int k) { return section_tests::open_main_item(k); }

// Places in the issue, from the start, waiting there.
const std::string main_menu_1 = "wait\n";
const std::string main_menu_2 = "wait\n" + press("Down") + "wait\n";
const std::string editorial_menu_at = main_item(1);
std::string editorial_page_screen(int s) { return main_item(1) + press("Enter") + press("Down", s - 1) + "wait\n"; }
std::string contact_screen(int s) { return main_item(1) + press("Down") + press("Enter") + press("Down", s - 1) + "wait\n"; }
const std::string credits_at = main_item(1) + press("Down", 2) + press("Enter") + "wait\n";
const std::string charts_menu_at = main_item(2);
const std::string polish_menu_at = main_item(2) + press("Enter") + "wait\n";
const std::string world_menu_at = main_item(2) + press("Down") + press("Enter") + "wait\n";
std::string polish_chart(int k) { return polish_menu_at + press("Down", k - 1) + press("Enter") + "wait\n"; }
std::string world_chart(int k) { return world_menu_at + press("Down", k - 1) + press("Enter") + "wait\n"; }
std::string voters_screen(int s) { return main_item(2) + press("Down", 2) + press("Enter") + press("Down", s - 1) + "wait\n"; }
std::string news_screen(int s) { return main_item(3) + press("Down", s - 1) + "wait\n"; }
const std::string messages_menu_at = main_item(4);
std::string volume_screen(int v, int s) {
    return main_item(4) + press("Down", v - 1) + press("Enter") + press("Down", s - 1) + "wait\n";
}
std::string articles_at(int page, int row) {
    return main_item(5) + press("PgDn", page - 1) + press("Down", row - 1) + "wait\n";
}
std::string article_screen(int page, int row, int s) {
    return articles_at(page, row) + press("Enter") + press("Down", s - 1) + "wait\n";
}
std::string groups_at(int item) { return main_item(6) + press("Down", item - 1) + "wait\n"; }
std::string group_screen(int item, int s) { return groups_at(item) + press("Enter") + press("Down", s - 1) + "wait\n"; }
std::string results_at(int item) { return main_item(7) + press("Down", item - 1) + "wait\n"; }
std::string results_screen(int item, int s) { return results_at(item) + press("Enter") + press("Down", s - 1) + "wait\n"; }

// Enough Esc presses to come back from the deepest routine and end the run.
const std::string leave_all = press("Esc", 6);

struct Chord {
    const char* where;
    std::string at;       // from the start to the routine, waiting there
    const char* keys;     // pressed together, seen by one poll
    bool help;            // the chord shows the help page (left again with Esc)
    std::string want;     // from the start to the screen the chord must lead to
    int cursor;           // menu_cursor afterwards, -1: not checked
    int page;             // page_no afterwards, -1: not checked
    const char* events;   // tune loads (1 first tune, 2 second) and presents (P), in order
};

// The state line of the runner's log: menu_cursor and page_no.
bool parse_state(const std::string& event, int& cursor, int& page) {
    return std::sscanf(event.c_str(), "state menu_cursor=%d page_no=%d", &cursor, &page) == 2;
}

class KeyChords : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    // The screen that a plain walk shows, run once per walk.
    const std::vector<uint8_t>& screen_of(const std::string& walk) {
        auto it = screens_.find(walk);
        if (it != screens_.end()) return it->second;
        ProgramRun r = run(walk + "shot want\n" + leave_all);
        EXPECT_EQ(r.exit_code, 0) << walk << r.err;
        return screens_[walk] = shot("want");
    }

    void check(const Chord& c) {
        const std::string what = std::string(c.where) + ", " + c.keys;
        // The help page looks the same over every routine.
        const std::vector<uint8_t> help = screen_of(main_menu_1 + press("F1") + "wait\n");
        const std::vector<uint8_t> want = screen_of(c.want);

        ProgramRun r = run(c.at + "state\npress " + c.keys + "\nwait\n" +
                           (c.help ? "shot help\npress Esc\nwait\n" : "") + "shot got\nstate\n" + leave_all);
        ASSERT_EQ(r.exit_code, 0) << what << ": " << r.err;
        const int before = r.find("state"), after = r.find("state", before + 1);
        ASSERT_TRUE(before >= 0 && after > before) << what;
        std::string events;
        for (int i = before + 1; i < after; ++i) {
            const std::string& e = r.log[i].event;
            if (e == "load module01.xm") {
                events += '1';
            } else if (e == "load module02.xm") {
                events += '2';
            } else if (e == "present") {
                events += 'P';
            } else if (e.rfind("load", 0) == 0) {
                events += '?';
            }
        }
        EXPECT_EQ(events, c.events) << what;
        int cursor = 0, page = 0;
        ASSERT_TRUE(parse_state(r.log[after].event, cursor, page)) << what << ": " << r.log[after].event;
        if (c.cursor >= 0) {
            EXPECT_EQ(cursor, c.cursor) << what << ": menu_cursor";
        }
        if (c.page >= 0) {
            EXPECT_EQ(page, c.page) << what << ": page_no";
        }
        if (c.help) {
            EXPECT_EQ(shot("help"), help) << what << ": the help page";
        }
        EXPECT_EQ(shot("got"), want) << what << ": the screen afterwards";
    }

    std::map<std::string, std::vector<uint8_t>> screens_;
};

// Where F1 is tested before the arrows, the help page drops the arrow and the
// routine comes back where it was; where it is tested after them, the arrow
// has moved the cursor first, and the help page brings back the moved one.
// A page that does not keep page_no comes back on screen 1 either way.
TEST_F(KeyChords, MainMenuAndEditorial) {
    const Chord rows[] = {
        // Main menu: Esc, Up, Down, F1, F2, F3, Enter.
        {"main menu, item 1", main_menu_1, "Down F1", true, main_menu_2, 2, -1, "PP"},
        {"main menu, item 1", main_menu_1, "Up Down", false, main_menu_2, 2, -1, "P"},
        {"main menu, item 2", main_menu_2, "Up Down", false, main_menu_2, 2, -1, "P"},
        {"main menu, item 1", main_menu_1, "Down Enter", false, charts_menu_at, 1, -1, "P"},
        {"main menu, item 1", main_menu_1, "F2 F3", false, main_menu_1, 1, -1, "12"},
        {"main menu, item 1", main_menu_1, "F3 Enter", false, editorial_menu_at, 1, -1, "2P"},
        {"main menu, item 1", main_menu_1, "F1 F2", true, main_menu_1, 1, -1, "PP"},
        // Editorial menu: Esc, Up, Down, F1, F2, F3, Enter.
        {"Editorial menu, item 1", editorial_menu_at, "Down F1", true, editorial_menu_at + press("Down") + "wait\n",
         2, -1, "PP"},
        {"Editorial menu, item 1", editorial_menu_at, "Up Down", false, editorial_menu_at + press("Down") + "wait\n",
         2, -1, "P"},
        {"Editorial menu, item 1", editorial_menu_at, "Down Enter", false, contact_screen(1), 1, 1, "P"},
        {"Editorial menu, item 1", editorial_menu_at, "F2 F3", false, editorial_menu_at, 1, -1, "12"},
        {"Editorial menu, item 1", editorial_menu_at, "F2 Enter", false, editorial_page_screen(1), 1, 1, "1P"},
        {"Editorial menu, item 1", editorial_menu_at, "F3 Enter", false, editorial_page_screen(1), 1, 1, "2P"},
        // Editorial pages: Esc, Up, Down, F1, F2, F3 (Esc, F1, F2, F3 on one screen).
        {"editorial, screen 1", editorial_page_screen(1), "Up Down", false, editorial_page_screen(2), 1, 2, "P"},
        {"editorial, screen 6", editorial_page_screen(6), "Up Down", false, editorial_page_screen(6), 1, 6, "P"},
        {"editorial, screen 3", editorial_page_screen(3), "Down F1", true, editorial_page_screen(1), 1, 1, "PP"},
        {"editorial, screen 2", editorial_page_screen(2), "F2 F3", false, editorial_page_screen(2), 1, 2, "12"},
        {"contact, screen 1", contact_screen(1), "Up Down", false, contact_screen(2), 1, 2, "P"},
        {"contact, screen 2", contact_screen(2), "Up Down", false, contact_screen(2), 1, 2, "P"},
        {"credits", credits_at, "Up Down", false, credits_at, 1, 1, ""},
        {"credits", credits_at, "F2 F3", false, credits_at, 1, 1, "12"},
    };
    for (const Chord& c : rows) check(c);
}

TEST_F(KeyChords, ChartsAndNews) {
    const Chord rows[] = {
        // Charts menus: Esc, F1, Up, Down, F2, F3, Enter.
        {"Charts menu, item 1", charts_menu_at, "Down F1", true, charts_menu_at, 1, -1, "PP"},
        {"Charts menu, item 1", charts_menu_at, "Up Down", false, charts_menu_at + press("Down") + "wait\n", 2, -1,
         "P"},
        {"Charts menu, item 1", charts_menu_at, "Down Enter", false, world_menu_at, 1, -1, "P"},
        {"Charts menu, item 2", charts_menu_at + press("Down") + "wait\n", "Down Enter", false, voters_screen(1), 1, 1,
         "P"},
        {"Charts menu, item 1", charts_menu_at, "F2 F3", false, charts_menu_at, 1, -1, "12"},
        {"Charts menu, item 1", charts_menu_at, "F2 Enter", false, polish_menu_at, 1, -1, "1P"},
        {"Polish charts, item 1", polish_menu_at, "Down F1", true, polish_menu_at, 1, -1, "PP"},
        {"Polish charts, item 1", polish_menu_at, "Down Enter", false, polish_chart(2), 1, 1, "P"},
        {"World charts, item 1", world_menu_at, "Down F1", true, world_menu_at, 1, -1, "PP"},
        {"World charts, item 6", world_menu_at + press("Down", 5) + "wait\n", "Down Enter", false, world_chart(7), 1,
         1, "P"},
        // A chart table: Esc, F1, F2, F3.
        {"Polish chart 1", polish_chart(1), "F2 F3", false, polish_chart(1), 1, 1, "12"},
        {"Polish chart 1", polish_chart(1), "Up Down", false, polish_chart(1), 1, 1, ""},
        {"World chart 3", world_chart(3), "F1 F3", true, world_chart(3), 1, 1, "PP"},
        // The voters list: Esc, F1, Up, Down, F2, F3.
        {"voters list, screen 1", voters_screen(1), "Up Down", false, voters_screen(2), 1, 2, "P"},
        {"voters list, screen 2", voters_screen(2), "Up Down", false, voters_screen(2), 1, 2, "P"},
        {"voters list, screen 2", voters_screen(2), "Up F1", true, voters_screen(1), 1, 1, "PP"},
        {"voters list, screen 1", voters_screen(1), "F2 F3", false, voters_screen(1), 1, 1, "12"},
        // News: Esc, F1, Up, Down, F2, F3.
        {"News, screen 1", news_screen(1), "Up Down", false, news_screen(2), 1, 2, "P"},
        {"News, screen 8", news_screen(8), "Up Down", false, news_screen(8), 1, 8, "P"},
        {"News, screen 3", news_screen(3), "Down F1", true, news_screen(1), 1, 1, "PP"},
        {"News, screen 2", news_screen(2), "F2 F3", false, news_screen(2), 1, 2, "12"},
    };
    for (const Chord& c : rows) check(c);
}

TEST_F(KeyChords, MessagesGroupsAndResults) {
    const Chord rows[] = {
        // Messages menu: Esc, F1, Up, Down, F2, F3, Enter.
        {"Messages menu, item 1", messages_menu_at, "Down F1", true, messages_menu_at, 1, -1, "PP"},
        {"Messages menu, item 1", messages_menu_at, "Up Down", false, messages_menu_at + press("Down") + "wait\n", 2,
         -1, "P"},
        {"Messages menu, item 1", messages_menu_at, "Down Enter", false, volume_screen(2, 1), 1, 1, "P"},
        {"Messages menu, item 1", messages_menu_at, "F2 F3", false, messages_menu_at, 1, -1, "12"},
        // The volumes: Esc, F1, Up, Down, F2, F3.
        {"Messages A-H, screen 1", volume_screen(1, 1), "F2 F3", false, volume_screen(1, 1), 1, 1, "12"},
        {"Messages I-R, screen 1", volume_screen(2, 1), "F2 F3", false, volume_screen(2, 1), 1, 1, "12"},
        {"Messages S-Z, screen 1", volume_screen(3, 1), "F2 F3", false, volume_screen(3, 1), 1, 1, "12"},
        {"Messages A-H, screen 1", volume_screen(1, 1), "Up Down", false, volume_screen(1, 2), 1, 2, "P"},
        {"Messages S-Z, screen 16", volume_screen(3, 16), "Up Down", false, volume_screen(3, 16), 1, 16, "P"},
        {"Messages I-R, screen 3", volume_screen(2, 3), "Down F1", true, volume_screen(2, 1), 1, 1, "PP"},
        // Polish Groups menu, cursor in page_no: Esc, F1, Up, Down, Left, Right, F2, F3, Enter.
        {"Groups menu, item 1", groups_at(1), "Down F1", true, groups_at(1), 1, 1, "PP"},
        {"Groups menu, item 16", groups_at(16), "Left F1", true, groups_at(16), 1, 16, "PP"},
        {"Groups menu, item 1", groups_at(1), "Up Down", false, groups_at(2), 1, 2, "P"},
        {"Groups menu, item 1", groups_at(1), "Down Enter", false, group_screen(2, 1), 1, 1, "P"},
        {"Groups menu, item 15", groups_at(15), "Up Enter", false, group_screen(14, 1), 1, 1, "P"},
        {"Groups menu, item 1", groups_at(1), "F2 F3", false, groups_at(1), 1, 1, "12"},
        {"Groups menu, item 1", groups_at(1), "F3 Enter", false, group_screen(1, 1), 1, 1, "2P"},
        // A group page, screen kept over the help page: Esc, F1, Up, Down, F2, F3.
        {"group 7, screen 2", group_screen(7, 2), "Down F1", true, group_screen(7, 2), 1, 2, "PP"},
        {"group 7, screen 2", group_screen(7, 2), "Up F1", true, group_screen(7, 2), 1, 2, "PP"},
        {"group 7, screen 1", group_screen(7, 1), "Up Down", false, group_screen(7, 2), 1, 2, "P"},
        {"group 7, screen 1", group_screen(7, 1), "F2 F3", false, group_screen(7, 1), 1, 1, "12"},
        // Results menu: Esc, F1, Up, Down, F2, F3, Enter.
        {"Results menu, item 1", results_at(1), "Down F1", true, results_at(1), 1, -1, "PP"},
        {"Results menu, item 1", results_at(1), "Up Down", false, results_at(2), 2, -1, "P"},
        {"Results menu, item 1", results_at(1), "Down Enter", false, results_screen(2, 1), 1, 1, "P"},
        {"Results menu, item 1", results_at(1), "F2 F3", false, results_at(1), 1, -1, "12"},
        // A Results page: Esc, F1, Up, Down, F2, F3.
        {"Results 1, screen 1", results_screen(1, 1), "F2 F3", false, results_screen(1, 1), 1, 1, "12"},
        {"Results 1, screen 1", results_screen(1, 1), "Up Down", false, results_screen(1, 2), 1, 2, "P"},
        {"Results 1, screen 3", results_screen(1, 3), "Down F1", true, results_screen(1, 1), 1, 1, "PP"},
    };
    for (const Chord& c : rows) check(c);
}

TEST_F(KeyChords, ArticlesMenuAndPages) {
    const Chord rows[] = {
        // Articles menu: Esc, F1, Up, Down, PgDn, PgUp, the row clamps, F2, F3, Enter.
        {"Articles menu, page 1 row 1", articles_at(1, 1), "Down F1", true, articles_at(1, 1), 1, 1, "PP"},
        {"Articles menu, page 2 row 3", articles_at(2, 3), "PgUp F1", true, articles_at(1, 3), 3, 1, "PP"},
        {"Articles menu, page 1 row 1", articles_at(1, 1), "Up Down", false, articles_at(1, 2), 2, 1, "P"},
        {"Articles menu, page 1 row 1", articles_at(1, 1), "Down Enter", false, article_screen(1, 2, 1), 1, 1, "P"},
        {"Articles menu, page 1 row 5", articles_at(1, 5), "PgDn Enter", false, article_screen(2, 1, 1), 1, 1, "P"},
        {"Articles menu, page 6 row 2", articles_at(6, 2), "Down Enter", false, article_screen(6, 2, 1), 1, 1, "P"},
        {"Articles menu, page 1 row 1", articles_at(1, 1), "F2 F3", false, articles_at(1, 1), 1, 1, "12"},
        {"Articles menu, page 1 row 1", articles_at(1, 1), "F3 Enter", false, article_screen(1, 1, 1), 1, 1, "2P"},
        // Article pages; VARIA 4 tests F1 before the arrows, SCENA 11 after them:
        // F1 with an arrow comes back on screen 1 in both.
        {"VARIA 4, screen 1", article_screen(7, 4, 1), "F2 F3", false, article_screen(7, 4, 1), 1, 1, "12"},
        {"VARIA 4, screen 1", article_screen(7, 4, 1), "Up Down", false, article_screen(7, 4, 2), 1, 2, "P"},
        {"VARIA 4, screen 2", article_screen(7, 4, 2), "Down F1", true, article_screen(7, 4, 1), 1, 1, "PP"},
        {"SCENA 11, screen 2", article_screen(1, 11, 2), "Down F1", true, article_screen(1, 11, 1), 1, 1, "PP"},
        {"SCENA 11, screen 1", article_screen(1, 11, 1), "Up Down", false, article_screen(1, 11, 2), 1, 2, "P"},
        {"SCENA 11, screen 6", article_screen(1, 11, 6), "Up Down", false, article_screen(1, 11, 6), 1, 6, "P"},
        {"SCENA 11, screen 1", article_screen(1, 11, 1), "F2 F3", false, article_screen(1, 11, 1), 1, 1, "12"},
        {"SCENA 11, screen 2", article_screen(1, 11, 2), "F1 F2", true, article_screen(1, 11, 1), 1, 1, "PP"},
    };
    for (const Chord& c : rows) check(c);
}

// --- keys already down when a routine starts ---------------------------------
//
// A script's chord is released at the program's next poll, which is the first
// poll of the routine that the chord opened, so keys held with the opening
// Enter are staged here in the test process: each chord comes down at one key
// test of the program, and is not released. After the chords, F4 (tested by
// no routine) comes down, so that the routine opened last polls once with the
// held keys, and then Esc at every key test, until the whole nest has left.

// A back end that notes the page state at every key test, and the run's log.
class TracingBackend : public FakeBackend {
public:
    void pump_input(const ServiceState& at) override {
        // A service point may pump twice (before and after a sleep); count each key test once.
        if (at.kind == ServiceKind::key_test && at.number != last_service_point) {
            ++key_tests;
            last_service_point = at.number;
        }
        if (!states.count(key_tests)) states[key_tests] = {menu_cursor, page_no};
    }
    void log(const char* line) override { lines.emplace_back(line); }

    uint64_t key_tests = 0, last_service_point = 0;
    std::map<uint64_t, std::pair<int32_t, int32_t>> states;  // by key test: menu_cursor, page_no
    std::vector<std::string> lines;
};

// Each key's break (re-arming a key that an earlier chord left down), then its make.
std::vector<uint8_t> chord_bytes(const std::vector<std::string>& keys) {
    std::vector<uint8_t> bytes;
    for (const std::string& k : keys) {
        std::vector<uint8_t> make = key_make_bytes(k);
        std::vector<uint8_t> brk = make;
        brk.back() |= 0x80;
        bytes.insert(bytes.end(), brk.begin(), brk.end());
        bytes.insert(bytes.end(), make.begin(), make.end());
    }
    return bytes;
}

struct Held {
    const char* what;
    std::vector<std::vector<std::string>> chords;  // from the main menu's first poll on
    int page;                                      // page_no once the routine opened last has polled once
    int first_tune_loads;                          // loads of the first tune in the whole run, -1: not checked
};

TEST(KeyChordsInProcess, KeysDownWhenARoutineStarts) {
    // The tune files the program writes at start-up, where switch_tune looks for them.
    TempDir dir;
    for (const char* n : {"1", "2"})
        std::filesystem::copy_file(std::string(QUORBIN_BUILD_DIR) + "/issue-entries/mod0" + n + ".xm",
                                   dir.file(std::string("module0") + n + ".xm"));
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());

    // page_no starts at 77, which no routine sets: a menu that opened nothing leaves it there.
    const Held rows[] = {
        // Released before the first poll: the Enter that opened the routine opens nothing.
        {"Editorial menu, Enter held", {{"Enter"}}, 77, -1},
        {"Results menu, Enter held", {{"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Enter"}}, 77, -1},
        // Released on entry: Down held with the Enter does not step the page.
        {"Results page 2, Down held",
         {{"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Enter"}, {"Down", "Enter"}}, 1, -1},
        {"SCENA 2, Down held", {{"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Enter"}, {"Down", "Enter"}}, 1, -1},
        // Not released: the first poll sees the held key and acts on it.
        {"News, Down held", {{"Down"}, {"Down", "Enter"}}, 2, -1},
        {"contact page, Down held", {{"Enter"}, {"Down", "Enter"}}, 2, -1},
        {"voters list, Down held", {{"Down"}, {"Enter"}, {"Down"}, {"Down", "Enter"}}, 2, -1},
        {"group 7, Down held",
         {{"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Enter"}, {"Down"}, {"Down"}, {"Down"}, {"Down"}, {"Down"},
          {"Down", "Enter"}},
         2, -1},
        // A chart table tests no arrow: F2 held with the Enter plays the tune a second time.
        {"Polish chart 1, F2 held", {{"Down"}, {"Enter"}, {"Enter"}, {"F2", "Enter"}}, 1, 2},
    };

    TracingBackend b;
    set_backend(&b);
    sound_set_defaults();
    sound_init();
    for (const Held& h : rows) {
        b.states.clear();
        b.lines.clear();
        keyboard_remove();
        keyboard_install();
        setup_one_shot_keys();
        for (const auto& c : h.chords) {
            const std::vector<uint8_t> bytes = chord_bytes(c);
            platform_key_chord(bytes.data(), int(bytes.size()));
        }
        const std::vector<uint8_t> f4 = chord_bytes({"F4"}), esc = chord_bytes({"Esc"});
        platform_key_chord(f4.data(), int(f4.size()));
        for (int i = 0; i < 8; ++i) platform_key_chord(esc.data(), int(esc.size()));
        page_no = 77;
        const uint64_t first = b.key_tests + 1;
        main_menu();
        while (platform_busy()) service_point(ServiceKind::key_test);
        keyboard_remove();

        // Key test k delivers chord k; the one after F4's notes what its poll did.
        const uint64_t after_f4 = first + h.chords.size() + 1;
        ASSERT_TRUE(b.states.count(after_f4)) << h.what;
        EXPECT_EQ(b.states[after_f4].second, h.page) << h.what << ": page_no";
        EXPECT_EQ(menu_cursor, 255) << h.what << ": the main menu left";
        if (h.first_tune_loads >= 0) {
            int loads = 0;
            for (const std::string& l : b.lines) loads += l == "load module01.xm";
            EXPECT_EQ(loads, h.first_tune_loads) << h.what;
        }
    }
    sound_stop_module(tune_handle);
    sound_free_module(tune_handle);
    tune_handle = nullptr;
    sound_close();
    set_backend(&fake_backend());
    std::filesystem::current_path(home);
}

}  // namespace
