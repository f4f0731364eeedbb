#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the fuzzer need,
# and any further packages named as arguments (bench/setup.sh uses that).
# Run as root (or with sudo available). Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  libasound2-dev
  libssl-dev openssl
  libbrlapi-dev brltty
  tmux
  mpv
  libfluidsynth3 timgm6mb-soundfont
  python3 wget espeak-ng ffmpeg yt-dlp p7zip-full xdg-utils
  libespeak-ng-dev espeak-ng-data libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  libx11-dev libxtst-dev libatspi2.0-dev
  libjpeg62-turbo-dev
  xvfb jwm xterm x11-utils xclip dbus at-spi2-core python3-gi gir1.2-gtk-3.0
  "$@"
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
