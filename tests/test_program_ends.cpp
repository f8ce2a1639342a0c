// The real program ended from outside, or losing what it stands on while it
// runs: the window closed, a signal, a tune file gone, a directory it cannot
// write, standard output closed. Every way out puts text mode back and
// leaves no tune file behind.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

// Where in the program an end arrives: the script that gets there.
struct Place {
    const char* what;
    const char* script;
};

const Place places[] = {
    {"the intro", "frames 30\n"},
    {"the main menu", "wait\n"},
    {"the Editorial menu", "wait\npress Enter\nwait\n"},
    {"the News page", "wait\npress Down\npress Down\npress Enter\nwait\n"},
    {"an article", "wait\npress Down\npress Down\npress Down\npress Down\npress Enter\nwait\npress Enter\nwait\n"},
    {"the help page", "wait\npress F1\nwait\n"},
};

class ProgramEnds : public ProgramTest {
protected:
    void SetUp() override { use_stand_in_archive(); }

    // Each run ends with text mode back, both tune files deleted and nothing
    // else left in the directory.
    void expect_tidy(const ProgramRun& r, const std::string& what) {
        EXPECT_GE(r.find("mode 3h"), 0) << what;
        EXPECT_GE(r.find("delete module01.xm"), 0) << what;
        EXPECT_GE(r.find("delete module02.xm"), 0) << what;
        EXPECT_TRUE(r.files_left.empty()) << what << ": " << testing::PrintToString(r.files_left);
        EXPECT_EQ(r.find("time limit"), -1) << what;
    }
};

TEST_F(ProgramEnds, WindowClosedOrSignalledAnywhereEndsAtOnceAndTidily) {
    const struct {
        const char* command;
        int exit_code;
    } ends[] = {{"close", 0}, {"signal INT", 128 + SIGINT}, {"signal TERM", 128 + SIGTERM},
                  {"signal HUP", 128 + SIGHUP}};
    for (const Place& place : places) {
        for (const auto& end : ends) {
            const std::string what = std::string(end.command) + " in " + place.what;
            // What follows the end must never run.
            const ProgramRun r = run(std::string(place.script) + end.command + "\nshot never\npress Esc\n");
            EXPECT_EQ(r.exit_code, end.exit_code) << what << "\n" << r.err;
            const int at = r.find(end.command);
            const int exit_line = r.find("exit ");
            ASSERT_GE(at, 0) << what;
            ASSERT_GT(exit_line, at) << what;
            EXPECT_LT(r.log[exit_line].time - r.log[at].time, 1.0) << what;
            EXPECT_EQ(r.find("shot never"), -1) << what;
            EXPECT_TRUE(r.err.empty()) << what << ": " << r.err;
            expect_tidy(r, what);
        }
    }
}

// F2 and F3 load a tune file afresh; one that is gone or no longer a module
// is the sound kit's fatal error, wherever the key is pressed.
TEST_F(ProgramEnds, ATuneFileLostWhileRunningEndsThroughTheSoundKit) {
    const struct {
        const char* what;
        const char* script;
        const char* file;
    } cases[] = {
        {"module01.xm deleted, F2 in the main menu", "wait\nremove module01.xm\npress F2\n", "module01.xm"},
        {"module02.xm deleted, F3 in the main menu", "wait\nremove module02.xm\npress F3\n", "module02.xm"},
        {"module02.xm overwritten, F3 in the News page",
         "wait\npress Down\npress Down\npress Enter\nwait\ncorrupt module02.xm\npress F3\n", "module02.xm"},
        {"module01.xm overwritten, F2 in the help page", "wait\npress F1\nwait\ncorrupt module01.xm\npress F2\n",
         "module01.xm"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(std::string(c.script) + "wait\nshot never\n");
        EXPECT_EQ(r.exit_code, 255) << c.what;
        EXPECT_EQ(r.err.rfind("MIDAS Error: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.find("shot never"), -1) << c.what;
        EXPECT_GE(r.find("mode 3h"), 0) << c.what;
        EXPECT_TRUE(r.files_left.empty()) << c.what << ": " << testing::PrintToString(r.files_left);
    }
}

// How a run is started from here, for what a shell command cannot set up
// exactly: a pipe whose reader has gone, a file size limit, another user.
struct Start {
    enum Output { to_file, closed, closed_pipe, full_device } output = to_file;
    rlim_t file_size_limit = RLIM_INFINITY;
    bool as_nobody = false;
};

constexpr uid_t nobody = 65534;

// Runs the runner in `dir` as `start` says; returns its wait status.
int start_runner(const std::string& dir, const Start& start) {
    int reader_gone[2] = {-1, -1};
    if (start.output == Start::closed_pipe) {
        if (pipe(reader_gone) != 0) return -1;
        close(reader_gone[0]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(err, 2);
        switch (start.output) {
            case Start::to_file: {
                const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (out < 0) _exit(127);
                dup2(out, 1);
                break;
            }
            case Start::closed: close(1); break;
            case Start::closed_pipe: dup2(reader_gone[1], 1); break;
            case Start::full_device: {
                const int out = open("/dev/full", O_WRONLY);
                if (out < 0) _exit(127);
                dup2(out, 1);
                break;
            }
        }
        if (start.file_size_limit != RLIM_INFINITY) {
            // A disk that fills up: writes past the limit fail with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{start.file_size_limit, start.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        if (start.as_nobody && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(127);
        execl(QUORBIN_HEADLESS, "quorbin-headless", "--script", "script.txt", "--out", "out",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (reader_gone[1] >= 0) close(reader_gone[1]);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

class ProgramEndsStarted : public ProgramEnds {
protected:
    ProgramRun run_started(const std::string& script, const Start& start) {
        write_bytes(dir_.file("script.txt"), std::vector<uint8_t>(script.begin(), script.end()));
        clear_out();
        return collect(start_runner(dir_.path().string(), start));
    }

    // The output directory, empty; it stays, so that a run in a directory
    // that cannot be written still has somewhere to put its log.
    void clear_out() {
        std::filesystem::remove_all(dir_.file("out"));
        std::filesystem::create_directory(dir_.file("out"));
        std::filesystem::permissions(dir_.file("out"), std::filesystem::perms::all);
    }

    // As root a permission stops nothing; the runs that need one are made as
    // the unprivileged user, if that user can run the runner from here.
    bool permissions_hold(Start& start) {
        if (geteuid() != 0) return true;
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
        start.as_nobody = true;
        write_bytes(dir_.file("script.txt"), {});
        clear_out();
        // A run without an archive: the runner starts and says so (exit 3).
        const std::string archive = dir_.file("quorbin4.dat");
        std::filesystem::rename(archive, archive + ".aside");
        const int status = start_runner(dir_.path().string(), start);
        std::filesystem::rename(archive + ".aside", archive);
        std::filesystem::permissions(archive, std::filesystem::perms::all);
        return WIFEXITED(status) && WEXITSTATUS(status) == 3;
    }
};

TEST_F(ProgramEndsStarted, StandardOutputClosedFullOrAGonePipeChangesNothing) {
    const struct {
        const char* what;
        Start::Output output;
    } cases[] = {{"closed", Start::closed}, {"a pipe whose reader has gone", Start::closed_pipe},
                 {"a full device", Start::full_device}};
    for (const auto& c : cases) {
        Start start;
        start.output = c.output;
        const ProgramRun r = run_started("wait\npress Enter\nwait\npress Esc\nwait\npress Esc\n", start);
        EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
        EXPECT_TRUE(r.err.empty()) << c.what << ": " << r.err;
        EXPECT_GE(r.find("present"), 0) << c.what;
        expect_tidy(r, c.what);
    }
}

TEST_F(ProgramEndsStarted, ADiskThatFillsUpWhileTheTunesAreWrittenLeavesNothing) {
    Start start;
    start.file_size_limit = 4096;  // far less than a tune
    const ProgramRun r = run_started("wait\npress Esc\n", start);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(r.err, "quorbin: cannot write module01.xm: File too large\n");
    EXPECT_TRUE(r.files_left.empty()) << testing::PrintToString(r.files_left);
}

TEST_F(ProgramEndsStarted, AnArchiveThatCannotBeReadEndsBeforeAnyFileIsWritten) {
    // A directory of that name opens, but nothing can be read from it.
    std::filesystem::rename(dir_.file("quorbin4.dat"), dir_.file("issue.dat"));
    std::filesystem::create_directory(dir_.file("quorbin4.dat"));
    ProgramRun r = run("wait\npress Esc\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err.rfind("quorbin: quorbin4.dat: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.find("create"), -1);
    std::filesystem::remove(dir_.file("quorbin4.dat"));
    std::filesystem::rename(dir_.file("issue.dat"), dir_.file("quorbin4.dat"));

    Start start;
    if (!permissions_hold(start)) GTEST_SKIP() << "no unprivileged user can run the runner here";
    std::filesystem::permissions(dir_.file("quorbin4.dat"), std::filesystem::perms::none);
    r = run_started("wait\npress Esc\n", start);
    std::filesystem::permissions(dir_.file("quorbin4.dat"), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err, "quorbin: quorbin4.dat: cannot open (Permission denied)\n");
    EXPECT_EQ(r.find("create"), -1);
    EXPECT_TRUE(r.files_left.empty()) << testing::PrintToString(r.files_left);
}

TEST_F(ProgramEndsStarted, ADirectoryThatCannotBeWrittenEndsBeforeAnyTuneIsPlayed) {
    // A directory where a tune file should go stops it for anyone.
    std::filesystem::create_directory(dir_.file("module02.xm"));
    ProgramRun r = run("wait\npress Esc\n");
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(r.err.rfind("quorbin: cannot create module02.xm: ", 0), 0u) << r.err;
    EXPECT_EQ(r.find("load"), -1);
    EXPECT_EQ(r.files_left, std::vector<std::string>{"module02.xm"});  // the directory, not ours to remove
    std::filesystem::remove(dir_.file("module02.xm"));

    Start start;
    if (!permissions_hold(start)) GTEST_SKIP() << "no unprivileged user can run the runner here";
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec);
    r = run_started("wait\npress Esc\n", start);
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_EQ(r.err, "quorbin: cannot create module01.xm: Permission denied\n");
    EXPECT_EQ(r.find("load"), -1);
    EXPECT_TRUE(r.files_left.empty()) << testing::PrintToString(r.files_left);
}

}  // namespace
