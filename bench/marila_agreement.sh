#!/usr/bin/env bash
# bench/marila_agreement.sh [EXAMPLES] [held-out]: how often the Portuguese
# engine's rules (data/marilatts) read a word as espeak-ng's pt-br voice does
# (phonemes and stressed vowel), on the 2000 words bench/agreement_words.py
# picks, with the disagreements grouped by kind and EXAMPLES words each
# (default 6); then the coverage of 20 000 words of the Debian word list (no
# word without phonemes, no letter no rule reads). The rules were tuned on
# the default sample; "held-out" measures 2000 other words instead.
# Needs espeak-ng and wbrazilian (bench/setup.sh installs both).
set -euo pipefail
cd "$(dirname "$0")/.."
examples=${1:-6}
sample=${2:-tuning}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-bench --target marila_agreement > /dev/null

python3 bench/agreement_words.py 2000 "$sample" > "$work/words.txt"
# One sentence a line, so espeak-ng answers one line a word.
sed 's/$/./' "$work/words.txt" | espeak-ng -v pt-br -x -q > "$work/espeak.txt"
if [ "$(wc -l < "$work/words.txt")" -ne "$(wc -l < "$work/espeak.txt")" ]; then
  echo "espeak-ng gave $(wc -l < "$work/espeak.txt") lines for $(wc -l < "$work/words.txt") words" >&2
  exit 1
fi
paste "$work/words.txt" <(sed 's/^ *//' "$work/espeak.txt") > "$work/pairs.tsv"
build-bench/marila_agreement data/marilatts "$work/pairs.tsv" "$examples"
echo
python3 bench/agreement_words.py 20000 coverage > "$work/coverage.txt"
build-bench/marila_agreement data/marilatts --coverage "$work/coverage.txt" || true
