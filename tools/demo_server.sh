#!/usr/bin/env bash
# demo_server.sh start|stop|status [PORT]
# Starts the demo catalogue's server on 127.0.0.1 (default port 8642) in the
# background, making its media files first when they are missing, or stops
# it by the process id it recorded. State lives in $TAMIRAL_DEMO_STATE
# (default ~/.cache/tamiral/demo): media/, server.pid, server.port,
# requests.log.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
state="${TAMIRAL_DEMO_STATE:-${XDG_CACHE_HOME:-$HOME/.cache}/tamiral/demo}"
pid_file="$state/server.pid"

running() {
  [ -f "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2> /dev/null
}

start() {
  local port="${1:-8642}"
  if running; then
    echo "demo_server: already running on port $(cat "$state/server.port")"
    return 0
  fi
  mkdir -p "$state"
  bash "$here/make_demo_media.sh" "$state/media"
  rm -f "$state/server.port"
  python3 "$here/demo_server.py" --port "$port" --port-file "$state/server.port" \
    --media "$state/media" --log "$state/requests.log" > "$state/server.err" 2>&1 &
  echo $! > "$pid_file"
  for _ in $(seq 100); do
    [ -s "$state/server.port" ] && break
    running || { cat "$state/server.err" >&2; exit 1; }
    sleep 0.05
  done
  echo "demo_server: http://127.0.0.1:$(cat "$state/server.port")"
}

stop() {
  if running; then kill "$(cat "$pid_file")"; fi
  rm -f "$pid_file"
}

case "${1:-}" in
  start) start "${2:-}" ;;
  stop) stop ;;
  status) if running; then echo "running on port $(cat "$state/server.port")"; else echo "stopped"; exit 1; fi ;;
  *) echo "usage: demo_server.sh start|stop|status [PORT]" >&2; exit 2 ;;
esac
