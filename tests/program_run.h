// Runs the whole program through the headless runner in a fresh directory
// and collects what it left: exit code, output, log, screenshots, files.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/archive.h"
#include "issue/pack/packer.h"
#include "test_util.h"

struct LogLine {
    double time;
    std::string event;
};

struct ProgramRun {
    int exit_code = -1;
    std::string out, err;
    std::vector<LogLine> log;
    std::string text;  // the text screen at the end
    std::vector<std::string> files_left;  // files in the run's directory afterwards, but the archive and script

    // Index of the first log line whose event starts with `prefix` at or after `from`, or -1.
    int find(const std::string& prefix, int from = 0) const {
        for (int i = from; i < int(log.size()); ++i)
            if (log[i].event.rfind(prefix, 0) == 0) return i;
        return -1;
    }
    int count(const std::string& prefix, int from = 0, int to = -1) const {
        int n = 0;
        for (int i = from; i < (to < 0 ? int(log.size()) : to); ++i) n += log[i].event.rfind(prefix, 0) == 0;
        return n;
    }
};

// The stand-in issue's entries as the build made them.
inline std::vector<uint8_t> stand_in_entry(const std::string& name) {
    return read_bytes(std::string(QUORBIN_BUILD_DIR) + "/issue-entries/" + name);
}

// An archive of the stand-in entries, with `replace` swapped in and `leave_out` left out.
inline std::vector<PackInput> stand_in_inputs() {
    std::vector<PackInput> v;
    for (const char* name : {"mod01.xm", "mod02.xm", "title.dat", "panel.dat", "fontdata.dat"})
        v.push_back({name, 0, stand_in_entry(name)});
    return v;
}

class ProgramTest : public ::testing::Test {
protected:
    // Copies the stand-in archive into the run's directory.
    void use_stand_in_archive() {
        std::filesystem::copy_file(std::string(QUORBIN_BUILD_DIR) + "/quorbin4.dat", dir_.file("quorbin4.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void use_archive(const std::vector<PackInput>& inputs) {
        std::string error;
        ASSERT_TRUE(write_archive(dir_.file("quorbin4.dat"), inputs, error)) << error;
    }

    ProgramRun run(const std::string& script, const std::string& extra_args = "") {
        write_bytes(dir_.file("script.txt"), std::vector<uint8_t>(script.begin(), script.end()));
        const std::string out_dir = dir_.file("out");
        std::filesystem::remove_all(out_dir);
        const std::string command = "cd '" + dir_.path().string() + "' && '" + QUORBIN_HEADLESS +
                                    "' --script script.txt --out '" + out_dir + "' " + extra_args +
                                    " >stdout.txt 2>stderr.txt </dev/null";
        return collect(std::system(command.c_str()));
    }

    // What a run of the runner left, from its wait status.
    ProgramRun collect(int status) {
        const std::string out_dir = dir_.file("out");
        ProgramRun r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto text_of = [](const std::string& path) {
            const std::vector<uint8_t> b = read_bytes(path);
            return std::string(b.begin(), b.end());
        };
        r.out = text_of(dir_.file("stdout.txt"));
        r.err = text_of(dir_.file("stderr.txt"));
        r.text = text_of(out_dir + "/text.txt");
        std::istringstream log(text_of(out_dir + "/log.txt"));
        for (std::string line; std::getline(log, line);) {
            std::istringstream words(line);
            LogLine l;
            words >> l.time;
            std::getline(words >> std::ws, l.event);
            r.log.push_back(l);
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "quorbin4.dat" && name != "script.txt" && name != "out" && name != "stdout.txt" &&
                name != "stderr.txt")
                r.files_left.push_back(name);
        }
        return r;
    }

    // The bytes of a screenshot of the last run.
    std::vector<uint8_t> shot(const std::string& name) const { return read_bytes(dir_.file("out/" + name + ".png")); }

    // A screenshot of the last run decoded to 0xRRGGBB pixels.
    std::vector<uint32_t> pixels(const std::string& name) const {
        std::vector<uint32_t> px;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        const std::string path = dir_.file("out/" + name + ".png");
        if (!png_image_begin_read_from_file(&image, path.c_str())) return px;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                px.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        }
        png_image_free(&image);
        return px;
    }

    TempDir dir_;
};
