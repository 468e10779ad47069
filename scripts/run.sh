#!/usr/bin/env bash
# Installs what is missing, builds and starts Zov-Control.
# Without ZOV_REGISTRY set, it runs on the demo plant of demo/ (no serial lines, no
# cards), copied once into the build folder so the program's own writes stay out of the
# repository. With ZOV_REGISTRY set, it runs on the plant that registry file names.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD=build-release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOV_LINKER=mold >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zov-control

if [[ -z "${ZOV_REGISTRY:-}" ]]; then
  PLANT="$PWD/$BUILD/demo-plant"
  if [[ ! -d "$PLANT" ]]; then
    mkdir -p "$PLANT"
    cp -R demo/. "$PLANT/"
    # The demo registry names its folders relative to the plant folder ("./Data").
    sed "s|=\./|=$PLANT/|" demo/registry.ini >"$PLANT/registry.ini"
    sed -n 's|^[A-Za-z]*Dir=\./\([^\r]*\)\r\{0,1\}$|\1|p' demo/registry.ini | while read -r folder; do
      mkdir -p "$PLANT/$folder"
    done
  fi
  export ZOV_REGISTRY="$PLANT/registry.ini"
  echo "demo plant: $PLANT"
fi
exec "$BUILD/app/zov-control"
