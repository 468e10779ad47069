#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. CI runs exactly this.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen          # no display needed: windows render offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"; chmod 700 "$XDG_RUNTIME_DIR"
# Fresh clones in new folders still hit the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

BUILD=build-ci
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON \
  -DZOV_LINKER=mold -DZOV_RELOCATABLE=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300
