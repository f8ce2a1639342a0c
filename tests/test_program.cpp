// The whole program through the headless runner: start-up, intro, main menu,
// help page, tune switches and shutdown.
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <array>
#include <csignal>

#include "engine/issue_data.h"
#include "issue/gen/xm_writer.h"
#include "platform/core/dac_colour.h"
#include "platform/headless/headless_backend.h"
#include "platform/term/terminal.h"
#include "program_run.h"
#include "screen_helpers.h"

namespace {

using section_tests::main_menu_item;

class Program : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }
};

TEST_F(Program, EscAtOnceRunsTheWholeRoadAndLeavesNothingBehind) {
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Please wait...\n", 0), 0u) << r.out;
    EXPECT_TRUE(r.files_left.empty()) << r.files_left[0];
    EXPECT_TRUE(r.err.empty()) << r.err;

    // Start-up in its order, shutdown in its order.
    const int create1 = r.find("create module01.xm"), create2 = r.find("create module02.xm");
    const int graphics = r.find("mode 101h"), text = r.find("mode 3h");
    const int delete1 = r.find("delete module01.xm"), delete2 = r.find("delete module02.xm");
    ASSERT_TRUE(create1 >= 0 && create2 > create1 && graphics > create2) << "start-up order";
    ASSERT_TRUE(text > graphics && delete1 > text && delete2 > delete1) << "shutdown order";
    EXPECT_EQ(r.find("exit 0"), delete2 + 1);

    // Two black uploads and four fades of 71 steps.
    EXPECT_EQ(r.count("palette"), 2 + 4 * 71);

    // The exit picture fills the first 22 rows of the text screen.
    EXPECT_EQ(r.text, without_trailing_blank_lines(text_screen_to_terminal(exit_screen, 22, false)));
}

TEST_F(Program, IntroFollowsTheFirstTune) {
    // Keys pressed and released while the title fades in, stands, and while
    // the menu fades in: the intro tests no key, so none of them changes it.
    ProgramRun r = run(
        "frames 60\nstate\nhold Esc\nframes 3\nrelease Esc\n"
        "frames 240\nhold F1\nframes 3\nrelease F1\nhold Enter\nframes 3\nrelease Enter\n"
        "hold F3\nframes 3\nrelease F3\n"
        "frames 520\nhold Down\nframes 3\nrelease Down\nhold F2\nframes 3\nrelease F2\nstate\n"
        "wait\nstate\nshot menu\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<double> uploads;
    for (const LogLine& l : r.log)
        if (l.event.rfind("palette", 0) == 0) uploads.push_back(l.time);
    ASSERT_EQ(uploads.size(), 2u + 4 * 71);
    // Title fade-in: uploads 1..71, three frame ticks apart, 3.55 s in all.
    for (int i = 2; i <= 71; ++i) EXPECT_NEAR(uploads[i] - uploads[i - 1], 0.05, 0.0011) << i;
    const double title_shown = uploads[71] + 0.05;
    // The title stays until the first tune reaches song position 2 (8 to 12 s in).
    const double fade_out = uploads[72];
    EXPECT_GE(fade_out, 8.0);
    EXPECT_LE(fade_out, 12.1);
    EXPECT_GE(fade_out, title_shown - 0.001);
    // Black until position 3, a few seconds later; then the menu fades in.
    const double black = uploads[143];
    EXPECT_GT(black, uploads[142] + 0.04);
    EXPECT_GE(black - (uploads[142] + 0.05), 0.0);

    // The keys came while the intro ran: after the first upload, before the
    // menu's fade-in ended, and before the main menu had started.
    const int first_key = r.find("state"), last_key = r.find("state", first_key + 1);
    const int menu = r.find("state", last_key + 1);
    ASSERT_TRUE(first_key >= 0 && last_key > first_key && menu > last_key);
    EXPECT_GT(r.log[first_key].time, uploads[0]);
    EXPECT_LT(r.log[last_key].time, uploads.back());
    EXPECT_EQ(r.log[last_key].event.rfind("state menu_cursor=0 ", 0), 0u) << r.log[last_key].event;
    // None of them did anything: no tune switch (only start-up's load), no help
    // page (it would set page_no to 1), no section, no move, no end.
    EXPECT_EQ(r.count("load", 0, menu), 1);
    EXPECT_EQ(r.log[menu].event.rfind("state menu_cursor=1 page_no=0 ", 0), 0u) << r.log[menu].event;
    EXPECT_EQ(main_menu_item(pixels("menu")), 1);
    EXPECT_EQ(r.count("mode", 0, menu), 1);  // still in the graphics mode of start-up
}

// The digest the log gives for the DAC: FNV-1a over the 768 levels in entry order.
uint32_t palette_digest(const std::array<uint8_t, 768>& levels) {
    uint32_t h = 2166136261u;
    for (uint8_t level : levels) h = (h ^ level) * 16777619u;
    return h;
}

// The palette after `steps` steps of a fade: up from black toward `target`, or
// down to black from `from`, one level a step for every byte.
std::array<uint8_t, 768> fade_up(const uint8_t* target, int steps) {
    std::array<uint8_t, 768> p{};
    for (int j = 0; j < 768; ++j) p[j] = uint8_t(std::min<int>(target[j], steps));
    return p;
}
std::array<uint8_t, 768> fade_down(const uint8_t* from, int steps) {
    std::array<uint8_t, 768> p{};
    for (int j = 0; j < 768; ++j) p[j] = uint8_t(std::max<int>(from[j] - steps, 0));
    return p;
}

std::vector<uint32_t> palette_uploads(const ProgramRun& r) {
    std::vector<uint32_t> v;
    for (const LogLine& l : r.log)
        if (l.event.rfind("palette ", 0) == 0) v.push_back(uint32_t(std::stoul(l.event.substr(8), nullptr, 16)));
    return v;
}

TEST_F(Program, EveryFadeStepsOneLevelAtATime) {
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<uint32_t> uploads = palette_uploads(r);
    ASSERT_EQ(uploads.size(), 2u + 4 * 71);
    const std::array<uint8_t, 768> black{};
    // Uploads: black, title in (1..71), title out (72..142), black, menu in
    // (144..214), menu out (215..285).
    struct Step {
        const char* what;
        size_t upload;
        std::array<uint8_t, 768> palette;
    };
    const Step steps[] = {
        {"black at the start", 0, black},
        {"title in, step 1", 1, fade_up(title_palette, 1)},
        {"title in, step 20", 20, fade_up(title_palette, 20)},
        {"title in, step 63", 63, fade_up(title_palette, 63)},
        {"title in, last step", 71, fade_up(title_palette, 71)},
        {"title out, step 1", 72, fade_down(title_palette, 1)},
        {"title out, step 30", 101, fade_down(title_palette, 30)},
        {"title out, step 62", 133, fade_down(title_palette, 62)},
        {"title out, last step", 142, black},
        {"black under the menu", 143, black},
        {"menu in, step 40", 183, fade_up(menu_palette, 40)},
        {"menu in, last step", 214, fade_up(menu_palette, 71)},
        {"menu out, step 10", 224, fade_down(menu_palette, 10)},
        {"menu out, step 62", 276, fade_down(menu_palette, 62)},
        {"menu out, last step", 285, black},
    };
    for (const Step& s : steps) EXPECT_EQ(uploads[s.upload], palette_digest(s.palette)) << s.what;
    // The palettes are reached exactly.
    EXPECT_EQ(palette_digest(fade_up(title_palette, 71)), palette_digest(fade_up(title_palette, 63)));
    std::array<uint8_t, 768> menu{};
    std::copy(menu_palette, menu_palette + 768, menu.begin());
    EXPECT_EQ(uploads[214], palette_digest(menu));
}

// When the first tune's song positions 2 and 3 begin, in seconds of play.
std::pair<double, double> first_tune_positions(const std::vector<uint8_t>& xm) {
    openmpt::module mod(xm.data(), xm.size());
    const double two = mod.set_position_order_row(2, 0);
    const double three = mod.set_position_order_row(3, 0);
    return {two, three};
}

std::vector<double> palette_times(const ProgramRun& r) {
    std::vector<double> v;
    for (const LogLine& l : r.log)
        if (l.event.rfind("palette", 0) == 0) v.push_back(l.time);
    return v;
}

TEST_F(Program, AKeyHeldThroughTheIntroDoesNotShortenIt) {
    const auto [two, three] = first_tune_positions(stand_in_entry("mod01.xm"));
    ASSERT_GT(two, 4.0) << "the title must be up before the tune reaches position 2";
    for (const char* key : {"Down", "PgDn", "F3"}) {
        ProgramRun r = run(std::string("hold ") + key + "\nwait\nframes 2\nrelease " + key + "\nwait\npress Esc\n");
        ASSERT_EQ(r.exit_code, 0) << key << ": " << r.err;
        const std::vector<double> t = palette_times(r);
        ASSERT_GE(t.size(), 145u) << key;
        const double started = t[0];  // the clock starts with the program; the tune with the first upload
        // The title fades out once the tune has reached position 2, and the menu
        // fades in once it has reached position 3: not before, not much later.
        EXPECT_GE(t[72] - started, two - 0.02) << key;
        EXPECT_LE(t[72] - started, two + 0.1) << key;
        EXPECT_GE(t[143] - started, three - 0.02) << key;
        EXPECT_LE(t[143] - started, three + 0.1) << key;
    }
}

// A first tune that runs through positions 0 to 2 in well under a second and
// then stays on position 3 for half a minute.
std::vector<uint8_t> hurried_tune() {
    xm::Module m;
    m.name = "hurried";
    m.channels = 2;
    m.speed = 6;
    m.bpm = 125;  // 0.12 s a row
    m.orders = {0, 0, 0, 1};
    xm::Pattern quick;
    quick.rows = 2;
    xm::Pattern long_one;
    long_one.rows = 256;
    m.patterns = {quick, long_one};
    xm::Instrument blip;
    blip.name = "blip";
    xm::Sample s;
    s.data.assign(64, 0);
    for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = int16_t(i % 16 < 8 ? 4000 : -4000);
    blip.samples.push_back(s);
    m.instruments.push_back(blip);
    m.patterns[0].cells.resize(2 * 2);
    m.patterns[0].cells[0] = xm::Cell{xm::note_c4, 1, 0, 0, 0};
    const std::vector<uint8_t> file = xm::write_module(m);
    EXPECT_FALSE(file.empty()) << xm::check_module(m);
    return file;
}

TEST_F(ProgramTest, ATuneAlreadyPastItsPositionsIsNotWaitedFor) {
    const std::vector<uint8_t> tune = hurried_tune();
    const auto [two, three] = first_tune_positions(tune);
    ASSERT_LT(three, 1.0);
    std::vector<PackInput> inputs = stand_in_inputs();
    inputs[0].data = tune;
    use_archive(inputs);
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<double> t = palette_times(r);
    ASSERT_EQ(t.size(), 2u + 4 * 71);
    // Position 3 is reached before the title has faded in: the fade-out follows
    // the fade-in's last three frames, and the menu the fade-out's, after no
    // more than the one status poll that brings the position up to date.
    for (size_t last : {size_t(71), size_t(142)}) {
        EXPECT_GE(t[last + 1] - t[last], 0.05 - 0.002) << last;
        EXPECT_LE(t[last + 1] - t[last], 0.05 + 1.0 / 60 + 0.002) << last;
    }
}

TEST_F(Program, TuneFilesAreTheArchiveEntriesByteForByte) {
    ProgramRun r = run("wait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const auto& [file, entry] : {std::pair{"module01.xm", "mod01.xm"}, std::pair{"module02.xm", "mod02.xm"}}) {
        const std::vector<uint8_t> bytes = stand_in_entry(entry);
        uint32_t h = 2166136261u;
        for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
        char expected[128];
        std::snprintf(expected, sizeof expected, "wrote %s %zu bytes fnv %08x", file, bytes.size(), h);
        const int at = r.find(std::string("wrote ") + file);
        ASSERT_GE(at, 0) << file;
        EXPECT_EQ(r.log[at].event, expected);
    }
    // Both are written and closed before the sound kit loads the first.
    EXPECT_LT(r.find("wrote module02.xm"), r.find("load module01.xm"));
}

TEST_F(Program, HelpPageAndBack) {
    ProgramRun r = run(
        "wait\npress Down\nwait\nshot menu\n"
        "press F1\nwait\nshot help\n"
        "press F1\npress Enter\npress Up\npress PgDn\nwait\nshot help_still\n"  // nothing acts there but Esc, F2, F3
        "press Esc\nwait\nshot back\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("menu"), shot("back"));  // the same item selected, over a clean background
    EXPECT_NE(shot("menu"), shot("help"));
    EXPECT_EQ(shot("help"), shot("help_still"));
    EXPECT_EQ(main_menu_item(pixels("back")), 2);
    EXPECT_EQ(main_menu_item(pixels("help")), 0);
}

TEST_F(Program, MenuCursorStaysWithinItsItems) {
    ProgramRun r = run(
        "wait\nshot first\npress Up\nwait\nshot still_first\n"
        "press Down\npress Down\npress Down\npress Down\npress Down\npress Down\nwait\nshot last\n"
        "press Down\nwait\nshot still_last\n"
        "press PgDn\npress PgUp\npress Left\npress Right\nwait\nshot untouched\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(main_menu_item(pixels("first")), 1);
    EXPECT_EQ(shot("first"), shot("still_first"));
    EXPECT_EQ(main_menu_item(pixels("last")), 7);
    EXPECT_EQ(shot("last"), shot("still_last"));
    EXPECT_EQ(shot("last"), shot("untouched"));
    // Up on the first item and Down on the last do not redraw.
    const int a = r.find("shot first"), b = r.find("shot still_first");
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
    EXPECT_EQ(r.find("shot never"), -1);
    EXPECT_EQ(main_menu_item(pixels("help")), 0);
}

TEST_F(Program, HeldKeyActsOnceAndAReleaseRearmsIt) {
    ProgramRun r = run(
        "wait\nhold Down\nwait\nframes 60\nwait\nshot held\n"
        "release Down\nwait\nshot released\n"
        "press Down\nwait\nshot again\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(main_menu_item(pixels("held")), 2);
    EXPECT_EQ(shot("held"), shot("released"));
    EXPECT_EQ(main_menu_item(pixels("again")), 3);
}

TEST_F(Program, KeypadKeysDoNothing) {
    // The script names keypad keys apart from Down, Enter and PgDn. If they acted alike, the
    // cursor would move or a page would open, and the two shots would differ.
    ProgramRun r = run("wait\nshot before\npress KpDown\npress KpEnter\npress KpPgDn\nwait\nshot after\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shot("before"), shot("after"));
}

TEST_F(Program, KeyHeldThroughTheIntroIsSeenByTheMenusFirstPoll) {
    ProgramRun r = run("hold Down\nwait\nshot menu\nrelease Down\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(main_menu_item(pixels("menu")), 2);
}

TEST_F(Program, TuneSwitchesDoNotRedraw) {
    ProgramRun r = run(
        "wait\nshot a\npress F3\nwait\nframes 30\nshot b\npress F2\nwait\nshot c\n"
        "press F1\nwait\npress F3\nwait\nshot help\npress F2\nwait\nshot help_first\npress Esc\nwait\npress Esc\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const int a = r.find("shot a"), c = r.find("shot c");
    EXPECT_EQ(r.count("present", a, c), 0);
    EXPECT_EQ(shot("a"), shot("c"));
    EXPECT_GE(r.count("load module02.xm", a), 2);
    EXPECT_GE(r.count("load module01.xm", a), 1);
    // On the help page too, F3 takes the second tune and F2 the first, and neither redraws.
    const int help = r.find("shot help"), help_first = r.find("shot help_first");
    EXPECT_EQ(r.count("load module02.xm", r.find("shot c"), help), 1);
    EXPECT_EQ(r.count("load module01.xm", help, help_first), 1);
    EXPECT_EQ(r.count("load module02.xm", help, help_first), 0);
    EXPECT_EQ(shot("help"), shot("help_first"));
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
    ProgramRun r = run("# the intro alone outlasts the limit\nwait\n", "--limit 2");
    EXPECT_EQ(r.exit_code, 124);
    EXPECT_TRUE(r.files_left.empty());
    EXPECT_GE(r.find("mode 3h"), 0);
    EXPECT_GE(r.find("time limit at script line 2"), 0) << "the line the script stood on";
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
