// The whole program through the headless runner: start-up, intro, main menu,
// help page, tune switches and shutdown.
#include <algorithm>
#include <csignal>

#include "engine/issue_data.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/terminal.h"
#include "program_run.h"

namespace {

// The palette keeps three DAC levels per colour, so index 146 reads bytes 438 to 440. The result
// is packed as 0x00RRGGBB to compare directly with the pixels of a screenshot.
uint32_t menu_colour(int index) {
    return uint32_t(dac_level_to_8bit(menu_palette[3 * index])) << 16 |
           uint32_t(dac_level_to_8bit(menu_palette[3 * index + 1])) << 8 | dac_level_to_8bit(menu_palette[3 * index + 2]);
}

// The main-menu item drawn in the highlight colour, or 0 when none is.
int highlighted_item(const std::vector<uint32_t>& px) {
    const uint32_t selected = menu_colour(146);
    int found = 0;
    for (int item = 1; item <= 7; ++item) {
        // Item rows start 20 lines apart, from 140 for item 1 to 260 for item 7. Only 11 lines of
        // each are scanned, so the gaps between items are ignored.
        const int top = 140 + 20 * (item - 1);
        int n = 0;
        for (int y = top; y < top + 11; ++y)
            for (int x = 10; x < 200; ++x) n += px[y * 640 + x] == selected;
        // Up to 20 matching pixels out of the 11 * 190 scanned count as no highlight.
        if (n > 20) {
            // Two highlighted items give -1, which matches no expected item, so an old highlight
            // left on screen fails the test.
            if (found) return -1;
            found = item;
        }
    }
    return found;
}

class Program : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }
};

TEST_F(Program, EscAtOnceRunsTheWholeRoadAndLeavesNothingBehind) {
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(r.out.rfind("Please wait...\n", 0), 0u) << r.out;
    EXPECT_TRUE(r.files_left.empty()) << r.files_left[0];
    EXPECT_TRUE(r.err.empty()) << r.err;

    // Start-up in its order, shutdown in its order.
    const int create1 = r.find("create module01.xm"), create2 = r.find("create module02.xm");
    const int graphics = r.find("mode 101h"), text = r.find("mode 3h");
    const int delete1 = r.find("delete module01.xm"), delete2 = r.find("delete module02.xm");
    // find gives -1 for a missing line. Testing the first index against 0 and each later one
    // against its predecessor therefore proves both presence and order.
    ASSERT_TRUE(create1 >= 0 && create2 > create1 && graphics > create2) << "start-up order";
    ASSERT_TRUE(text > graphics && delete1 > text && delete2 > delete1) << "shutdown order";
    // The exit line comes directly after the second delete, so nothing else may be logged in
    // between.
    EXPECT_EQ(r.find("exit 0"), delete2 + 1);

    // Two black uploads and four fades of 71 steps.
    EXPECT_EQ(r.count("palette"), 2 + 4 * 71);

    // The exit picture fills the first 22 rows of the text screen.
    std::string expected = text_screen_to_terminal(exit_screen, 22, false);
    while (!expected.empty() && expected.back() == '\n' && expected[expected.size() - 2] == '\n') expected.pop_back();
    EXPECT_EQ(r.text, expected);
}

TEST_F(Program, IntroFollowsTheFirstTune) {
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<double> uploads;
    for (const LogLine& l : r.log)
        if (l.event.rfind("palette", 0) == 0) uploads.push_back(l.time);
    // The indices below rely on this exact count: 0 is black, 1 to 71 the title fading in, 72 to
    // 142 the title fading out, 143 black, 144 to 214 the menu fading in and 215 to 285 the last
    // fade-out. It is an ASSERT because a shorter list would be read past its end.
    ASSERT_EQ(uploads.size(), 2u + 4 * 71);
    // Title fade-in: uploads 1..71, three frame ticks apart, 3.55 s in all.
    for (int i = 2; i <= 71; ++i) EXPECT_NEAR(uploads[i] - uploads[i - 1], 0.05, 0.0011) << i;
    // The last fade-in step also lasts 0.05 s, so the fade is over one step after upload 71.
    const double title_shown = uploads[71] + 0.05;
    // The title stays until the first tune reaches song position 2 (8 to 12 s in).
    const double fade_out = uploads[72];
    EXPECT_GE(fade_out, 8.0);
    EXPECT_LE(fade_out, 12.1);
    // However early the tune gets there, the fade-out may not cut into the fade-in; the
    // millisecond allows for rounding in the logged times.
    EXPECT_GE(fade_out, title_shown - 0.001);
    // Black until position 3, a few seconds later; then the menu fades in.
    const double black = uploads[143];
    EXPECT_GT(black, uploads[142] + 0.04);
    EXPECT_GE(black - (uploads[142] + 0.05), 0.0);
    // No key works during the intro: the first wait ends only once the menu is on screen.
    const int shot_at = r.find("present", 144);
    EXPECT_GT(shot_at, 0);
}

TEST_F(Program, HelpPageAndBack) {
    // Down first moves the cursor to item 2, so that a menu that forgot its selection and came
    // back on item 1 would be noticed.
    ProgramRun r = run(
        "wait\npress Down\nwait\nshot menu\n"
        "press F1\nwait\nshot help\n"
        "press F1\npress Enter\npress Up\npress PgDn\nwait\nshot help_still\n"  // nothing acts there but Esc, F2, F3
        "press Esc\nwait\nshot back\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("menu"), shot("back"));  // the same item selected, over a clean background
    EXPECT_NE(shot("menu"), shot("help"));
    EXPECT_EQ(shot("help"), shot("help_still"));
    EXPECT_EQ(highlighted_item(pixels("back")), 2);
    // The help page draws nothing in the highlight colour where the menu items stand, so 0 also
    // shows that the menu is gone.
    EXPECT_EQ(highlighted_item(pixels("help")), 0);
}

TEST_F(Program, MenuCursorStaysWithinItsItems) {
    // The cursor starts on item 1, so six Downs bring it exactly to item 7 and the seventh has
    // nowhere to go.
    ProgramRun r = run(
        "wait\nshot first\npress Up\nwait\nshot still_first\n"
        "press Down\npress Down\npress Down\npress Down\npress Down\npress Down\nwait\nshot last\n"
        "press Down\nwait\nshot still_last\n"
        "press PgDn\npress PgUp\npress Left\npress Right\nwait\nshot untouched\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(highlighted_item(pixels("first")), 1);
    EXPECT_EQ(shot("first"), shot("still_first"));
    EXPECT_EQ(highlighted_item(pixels("last")), 7);
    EXPECT_EQ(shot("last"), shot("still_last"));
    EXPECT_EQ(shot("last"), shot("untouched"));
    // Up on the first item and Down on the last do not redraw.
    const int a = r.find("shot first"), b = r.find("shot still_first");
    // Equal pictures would not reveal a redraw with the same contents, so the present lines logged
    // between the two shots are counted as well.
    EXPECT_EQ(r.count("present", a, b), 0);
    const int c = r.find("shot last"), d = r.find("shot still_last");
    EXPECT_EQ(r.count("present", c, d), 0);
}

TEST_F(Program, EscTogetherWithAnotherKeyLeaves) {
    // Up and Down are tried on both sides of Esc, so the order in which a chord names its keys
    // must not matter.
    for (const char* chord : {"Esc Up", "Esc Down", "Esc Enter", "Up Esc", "Down Esc"}) {
        ProgramRun r = run(std::string("wait\npress ") + chord + "\nwait\nshot never\n");
        EXPECT_EQ(r.exit_code, 0) << chord << ": " << r.err;
        // The script is dropped once the program ends, so a shot that was never logged proves that
        // the chord itself left the menu.
        EXPECT_EQ(r.find("shot never"), -1) << chord;
        EXPECT_GE(r.find("mode 3h"), 0) << chord;
        EXPECT_TRUE(r.files_left.empty()) << chord;
    }
}

TEST_F(Program, EscWithF1ShowsTheHelpPageAndLeavesAfterIt) {
    // F1 is tested after Esc: the help page runs, and the menu leaves when it returns.
    ProgramRun r = run("wait\npress Esc F1\nwait\nshot help\npress Esc\nwait\nshot never\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GE(r.find("shot help"), 0);
    // A single Esc on the help page is enough to end the program, because the menu acts on the Esc
    // of the chord as soon as the page returns.
    EXPECT_EQ(r.find("shot never"), -1);
    EXPECT_EQ(highlighted_item(pixels("help")), 0);
}

TEST_F(Program, HeldKeyActsOnceAndAReleaseRearmsIt) {
    // Down stays held for 60 more frames. If a held key repeated, the cursor would be beyond item
    // 2 by the shot; the later press must move it by just one, to item 3.
    ProgramRun r = run(
        "wait\nhold Down\nwait\nframes 60\nwait\nshot held\n"
        "release Down\nwait\nshot released\n"
        "press Down\nwait\nshot again\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(highlighted_item(pixels("held")), 2);
    EXPECT_EQ(shot("held"), shot("released"));
    EXPECT_EQ(highlighted_item(pixels("again")), 3);
}

TEST_F(Program, KeypadKeysDoNothing) {
    // The script names keypad keys apart from Down, Enter and PgDn. If they acted alike, the
    // cursor would move or a page would open, and the two shots would differ.
    ProgramRun r = run("wait\nshot before\npress KpDown\npress KpEnter\npress KpPgDn\nwait\nshot after\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("before"), shot("after"));
}

TEST_F(Program, KeyHeldThroughTheIntroIsSeenByTheMenusFirstPoll) {
    // There is no wait before the hold, so the key is already down when the intro runs. The menu
    // must open with the cursor moved on from item 1 to item 2.
    ProgramRun r = run("hold Down\nwait\nshot menu\nrelease Down\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(highlighted_item(pixels("menu")), 2);
}

TEST_F(Program, TuneSwitchesDoNotRedraw) {
    // The last two Escs are both needed: the first leaves the help page, the second the menu.
    ProgramRun r = run(
        "wait\nshot a\npress F3\nwait\nframes 30\nshot b\npress F2\nwait\nshot c\n"
        "press F1\nwait\npress F3\nwait\nshot help\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const int a = r.find("shot a"), c = r.find("shot c");
    // The range stops at shot c because opening the help page after it does draw.
    EXPECT_EQ(r.count("present", a, c), 0);
    EXPECT_EQ(shot("a"), shot("c"));
    // Counting from shot a leaves out the loads made before it. F3 is pressed twice, once in the
    // menu and once on the help page, and F2 once.
    EXPECT_GE(r.count("load module02.xm", a), 2);
    EXPECT_GE(r.count("load module01.xm", a), 1);
    EXPECT_TRUE(r.files_left.empty());
}

TEST_F(Program, MusicPlays) {
    ProgramRun r = run("wait\nframes 120\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const int audio = r.find("audio frames");
    ASSERT_GE(audio, 0);
    unsigned long long frames = 0;
    int peak = 0;
    // sscanf returns the number of fields it converted, so 2 means that both the frame count and
    // the peak were read.
    ASSERT_EQ(std::sscanf(r.log[audio].event.c_str(), "audio frames %llu peak %d", &frames, &peak), 2);
    // The product is 882000 frames; the ull suffix keeps both sides of the comparison unsigned and
    // of one type.
    EXPECT_GT(frames, 44100ull * 20);
    EXPECT_GT(peak, 1000);
}

TEST_F(Program, RunsOutOfTimeTidily) {
    // The script never presses Esc, so only the limit can end this run. Text mode and the tune
    // files must still be put right.
    ProgramRun r = run("wait\n", "--limit 2");
    EXPECT_EQ(r.exit_code, 124);
    EXPECT_TRUE(r.files_left.empty());
    EXPECT_GE(r.find("mode 3h"), 0);
}

// --- failures --------------------------------------------------------------

class ProgramFaults : public ProgramTest {};

TEST_F(ProgramFaults, MissingArchiveEndsBeforeAnyFileIsWritten) {
    ProgramRun r = run("wait\npress Esc\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("quorbin4.dat: cannot open"), std::string::npos) << r.err;
    // Exactly one newline means that the error is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.find("create"), -1);
    EXPECT_TRUE(r.files_left.empty());
}

TEST_F(ProgramFaults, MissingOrShortEntriesEndBeforeAnyFileIsWritten) {
    struct Case {
        const char* what;
        const char* entry;
        size_t keep;  // bytes of the entry kept; SIZE_MAX: left out
        const char* message;
    };
    const Case cases[] = {
        {"no font", "fontdata.dat", SIZE_MAX, "entry \"fontdata.dat\": not found"},
        {"no second tune", "mod02.xm", SIZE_MAX, "entry \"mod02.xm\": not found"},
        {"short title", "title.dat", 307199, "entry \"title.dat\" holds 307199 bytes, 307200 needed"},
        {"short font", "fontdata.dat", 1000, "entry \"fontdata.dat\" holds 1000 bytes, 64000 needed"},
    };
    for (const Case& c : cases) {
        std::vector<PackInput> inputs;
        for (PackInput& in : stand_in_inputs()) {
            if (in.name == c.entry) {
                if (c.keep == SIZE_MAX) continue;
                // The entry is shortened before packing, so the archive itself stays well formed
                // and only the check of the size needed can fail. For title.dat that is by a
                // single byte, 307199 against 307200.
                in.data.resize(c.keep);
            }
            inputs.push_back(in);
        }
        use_archive(inputs);
        ProgramRun r = run("wait\npress Esc\n");
        EXPECT_EQ(r.exit_code, 3) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.find("create"), -1) << c.what;
        EXPECT_TRUE(r.files_left.empty()) << c.what;
    }
}

TEST_F(ProgramFaults, ATuneThatIsNotAModuleEndsThroughTheSoundKit) {
    std::vector<PackInput> inputs = stand_in_inputs();
    // The entry is sound as far as the archive goes, so start-up writes it out as module02.xm. The
    // fault appears only when F3 loads it, hence exit code 255 and not 3.
    inputs[1].data = std::vector<uint8_t>(5000, 'x');  // mod02.xm
    use_archive(inputs);
    ProgramRun r = run("wait\npress F3\nwait\nshot never\n");
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.err.rfind("MIDAS Error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("module02.xm"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_GE(r.find("mode 3h"), 0);  // back in text mode
    EXPECT_TRUE(r.files_left.empty());
}

TEST(RunnerScript, EachCommandParsesAndABadLineIsRefusedWithItsNumber) {
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(parse_script("wait # comment\npress Esc F1\nhold Up\nrelease Up\nframes 3\nshot a\nclose\n"
                             "signal INT\nsignal TERM\nsignal HUP\nremove module01.xm\ncorrupt module02.xm\nstate\n\n",
                             commands, error))
        << error;
    // The script has 14 lines, but the blank last one yields no command, and the comment after
    // wait is dropped.
    ASSERT_EQ(commands.size(), 13u);
    EXPECT_EQ(commands[1].keys.size(), 2u);
    EXPECT_EQ(commands[7].signal_number, SIGINT);
    EXPECT_EQ(commands[8].signal_number, SIGTERM);
    EXPECT_EQ(commands[9].signal_number, SIGHUP);
    EXPECT_EQ(commands[10].name, "module01.xm");

    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"jump", "unknown command \"jump\""},       {"press", "press needs a key"},
        {"press Shift", "unknown key \"Shift\""},    {"hold A B", "hold takes one key"},
        {"frames -1", "frames takes a number"},      {"frames 2x", "frames takes a number"},
        {"shot ../x", "is not a plain file name"},   {"shot log", "is not a plain file name"},
        {"signal KILL", "signal takes INT, TERM or HUP"}, {"close now", "close takes no argument"},
        {"remove ../quorbin4.dat", "is not a plain file name"}, {"corrupt", "corrupt takes a file name"},
        {"state 1", "state takes no argument"},
    };
    for (const auto& b : bad) {
        commands.clear();
        EXPECT_FALSE(parse_script(std::string("wait\n") + b.line + "\n", commands, error)) << b.line;
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << b.line << ": " << error;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.line << ": " << error;
    }
}

}  // namespace
