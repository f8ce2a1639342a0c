#!/usr/bin/env bash
# Installs what is missing, builds, and runs the reader or its tests.
#
#   ./build.sh run     install, configure, build and run the magazine in a window
#   ./build.sh test    install, configure, build and run every test
#   ./build.sh sanitize    every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./build.sh fuzz [SECONDS]    run each fuzz target for SECONDS (default 60); fails on any finding
#   ./build.sh build   install, configure and build
#   ./build.sh deps    install the Debian packages the build needs
#
# BUILD_DIR (default: build) chooses the build tree.
set -euo pipefail

cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
          libsdl2-dev libopenmpt-dev libebur128-dev libpng-dev clang libclang-rt-14-dev nasm python3)

deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=()
        ((EUID == 0)) || sudo=(sudo)
        echo "Installing: ${missing[*]}"
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
    fi
}

build() {
    deps
    cmake -S . -B "$BUILD_DIR" -G Ninja
    cmake --build "$BUILD_DIR" --parallel
}

# Seeds for the fuzz targets: the stand-in archive, and its compressed entries as decoder streams.
fuzz_seeds() {
    local corpus=$1 archive=$BUILD_DIR/quorbin4.dat
    mkdir -p "$corpus/archive" "$corpus/decoders" "$corpus/draw_text"
    cp "$archive" "$corpus/archive/"
    local name method stored unpacked distance size
    size=$(stat -c %s "$archive")
    while read -r name method stored unpacked distance; do
        [[ $method == 1 || $method == 2 ]] || continue
        # The first 64 KB of output keep a run quick; the rest of a stream adds little.
        if ((unpacked > 0xFFFF)); then unpacked=$((0xFFFF)); fi
        if ((stored > 0x10000)); then stored=$((0x10000)); fi
        # One byte for the method, three for the buffer's size, then the stream.
        local header
        header=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((method - 1)) $((unpacked >> 16)) \
            $(((unpacked >> 8) & 255)) $((unpacked & 255)))
        {
            printf "$header"
            dd if="$archive" bs=64K iflag=skip_bytes,count_bytes skip=$((size - distance)) count="$stored" \
                status=none
        } >"$corpus/decoders/$name"
    done < <("$BUILD_DIR/quorbin-pack" list "$archive")
    printf '\x0a\x00\x00\x00\x78\x00\x00\x00\xff%s' "Todays breakfast?! (zażółć) {µ°} \\ \"" >"$corpus/draw_text/seed"
}

case "${1:-}" in
    deps) deps ;;
    run)
        build
        # The magazine reads quorbin4.dat from the current directory.
        cd "$BUILD_DIR"
        exec ./quorbin
        ;;
    build) build ;;
    test)
        build
        ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
        ;;
    sanitize)
        deps
        # clang: the constant-expression tables of the stand-in issue compile under its sanitizers.
        CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR-asan" -G Ninja -DQUORBIN_SANITIZE=ON -DQUORBIN_BENCH=OFF
        cmake --build "$BUILD_DIR-asan" --parallel
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            ctest --test-dir "$BUILD_DIR-asan" --output-on-failure --parallel "$(nproc)"
        ;;
    fuzz)
        build
        seconds=${2:-60}
        CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR-fuzz" -G Ninja -DQUORBIN_FUZZ=ON -DQUORBIN_TESTS=OFF \
            -DQUORBIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build "$BUILD_DIR-fuzz" --parallel --target fuzz_archive fuzz_decoders fuzz_draw_text
        corpus=$BUILD_DIR-fuzz/corpus
        fuzz_seeds "$corpus"
        pids=()
        for target in archive decoders draw_text; do
            "$BUILD_DIR-fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
                -max_len=400000 -artifact_prefix="$BUILD_DIR-fuzz/finding-$target-" \
                >"$BUILD_DIR-fuzz/fuzz_$target.log" 2>&1 &
            pids+=($!)
        done
        failed=0
        for i in 0 1 2; do
            target=$(echo archive decoders draw_text | cut -d' ' -f$((i + 1)))
            if wait "${pids[$i]}"; then
                echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$BUILD_DIR-fuzz/fuzz_$target.log"), no finding"
            else
                echo "fuzz_$target: FINDING" >&2
                tail -40 "$BUILD_DIR-fuzz/fuzz_$target.log" >&2
                failed=1
            fi
        done
        exit $failed
        ;;
    *)
        echo "usage: $0 run|test|sanitize|fuzz [SECONDS]|build|deps" >&2
        exit 2
        ;;
esac
