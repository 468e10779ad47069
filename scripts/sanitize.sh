#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UBSan in a tree of its own (build-asan) and
# runs the whole suite with leak detection on. The first report ends the test that made
# it, so a clean run is "100% tests passed". Takes a while: it is run by hand, not by CI.
#   JOBS=N scripts/sanitize.sh [ctest arguments, e.g. -R DayChangeTest]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

JOBS="${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"; chmod 700 "$XDG_RUNTIME_DIR"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# Set for the build as well: test discovery runs each test program once.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

BUILD=build-asan
FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON \
  -DZOV_LINKER=mold -DZOV_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error -j"$JOBS" --timeout 600 "$@"
