#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing (as root).
set -euo pipefail

DEPS=(
  g++ cmake ninja-build pkg-config ccache mold
  qt6-base-dev qt6-serialport-dev qt6-charts-dev
  libqt6opengl6-dev                       # Qt6Charts' CMake config needs Qt6OpenGL (only a Recommends)
  libcurl4-openssl-dev libzip-dev zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core                       # text in offscreen windows and PDF needs a real font
  libhpdf-dev                             # libharu: the PDF reports
  poppler-utils                           # pdftotext/pdfinfo for the report tests
  python3-pyftpdlib                       # loopback FTP server for the transfer tests
  socat
)
missing=()
for p in "${DEPS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
