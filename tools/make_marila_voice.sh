#!/usr/bin/env bash
# Regenerates the Portuguese engine's voice, data/marilatts/br4, and the list
# of its diphones, data/marilatts/portug.dfn, with espeak-ng's Brazilian
# voice, and checks that a second run gives the same bytes. Debian 12, as
# root (or with sudo). The bytes depend on the espeak-ng version, so the
# outputs are committed rather than made at build time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh espeak-ng libespeak-ng-dev

build=build-marila-voice
cmake -S . -B "$build" -G Ninja -DTAMIRAL_TESTS=OFF > /dev/null
cmake --build "$build" --target voicecut

first=$build/voice-first
second=$build/voice-second
rm -rf "$first" "$second"
mkdir -p "$first" "$second"
start=$(date +%s.%N)
"$build/voicecut" "$first/br4" "$first/portug.dfn"
end=$(date +%s.%N)
"$build/voicecut" "$second/br4" "$second/portug.dfn" 2> /dev/null
if ! diff -r "$first" "$second" > /dev/null; then
  echo "make_marila_voice: two runs gave different bytes" >&2
  exit 1
fi

cp "$first/br4" "$first/portug.dfn" data/marilatts/
printf 'make_marila_voice: %d diphones, %d bytes, generated in %.2f s with %s; a second run was identical\n' \
  "$(grep -vc '^;' data/marilatts/portug.dfn)" "$(stat -c %s data/marilatts/br4)" \
  "$(awk "BEGIN { print $end - $start }")" "espeak-ng $(espeak-ng --version | awk '{ print $4 }')"
