// quorbin-mkissue OUTDIR: writes the stand-in issue's five archive entries
// (mod01.xm, mod02.xm, title.dat, panel.dat, fontdata.dat) into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "issue/stand_in.h"

namespace {

// Writes through a temporary name and renames, so a failed run never leaves
// a half-written entry behind.
bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "quorbin-mkissue: cannot create %s\n", tmp.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "quorbin-mkissue: cannot write %s\n", tmp.c_str());
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "quorbin-mkissue: cannot rename %s: %s\n", tmp.c_str(), ec.message().c_str());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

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
        if (!write_file(dir / e.name, e.make())) return 1;
    }
    return 0;
}
