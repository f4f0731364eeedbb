#!/usr/bin/env bash
# The Windows stage of CI: installs mingw-w64 and wine (through
# tools/setup.sh; xdotool, ImageMagick's import and xclip for the console
# window's test on its own X display), cross-builds the runtime, its programs
# and tests in build-win/ (with OpenSSL built from Debian's source the first time),
# installs the programs and their data as c:\ondrel in a wine
# prefix of its own, and runs the tests under wine. One wineserver stays up
# for the whole run: without it every test waits seconds for wine's
# services to let go of ctest's output pipe.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh g++-mingw-w64-x86-64-posix wine wine64 xdotool imagemagick xclip

# OpenSSL for TLS, built once from Debian's source and kept outside the
# clone, so the next run on this machine (a fresh clone too) reuses it.
openssl_prefix=${TAMIRAL_OPENSSL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tamiral/openssl-mingw64}
bash tools/build-openssl-mingw.sh "$openssl_prefix"

export WINEPREFIX=$(pwd)/build-win/wineprefix
export WINEDEBUG=-all
# No .NET or HTML installers, and no sound driver: the machine has no sound
# card, and waveOut then says so as a device error.
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv="
unset DISPLAY
# The services wine starts with the first program keep its output open:
# started here, with nowhere to write, they never hold a test's pipe.
# A server left by an earlier run of this prefix goes first.
wineserver -k > /dev/null 2>&1 || true
# The server refuses a prefix folder that does not exist yet (a fresh clone).
mkdir -p "$WINEPREFIX"
wineserver -p < /dev/null > /dev/null 2>&1
trap 'wineserver -k || true' EXIT
wineboot -i < /dev/null > /dev/null 2>&1
# A crash ends the program with its exit code instead of starting the debugger.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f > /dev/null 2>&1
# The build itself runs programs under wine (the script embedder): in this
# prefix too, whose server is up by now, never racing to make a default one.
# No optimisation and no debug information: the build is for the tests,
# and it takes half the time.
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DTAMIRAL_OPENSSL_PREFIX="$openssl_prefix"
cmake --build build-win -j2

cmake --install build-win --prefix "$WINEPREFIX/drive_c/ondrel" > /dev/null

# Wine's desktop process, started by the first program that needs the
# desktop window, keeps that program's output open until the desktop has
# been idle for a while: a test's, it held ctest for two minutes. Started
# here with nowhere to write, and kept open by a program that sleeps
# through the run, it holds no test's output; the tests start once it is up.
tools/wine-run.sh build-win/win32_child.exe mesa 7200 < /dev/null > /dev/null 2>&1 &
tools/wine-run.sh build-win/win32_child.exe mesa 0 < /dev/null > /dev/null 2>&1

ctest --test-dir build-win --output-on-failure -j2 --timeout 300
