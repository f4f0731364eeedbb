# Sourced by the video client's tmux tests after tmux_harness.sh: runs of
# the client with the scratch folder as HOME (so the user's drive folder is
# $pasta and everything else comes from the build tree), the demo server on
# a free port of 127.0.0.1, and checks on the speech log.
# Needs $client (the program) and $source_dir (the repository).
pasta=$work/.local/share/tamiral/drive_c/ondrel/clipora-light
cfg=$pasta/clipora-light.cfg
mkdir -p "$work/config/Tamiral" "$pasta"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=%s\r\nREGISTRODAFALA=%s\r\n' "${SAIDA:-arquivo:$work/saida.wav}" "$work/fala.log" \
  > "$work/config/Tamiral/Tamiral.ini"
: > "$work/fala.log"

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  server_pid=
}
trap 'stop_server; cleanup' EXIT

# start_server [MEDIA_FOLDER [FILES_FOLDER]]: the demo catalogue's server,
# logging every request line in $work/requests.log; sets $servidor.
start_server() {
  local media=${1:-$work/media}
  mkdir -p "$media"
  rm -f "$work/port"
  python3 "$source_dir/tools/demo_server.py" --port 0 --port-file "$work/port" --media "$media" \
    ${2:+--files "$2"} --log "$work/requests.log" > "$work/server.err" 2>&1 &
  server_pid=$!
  poll "the demo server" test -s "$work/port"
  servidor=http://127.0.0.1:$(cat "$work/port")
}

# write_config KEY=VALUE...: the client's default configuration with
# renclip=0 and the given values replacing their lines (servidor= after
# the defaults), as the client writes it (Windows-1252, CR LF).
write_config() {
  local setting
  {
    sed 's/^renclip=1$/renclip=0/' "$source_dir/data/clipora/config_padrao.cfg"
    echo "#servidor"
    echo "servidor="
    echo "encurtador="
    echo "repositorio_ytdl="
  } > "$work/cfg.utf8"
  for setting in "$@"; do
    local key=${setting%%=*}
    # toc=K,command replaces the line of key K; other keys their own line.
    if [ "$key" = toc ]; then
      local k=${setting#toc=}
      k=${k%%,*}
      K="toc=$k," LINE=$setting awk 'index($0, ENVIRON["K"]) == 1 { print ENVIRON["LINE"]; next } { print }' \
        "$work/cfg.utf8" > "$work/cfg.tmp"
    else
      K="$key=" LINE=$setting awk 'index($0, ENVIRON["K"]) == 1 { print ENVIRON["LINE"]; next } { print }' \
        "$work/cfg.utf8" > "$work/cfg.tmp"
    fi
    mv "$work/cfg.tmp" "$work/cfg.utf8"
  done
  iconv -f utf-8 -t cp1252 "$work/cfg.utf8" | sed 's/$/\r/' > "$cfg"
}

# start: a fresh run of the client in the one pane.
start() {
  : > "$work/fala.log"
  printf 'clear; cd %q && HOME=%q XDG_CONFIG_HOME=%q %s %q' "$work" "$work" "$work/config" "${EXTRA_ENV:-}" "$client" > "$work/run.sh"
  printf '; echo "saiu=$?"; exec sleep 600\n' >> "$work/run.sh"
  if tmuxc has-session 2>/dev/null; then
    tmuxc respawn-pane -k "bash $work/run.sh"
  else
    tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"
  fi
}

heard() { tail -n +"$1" "$work/fala.log" | grep -qxF -- "$2"; }
heard_part() { tail -n +"$1" "$work/fala.log" | grep -qF -- "$2"; }
lines() { wc -l < "$work/fala.log"; }
mark() { from=$(($(lines) + 1)); }
press_and_hear() {
  local text=$1
  shift
  mark
  for key in "$@"; do tmuxc send-keys "$key"; done
  poll "to hear \"$text\" after $*" heard "$from" "$text"
}
press_and_see() {
  local text=$1
  shift
  for key in "$@"; do tmuxc send-keys "$key"; done
  poll "to see \"$text\" after $*" has_line "$text"
}
# type_line TEXT: typed as literal keys, then Enter.
type_line() {
  tmuxc send-keys -l -- "$1"
  tmuxc send-keys Enter
}
screen_has() { tmuxc capture-pane -p | grep -qF -- "$1"; }
# A scratch file of the client, as UTF-8 with LF.
client_file() { iconv -f cp1252 -t utf-8 "$pasta/$1" | tr -d '\r'; }

describe_failure() {
  echo "--- speech log (last 40 lines):"
  tail -n 40 "$work/fala.log"
  [ -f "$work/requests.log" ] && { echo "--- requests:"; cat "$work/requests.log"; }
  echo "--- client folder:"
  (cd "$pasta" && find . -type f | sort | head -50)
}
