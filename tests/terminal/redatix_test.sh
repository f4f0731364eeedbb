# The text reader in a terminal: read-only reading line by line, and edit
# sessions whose saved file differs from the original only where the user
# changed it (line ends kept as the file had them, CR LF or LF, with or
# without a last line end).
set -u
reader=$1

harness_name=redatix
source "$(dirname "$0")/tmux_harness.sh"
mkdir -p "$work/config/Tamiral"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\nREGISTRODAFALA=%s\r\n' "$work/fala.log" \
  > "$work/config/Tamiral/Tamiral.ini"

describe_failure() {
  echo "--- speech log:"
  cat "$work/fala.log"
}
heard() { tail -n +"$1" "$work/fala.log" | grep -qxF -- "$2"; }
lines() { wc -l < "$work/fala.log"; }
press_and_hear() {
  local text=$1 from
  shift
  from=$(($(lines) + 1))
  for key in "$@"; do tmuxc send-keys "$key"; done
  poll "to hear \"$text\" after $*" heard "$from" "$text"
}
start() {
  : > "$work/fala.log"
  printf 'clear; cd %q && HOME=%q XDG_CONFIG_HOME=%q %q' "$work" "$work" "$work/config" "$reader" > "$work/run.sh"
  printf ' %q' "$@" >> "$work/run.sh"
  printf '; echo "saiu=$?"; exec sleep 600\n' >> "$work/run.sh"
  if tmuxc has-session 2>/dev/null; then
    tmuxc respawn-pane -k "bash $work/run.sh"
  else
    tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"
  fi
}

# Read only: 25 lines, one with an accent (Windows-1252 on disk).
for i in $(seq 1 25); do printf 'linha número %d\r\n' "$i"; done | iconv -f utf-8 -t cp1252 > "$work/texto.txt"
cp "$work/texto.txt" "$work/texto.orig"
start /l texto.txt
poll "the first line spoken" heard 1 "linha número 1"
press_and_hear "linha número 2" Down
press_and_hear "linha número 3" Down
press_and_hear "linha número 1" Up Up
# Past the first line: a beep and the line again.
press_and_hear "linha número 1" Up
press_and_hear "linha número 21" PageDown
press_and_hear "Linha 21 de 25" C-k
press_and_hear "linha número 25" End
press_and_hear "linha número 1" C-Home
press_and_hear "linha número 25" C-End
press_and_hear "linha número 5" PageUp
press_and_hear "Somente leitura." Enter
press_and_hear "Somente leitura." Delete
# F5 finds the next line holding the text, from the start when needed.
press_and_hear "Procurar: " F5
press_and_hear "linha número 7" "NÚMERO 7" Enter
press_and_hear "Esc: sai." F1
press_and_hear "linha número 7" Space
tmuxc send-keys Escape
poll "the reader to end" has_line "saiu=0"
cmp "$work/texto.txt" "$work/texto.orig" || fail "the read-only file changed"

# Edit sessions, one per kind of line end: line 2 edited, a line inserted
# after line 3, line 1 deleted. Everything else must stay byte for byte.
for kind in crlf lf lf-no-last-end crlf-no-last-end; do
  case $kind in
    crlf) eol=$'\r\n'; last=$'\r\n' ;;
    lf) eol=$'\n'; last=$'\n' ;;
    lf-no-last-end) eol=$'\n'; last= ;;
    crlf-no-last-end) eol=$'\r\n'; last= ;;
  esac
  printf 'um%sdois%s%stres%squatro%s' "$eol" "$eol" "$eol" "$eol" "$last" > "$work/edita.txt"
  printf 'dois mudado%s%stres%snovo%squatro%s' "$eol" "$eol" "$eol" "$eol" "$last" > "$work/esperado.txt"
  start edita.txt
  poll "$kind: the first line" heard 1 "um"
  press_and_hear "dois" Down
  press_and_hear "Linha alterada." Enter End " mudado" Enter
  press_and_hear "em branco" Down
  press_and_hear "tres" Down
  press_and_hear "Linha inserida." Insert novo Enter
  press_and_hear "um" C-Home
  press_and_hear "dois mudado" Delete
  press_and_hear "Arquivo gravado." Escape
  poll "$kind: the reader to end" has_line "saiu=0"
  cmp "$work/edita.txt" "$work/esperado.txt" || { od -c "$work/edita.txt"; fail "$kind: saved file differs"; }
  [ -e "$work/edita.txt.~rdx" ] && fail "$kind: the temporary file was left"
done
echo "redatix: reading and editing checked"
