#!/usr/bin/env bash
# clipora_demo.sh [BUILD_DIR]: the video client on the demo catalogue.
# Starts the demo server (tools/demo_server.sh), points the user's client
# configuration at it (written from data/clipora/config_padrao.cfg when the
# client has none yet, with the updater check off), runs clipora-light, and
# stops the server when the client ends.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
folder="$HOME/.local/share/tamiral/drive_c/ondrel/clipora-light"
cfg="$folder/clipora-light.cfg"

address=$(bash "$here/demo_server.sh" start | sed -n 's/^demo_server: .*\(http:[^ ]*\).*/\1/p')
[ -n "$address" ] || address="http://127.0.0.1:$(cat "${TAMIRAL_DEMO_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/tamiral/demo}/server.port")"
trap 'bash "$here/demo_server.sh" stop' EXIT

mkdir -p "$folder"
if [ ! -f "$cfg" ]; then
  # The client's own default lines (Windows-1252, CRLF), then the server.
  { sed 's/^renclip=1$/renclip=0/' "$here/../data/clipora/config_padrao.cfg"
    echo "#endereço do servidor de pesquisa, como http://127.0.0.1:8642; vazio pesquisa pelo youtube-dl."
    echo "servidor=$address"
  } | iconv -f utf-8 -t cp1252 | sed 's/$/\r/' > "$cfg"
else
  sed -i 's/^renclip=[12]/renclip=0/' "$cfg"
  if grep -q '^servidor=' "$cfg"; then
    sed -i "s|^servidor=.*|servidor=$address\r|" "$cfg"
  else
    printf 'servidor=%s\r\n' "$address" >> "$cfg"
  fi
fi
"$build/clipora-light"
