#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: when
# everything is present it does nothing.
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev afl++
  xvfb xauth
  # libraries of the programs
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  # the Japanese texts of the host library's colour and font dialogs
  qt6-translations-l10n
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libsdl2-dev
  libfluidsynth-dev timgm6mb-soundfont
  zlib1g-dev
  libxcb1-dev libxcb-xtest0-dev
  # the full-screen window's frames through memory shared with the X server
  libxcb-shm0-dev
  binutils-mingw-w64-x86-64
  fonts-ipafont-gothic fonts-ipafont-mincho
  # benchmark comparison only
  libpixman-1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
