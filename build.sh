#!/usr/bin/env bash
# Installs what is missing, builds, and runs the reader or its tests.
#
#   ./build.sh run     install, configure, build and run the magazine in a window
#   ./build.sh test    install, configure, build and run every test
#   ./build.sh build   install, configure and build
#   ./build.sh deps    install the Debian packages the build needs
#
# BUILD_DIR (default: build) chooses the build tree.
set -euo pipefail

cd "$(dirname "$0")"
BUILD_DIR=${BUILD_DIR:-build}
PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev
          libsdl2-dev libopenmpt-dev libpng-dev)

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
    *)
        echo "usage: $0 run|test|build|deps" >&2
        exit 2
        ;;
esac
