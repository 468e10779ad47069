#!/usr/bin/env bash
# Installs what is missing, builds and starts Zov-Control.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD=build-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_LINKER=mold >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
exec "$BUILD/app/zov-control"
