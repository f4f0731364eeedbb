#!/usr/bin/env bash
# make_demo_media.sh OUTDIR [CATALOGUE]
# Makes one short video per title of the demo catalogue: the title spoken by
# espeak-ng's Brazilian voice over a soft tone, on a plain coloured picture,
# as OUTDIR/ID.mp4 (H.264 + AAC). Files already there are kept, so a second
# run costs nothing. Needs espeak-ng and ffmpeg (tools/setup.sh installs them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: make_demo_media.sh OUTDIR [CATALOGUE]}"
catalogue="${2:-$here/../data/demo_catalogue/catalogo.tsv}"
mkdir -p "$out"

colours=(navy darkgreen maroon purple teal olive)
index=0
while IFS=$'\t' read -r id duration author title; do
  [[ -z "$id" || "$id" == \#* ]] && continue
  index=$((index + 1))
  target="$out/$id.mp4"
  [ -s "$target" ] && continue
  speech="$out/.$id.wav"
  espeak-ng -v pt-br -s 165 -w "$speech" "$title. Por $author." < /dev/null
  colour=${colours[$((index % ${#colours[@]}))]}
  # The tone lasts as long as the speech plus a second; the shortest stream ends the file.
  seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$speech")
  length=$(awk "BEGIN { printf \"%.2f\", $seconds + 1 }")
  ffmpeg -nostdin -loglevel error -y \
    -f lavfi -i "color=c=$colour:s=160x120:r=5:d=$length" \
    -f lavfi -i "sine=frequency=220:sample_rate=44100:duration=$length" \
    -i "$speech" \
    -filter_complex "[1:a]volume=0.08[tone];[2:a]aresample=44100,apad[voice];[tone][voice]amix=inputs=2:duration=first:normalize=0[mix]" \
    -map 0:v -map "[mix]" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -ac 2 \
    -movflags +faststart -shortest "$target.tmp.mp4"
  mv "$target.tmp.mp4" "$target"
  rm -f "$speech"
done < "$catalogue"
