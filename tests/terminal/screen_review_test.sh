#!/usr/bin/env bash
# screen_review_test.sh ROTEIRO
# A script asks for a line with LE; the user types, enters screen review
# with Ctrl+Shift+F9 (the terminal's stand-in for Ctrl+Alt+F9), asks where
# the reading cursor is, reads the row, moves away, leaves with Esc and goes
# on typing where they were. The speech log and the cursor are polled after
# each key.
set -u
roteiro=$1

harness_name=screen-review
source "$(dirname "$0")/tmux_harness.sh"
mkdir -p "$work/config/Tamiral"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\nREGISTRODAFALA=%s\r\n' "$work/fala.log" \
  > "$work/config/Tamiral/Tamiral.ini"
touch "$work/fala.log"

cat > "$work/revisa.rot" <<'SCRIPT'
ESCREVE "Linha de cima"
ESCREVE "Nome: " &
LE $nome
ESCREVE "Nome lido: " $nome
LE &
SCRIPT

{
  echo '#!/usr/bin/env bash'
  printf 'cd %q\n' "$work"
  printf 'export XDG_CONFIG_HOME=%q\n' "$work/config"
  printf '%q revisa.rot\n' "$roteiro"
  echo 'echo "saiu=$?"'
  echo 'exec sleep 600'
} > "$work/run.sh"
chmod +x "$work/run.sh"
tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "$work/run.sh"

describe_failure() {
  echo "--- speech log:"
  cat "$work/fala.log"
}
cursor_at() { [ "$(tmuxc display -p '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "1 $1" ]; }
heard_last() {
  local expected
  expected=$(printf '%s\n' "$@")
  [ "$(tail -n $# "$work/fala.log")" = "$expected" ]
}

poll "the prompt is said" heard_last "Nome: "
tmuxc send-keys -l "Ana"
poll "typed" heard_last "_65" "_110" "_97"
poll "the editor's cursor after the name" cursor_at "9,1"

tmuxc send-keys C-S-F9
# Review begins with a beep, which throws away keys already typed; Ctrl+K
# says the same on every press, so it is pressed until review answers.
for ((try = 0; try < 50; try++)); do
  tmuxc send-keys C-k
  sleep 0.2
  heard_last "2 10" && break
done
poll "review starts at the cursor" heard_last "2 10"
tmuxc send-keys -l "tl"
poll "the row is read" heard_last "Nome" ":" "Ana"
tmuxc send-keys Up
poll "up reads the row above" heard_last "Linha" "de" "cima"
poll "the reading cursor is on the row above" cursor_at "0,0"
tmuxc send-keys Escape
poll "back in the editor where it was" cursor_at "9,1"

tmuxc send-keys -l "s"
poll "typing goes on" heard_last "_115"
tmuxc send-keys Enter
poll "the line read" row_is 3 "Nome lido: Anas"
tmuxc send-keys Enter
poll "program ended" has_line "saiu=0"
echo "ok: screen review"
