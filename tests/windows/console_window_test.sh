#!/usr/bin/env bash
# console_window_test.sh ROTEIRO-WINE SHOT.png
# The console window under wine on a private X display: a script writes
# coloured text and reads keys that xdotool types, and the test checks the
# key codes the script wrote down, the palette colours on a screenshot (kept
# as SHOT.png for a look by eye), the grid read back through screen review,
# and that closing the window and Ctrl+Break end a run that waits for a key.
# Exits 77 (skipped) when Xvfb, a window manager or xdotool is missing.
set -u
roteiro=$1
shot=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb jwm xdotool import xclip setxkbmap python3 wineboot wineserver; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed (tools/ci-windows.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null; done
  [ -d "$work/prefix" ] && wineserver -k > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# A display of our own, numbered by the server, and a window manager so
# wine's windows get the focus.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
# The server's own actions for Ctrl+Alt+F-keys (switching terminals) would
# take screen review's Ctrl+Alt+F9 before any program sees it. (-noreset
# above: the server would otherwise go back to its first keymap as soon as
# setxkbmap, its only client then, lets go.)
setxkbmap -option srvrkeys:none || fail "the keymap could not be changed"
jwm > /dev/null 2>&1 &
pids+=($!)
# A wine prefix and server of the test's own: wine's desktop draws on the
# display of the process that started it, so a server shared with tests
# that run without a display may show nothing here.
# The programs' data (c:\ondrel) is the one tools/ci-windows.sh installed.
ondrel=${WINEPREFIX:-}/drive_c/ondrel
[ -d "$ondrel" ] || fail "no c:\\ondrel in WINEPREFIX (tools/ci-windows.sh installs it)"
export WINEPREFIX=$work/prefix
wineboot -i < /dev/null > /dev/null 2>&1 || fail "no wine prefix"
ln -s "$ondrel" "$WINEPREFIX/drive_c/ondrel"

mkdir -p "$work/config/Tamiral"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\n' > "$work/config/Tamiral/Tamiral.ini"
export XDG_CONFIG_HOME=$work/config TAMIRAL_CONSOLE=janela

# Starts a script in the window; its process id is in $run.
start() {
  cp "$here/$1" "$work/$1"
  (cd "$work" && exec "$roteiro" "$1" > "$work/$1.out" 2>&1) &
  run=$!
  pids+=($run)
}
# Waits for the run to end; its exit status is in $status.
finish() {
  for _ in $(seq 600); do kill -0 "$run" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$run" 2> /dev/null && fail "$1 did not end"
  wait "$run"
  status=$?
}
# Finds the window by its title and gives it the focus.
focus() {
  window=$(timeout 60 xdotool search --sync --name "^$1\$" | head -1)
  [ -n "$window" ] || fail "no window titled $1"
  xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
  sleep 0.5
}

# 1. Coloured text and keys.
start console_window.rot
for _ in $(seq 600); do [ -f "$work/pronto.txt" ] && break; sleep 0.1; done
[ -f "$work/pronto.txt" ] || fail "the script never got going: $(cat "$work/console_window.rot.out")"
focus "Janela de teste"
sleep 1
import -window root -depth 8 "$work/shot.ppm" || fail "no screenshot"
import -window root "$shot" 2> /dev/null
# Yellow text (14) on blue (1), white (15) on black: the palette's colours.
python3 - "$work/shot.ppm" << 'EOF' || fail "the screenshot lacks the palette's colours"
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
assert parts[0] == b'P6', parts[0]
pixels = parts[4]
colours = {}
for i in range(0, len(pixels) - 2, 3):
    key = pixels[i:i + 3]
    colours[key] = colours.get(key, 0) + 1
yellow, blue, white = colours.get(b'\xff\xff\x00', 0), colours.get(b'\x00\x00\xff', 0), colours.get(b'\xff\xff\xff', 0)
print(f"yellow {yellow}, blue {blue}, white {white} pixels")
sys.exit(0 if yellow > 50 and blue > 500 and white > 50 else 1)
EOF

for key in F1 ctrl+Up shift+Insert a Return ctrl+alt+a ctrl+Right; do
  xdotool key "$key"
  sleep 0.2
done
finish console_window.rot
[ "$status" = 0 ] || fail "exit status $status: $(cat "$work/console_window.rot.out")"

expected='000#0#59
010#0#113
100#0#254
000#97
000#13
011#0#30
010#0#116'
keys=$(tr -d '\r' < "$work/teclas.txt")
[ "$keys" = "$expected" ] || fail "keys read:
$keys
expected:
$expected"

# 2. The grid read back through screen review: Ctrl+Alt+F9 in the line
# editor, Ctrl+C copies the 25 rows of 80 characters, which wine hands on
# to the X clipboard (as UTF-8, its line ends made LF).
cat > "$work/revisao.rot" << 'EOF'
TITULO "Janela revista"
COR 14
FUNDO 1
ESCREVE MUDO "Amarelo no azul"
COR 15
FUNDO 0
ESCREVE MUDO "Branco no preto: ação"
LE $linha
ABRE #1 "linha.txt" &
ESCREVE #1 $linha
FECHA #1
EOF
(cd "$work" && exec "$roteiro" revisao.rot > "$work/revisao.out" 2>&1) &
run=$!
pids+=($run)
focus "Janela revista"
xdotool key ctrl+alt+F9
sleep 0.3
xdotool key ctrl+c
sleep 0.5
grid=$(timeout 10 xclip -o -selection clipboard)
xdotool key Escape
sleep 0.2
xdotool type fim
xdotool key Return
finish revisao.rot
[ "$status" = 0 ] || fail "screen review: exit status $status: $(cat "$work/revisao.out")"
[ "$(tr -d '\r' < "$work/linha.txt")" = fim ] || fail "the editor after the review read: $(cat "$work/linha.txt")"
python3 - "$grid" << 'EOF' || fail "the grid copied by screen review"
import sys
rows = sys.argv[1].splitlines()
print(f"{len(rows)} rows, lengths {sorted(set(len(r) for r in rows))}")
assert len(rows) == 25 and all(len(r) == 80 for r in rows), rows
assert rows[0] == 'Amarelo no azul'.ljust(80), rows[0]
assert rows[1] == 'Branco no preto: ação'.ljust(80), rows[1]
EOF

# 3. Alt+letter is the window system's; the wheel and the buttons are keys;
# closing the window while the script waits for a key ends the run.
cat > "$work/espera.rot" << 'EOF'
TITULO "Janela que espera"
ABRE #1 "rato.txt" &
LE MUDO TECLA k
ESCREVE #1 k
LE MUDO TECLA k
ESCREVE #1 k
LE MUDO TECLA k
ESCREVE #1 k
FECHA #1
LE MUDO TECLA k
ESCREVE "nunca"
EOF
(cd "$work" && exec "$roteiro" espera.rot > "$work/espera.out" 2>&1) &
run=$!
pids+=($run)
focus "Janela que espera"
xdotool key alt+x
sleep 0.2
xdotool key b
sleep 0.2
xdotool mousemove --window "$window" 100 100
sleep 0.2
xdotool click 5
sleep 0.2
xdotool click 1
for _ in $(seq 100); do [ -s "$work/rato.txt" ] && break; sleep 0.1; done
sleep 0.5
xdotool key alt+F4
finish espera.rot
[ "$status" = 129 ] || fail "closing the window: exit status $status, expected 129"
mouse=$(tr -d '\r' < "$work/rato.txt")
[ "$mouse" = "$(printf '000#98\n000#0#80\n000#13')" ] || fail "Alt+x, b, wheel and click gave: $mouse"

# 4. Ctrl+Break ends it too.
(cd "$work" && exec "$roteiro" espera.rot > "$work/espera.out" 2>&1) &
run=$!
pids+=($run)
focus "Janela que espera"
xdotool key ctrl+Break
finish espera.rot
[ "$status" = 130 ] || fail "Ctrl+Break: exit status $status, expected 130"
echo "passed"
