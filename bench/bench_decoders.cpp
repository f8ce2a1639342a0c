// Decoder throughput on the stand-in issue's pictures, and the time to load
// every entry of the stand-in archive.
//
//   build/quorbin_bench                      (run from anywhere)
//   build/quorbin_bench --benchmark_filter=Lzari
//
// BM_Baseline* run plain decoders of the same formats on the same streams.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/baseline_decoders.h"
#include "engine/archive.h"
#include "engine/lzari.h"
#include "engine/lzss.h"
#include "issue/pack/packer.h"
#include "issue/gen/stand_in.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes& picture(int which) {
    static const Bytes title = make_title_picture();
    static const Bytes panel = make_panel_picture();
    return which == 0 ? title : panel;
}

// A picture-like input of mostly literals: a smooth gradient with noise.
const Bytes& noisy_picture() {
    static const Bytes p = [] {
        Bytes v(picture_size);
        uint32_t x = 12345;
        for (int i = 0; i < picture_size; ++i) {
            x = x * 1103515245 + 12345;
            v[i] = static_cast<uint8_t>((i % 640) / 5 + ((x >> 16) & 7));
        }
        return v;
    }();
    return p;
}

const Bytes& input(int index) {
    return index == 2 ? noisy_picture() : picture(index);
}

const char* input_name(int index) { return index == 0 ? "title" : index == 1 ? "panel" : "noisy"; }

template <uint16_t Method>
void BM_Decode(benchmark::State& state) {
    const Bytes& in = input(static_cast<int>(state.range(0)));
    const Bytes stream = encode_entry(Method, in);
    Bytes out(in.size());
    for (auto _ : state) {
        if (Method == method_lzss)
            lzss_unpack(stream.data(), out.data(), static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(out.size()));
        else
            lzari_unpack(stream.data(), out.data(), static_cast<uint32_t>(stream.size()), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in) state.SkipWithError("decoded output differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.SetLabel(std::string(input_name(static_cast<int>(state.range(0)))) + ", " + std::to_string(stream.size()) +
                   " bytes packed");
}

void BM_LzssDecode(benchmark::State& state) { BM_Decode<method_lzss>(state); }
void BM_LzariDecode(benchmark::State& state) { BM_Decode<method_lzari>(state); }
BENCHMARK(BM_LzssDecode)->DenseRange(0, 2);
BENCHMARK(BM_LzariDecode)->DenseRange(0, 2);

// The plain decoders on the same streams.
template <uint16_t Method>
void BM_Baseline(benchmark::State& state) {
    const Bytes& in = input(static_cast<int>(state.range(0)));
    const Bytes stream = encode_entry(Method, in);
    Bytes out(in.size() + 64);
    for (auto _ : state) {
        if (Method == method_lzss)
            baseline_lzss_decode(stream.data(), stream.size(), out.data());
        else
            baseline_lzari_decode(stream.data(), stream.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    if (!std::equal(in.begin(), in.end(), out.begin())) state.SkipWithError("decoded output differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    state.SetLabel(input_name(static_cast<int>(state.range(0))));
}

void BM_BaselineLzssDecode(benchmark::State& state) { BM_Baseline<method_lzss>(state); }
void BM_BaselineLzariDecode(benchmark::State& state) { BM_Baseline<method_lzari>(state); }
BENCHMARK(BM_BaselineLzssDecode)->DenseRange(0, 2);
BENCHMARK(BM_BaselineLzariDecode)->DenseRange(0, 2);

void BM_LoadStandInArchive(benchmark::State& state) {
    static const std::string path = std::string(QUORBIN_BUILD_DIR) + "/quorbin4.dat";
    archive_name = path.c_str();
    const char* names[] = {"mod01.xm", "mod02.xm", "title.dat", "panel.dat", "fontdata.dat"};
    for (auto _ : state) {
        for (const char* name : names)
            if (!archive_load(name)) state.SkipWithError(archive_error_message().c_str());
    }
    archive_free_entry();
}
BENCHMARK(BM_LoadStandInArchive)->Unit(benchmark::kMillisecond);

}  // namespace
