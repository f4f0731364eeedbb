# The client and its updater taking turns in one terminal: the client
# without the OK marker hands its place to renclip, which answers in the
# same terminal and hands it back to the client; after an update, the
# client that comes back is the new copy in the user's working folder,
# still the same process the terminal started.
set -u
client=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/../.." && pwd)

harness_name=handover
source "$(dirname "$0")/tmux_harness.sh"
pasta=$work/.local/share/tamiral/drive_c/ondrel/clipora-light
mkdir -p "$work/config/Tamiral" "$pasta"
cd "$work" || exit 1
source "$SRC/tests/net/servers.sh"
make_certificates || { cat certificates.log; exit 1; }
mkdir site
start_http_server porta server.pem server.key || exit 1
trap 'kill "$(cat "$work/porta.pid")" 2> /dev/null; cleanup' EXIT
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\nREGISTRODAFALA=%s\r\n[TAMIRAL]\r\nTLS_CERTIFICADOS=%s\r\n' \
  "$work/fala.log" "$work/ca.pem" > "$work/config/Tamiral/Tamiral.ini"

describe_failure() {
  echo "--- speech log:"
  cat "$work/fala.log"
}
heard() { tail -n +"$1" "$work/fala.log" | grep -qxF -- "$2"; }
start() {
  : > "$work/fala.log"
  printf 'clear; cd %q && HOME=%q XDG_CONFIG_HOME=%q %q; echo "saiu=$?"; exec sleep 600\n' \
    "$work" "$work" "$work/config" "$client" > "$work/run.sh"
  if tmuxc has-session 2>/dev/null; then
    tmuxc respawn-pane -k "bash $work/run.sh"
  else
    tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"
  fi
}
# configuration MODE SERVER: the client's default file (Windows-1252, CR
# LF), with the updater's mode and the server.
configuration() {
  { sed "s/^renclip=.*/renclip=$1/" "$SRC/data/clipora/config_padrao.cfg"
    echo "servidor=$2"
  } | iconv -f utf-8 -t cp1252 | sed 's/$/\r/' > "$pasta/clipora-light.cfg"
}
# The program the terminal started: the pane's shell's child.
client_pid() { pgrep -P "$(tmuxc display -p '#{pane_pid}')" | head -n 1; }

# No update server: the updater says so and the client comes back.
configuration 1 ""
start
# (Pauses take no time with the sound output off: the speech log is what
# keeps the updater's lines.)
poll "the updater's message" heard 1 "Nenhum servidor de atualização configurado (servidor= em clipora-light.cfg)."
poll "the client back" has_line "Digite o que procura"
[ -e "$pasta/OK" ] && fail "the client did not use up the OK marker"
tmuxc send-keys Enter
poll "the client to end" has_line "saiu=0"

# A newer version, asked first: "n" typed in the same terminal goes to the
# updater, and the client comes back unchanged.
base=https://localhost:$(cat porta)/arquivo
printf '193\r\n' > site/renclip.txt
configuration 1 "$base"
start
poll "the question" heard 1 "Você deseja baixar a nova versão?"
tmuxc send-keys n
poll "the client back" has_line "Digite o que procura"
grep -q "clipora-light.exe" porta.requests && fail "a program was fetched after n"
tmuxc send-keys Enter
poll "the client to end" has_line "saiu=0"

# Updating without asking: the new program (this client, published with its
# checksum) lands in the user's working folder and is what runs now, in
# the process the terminal started.
cp "$client" site/clipora-light.exe
(cd site && sha256sum clipora-light.exe > clipora-light.sha256)
configuration 2 "$base"
start
poll "the update" heard 1 "Atualização concluída."
poll "the client back" has_line "Digite o que procura"
[ "$(head -n 1 "$pasta/clipora-light.cfg")" = $'193\r' ] || fail "version line not rewritten"
cmp -s "$pasta/clipora-light.exe" "$client" || fail "the new program is not in the working folder"
[ "$(readlink "/proc/$(client_pid)/exe")" = "$pasta/clipora-light.exe" ] ||
  fail "the program running is $(readlink "/proc/$(client_pid)/exe")"
tmuxc send-keys Enter
poll "the client to end" has_line "saiu=0"
echo "handover: client, updater and client in one terminal"
