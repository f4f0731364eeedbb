#!/usr/bin/env bash
# bench/marila_voice.sh [SENTENCES]: measures voice server type 3, our
# phoneme engine and voice br4, and leaves what it measured with a picture
# in build-bench/marila_voice/:
#  - speed.txt: speech made per second of CPU for the whole pipeline on 2000
#    words (goal >= 200 times real time), and the time from a one-sentence
#    text to its first chunk queued (goal < 30 ms) (build-bench/marila_voice_bench);
#  - fidelity.txt: the mel-cepstral distortion after time warping between
#    each voice (ours and the built-in diphone voice) and espeak-ng saying
#    the same phonemes, on 50 sentences (goal: ours the closer), and the
#    joins with a jump in level or phase (build-bench/marila_fidelity);
#  - ours.wav, espeak.wav, builtin.wav, espeak-builtin.wav: the first
#    sentence as each says it, and ours.png and espeak.png, sox's
#    spectrograms of the first two.
# SENTENCES defaults to bench/voice_sentences.txt. Needs espeak-ng,
# libespeak-ng and sox (bash bench/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
sentences=${1:-bench/voice_sentences.txt}
out=build-bench/marila_voice

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMIRAL_TESTS=ON > /dev/null
cmake --build build-bench --target marila_voice_bench marila_fidelity tamiral_phonemes marilatts_data \
  letters_data difones_data > /dev/null
mkdir -p "$out"

build-bench/marila_voice_bench "$sentences" 2000 | tee "$out/speed.txt"
echo
build-bench/marila_fidelity data/marilatts data/difones data/letras "$sentences" "$out" 50 | tee "$out/fidelity.txt"

# sox's titles are ASCII.
first=$(head -n 1 "$sentences" | iconv -f UTF-8 -t ASCII//TRANSLIT)
sox "$out/ours.wav" -n spectrogram -x 1200 -y 513 -z 90 -t "our engine: $first" -o "$out/ours.png"
sox "$out/espeak.wav" -n rate 16000 spectrogram -x 1200 -y 513 -z 90 -t "espeak-ng pt-br+f4 at a flat pitch: $first" -o "$out/espeak.png"
echo
echo "spectrograms: $out/ours.png $out/espeak.png"
