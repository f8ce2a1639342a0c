// quorbin-headless --script FILE --out DIR [--limit SECONDS] [--wav FILE]
//
// Runs the whole program, unchanged, on the headless back end in the current
// directory, driven by a key script; writes DIR/NAME.png for every shot,
// DIR/log.txt and DIR/text.txt, and exits with the program's exit code (124
// when the time limit ended it).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/page_state.h"
#include "engine/startup.h"
#include "platform/headless/headless_backend.h"
#include "platform/core/service.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: quorbin-headless --script FILE --out DIR [--limit SECONDS] [--wav FILE]\n");
    return 2;
}

// What the script's `state` command logs: where the reader is in the menus and pages.
std::string program_state() {
    return "menu_cursor=" + std::to_string(menu_cursor) + " page_no=" + std::to_string(page_no) +
           " redraw_flag=" + std::to_string(redraw_flag) + " saved_selected_row=" + std::to_string(saved_selected_row) +
           " saved_page_no=" + std::to_string(saved_page_no);
}

}  // namespace

int main(int argc, char** argv) {
    std::string script_path, out_dir, wav_path;
    double limit_seconds = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string v = argv[++i];
        if (a == "--script") {
            script_path = v;
        } else if (a == "--out") {
            out_dir = v;
        } else if (a == "--wav") {
            wav_path = v;
        } else if (a == "--limit") {
            char* end = nullptr;
            limit_seconds = std::strtod(v.c_str(), &end);
            if (*end || !(limit_seconds > 0) || limit_seconds > 1e6) return usage();
        } else {
            return usage();
        }
    }
    if (script_path.empty() || out_dir.empty()) return usage();
    std::ifstream in(script_path);
    if (!in) {
        std::fprintf(stderr, "quorbin-headless: cannot read %s\n", script_path.c_str());
        return 2;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<ScriptCommand> script;
    std::string error;
    if (!parse_script(text, script, error)) {
        std::fprintf(stderr, "quorbin-headless: %s: %s\n", script_path.c_str(), error.c_str());
        return 2;
    }
    static HeadlessBackend headless(std::move(script), out_dir, uint64_t(limit_seconds * 1e9), wav_path);
    if (!headless.ready(error)) {
        std::fprintf(stderr, "quorbin-headless: %s\n", error.c_str());
        return 2;
    }
    headless.set_state_reporter(program_state);
    set_backend(&headless);
    platform_catch_signals();
    platform_exit(quorbin_main(argc, argv));
}
