// quorbin-mkissue OUTDIR: writes the stand-in issue's five archive entries
// (mod01.xm, mod02.xm, title.dat, panel.dat, fontdata.dat) into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "issue/pack/packer.h"
#include "issue/gen/stand_in.h"

// Creates the output directory with its parents if needed, then makes each entry in memory and
// writes it there under its fixed name. The first failure ends the run with status 1, and entries
// written before it stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbin-mkissue OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "quorbin-mkissue: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // Each entry is made only when its turn comes. The lambdas capture nothing, so they convert to
    // the same plain function pointer as the other makers while fixing make_tune's argument.
    const struct {
        const char* name;
        std::vector<uint8_t> (*make)();
    } entries[] = {
        {"mod01.xm", [] { return make_tune(0); }},
        {"mod02.xm", [] { return make_tune(1); }},
        {"title.dat", make_title_picture},
        {"panel.dat", make_panel_picture},
        {"fontdata.dat", make_font_picture},
    };
    for (const auto& e : entries) {
        std::string message;
        if (!write_file_atomically((dir / e.name).string(), e.make(), message)) {
            std::fprintf(stderr, "quorbin-mkissue: %s\n", message.c_str());
            return 1;
        }
    }
    return 0;
}
