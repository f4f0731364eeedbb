# EXECUTA without "&" hands the terminal to the program and waits: the
# program reads what the user types, Ctrl+C ends the program and not the
# script, and the console comes back redrawn as it was.
set -u
roteiro=$1

harness_name=program_in_terminal
source "$(dirname "$0")/tmux_harness.sh"
mkdir -p "$work/config/Tamiral" "$work/bin"
printf '[TRADUTOR]\r\nSAIDADEAUDIO=nenhuma\r\n[TAMIRAL]\r\nTEMPOESPERAPROGVOLTAR=0\r\n' \
  > "$work/config/Tamiral/Tamiral.ini"
printf '#!/bin/sh\ntouch %q/lendo\nread linha\necho "$linha" > %q/lido.txt\n' "$work" "$work" > "$work/bin/leitor_tamiral"
printf '#!/bin/sh\ntouch %q/dormindo\nexec sleep 30\n' "$work" > "$work/bin/dorme_tamiral"
chmod +x "$work/bin/leitor_tamiral" "$work/bin/dorme_tamiral"
cat > "$work/s.rot" <<'ROT'
ESCREVE "antes"
EXECUTA "leitor_tamiral"
ESCREVE "voltou"
LE k
EXECUTA "dorme_tamiral"
ESCREVE "depois do programa"
LE k
ROT
printf 'clear; cd %q && HOME=%q XDG_CONFIG_HOME=%q PATH=%q %q s.rot; echo "saiu=$?"; exec sleep 600\n' \
  "$work" "$work" "$work/config" "$work/bin:$PATH" "$roteiro" > "$work/run.sh"
tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/run.sh"

read_line() { [ "$(cat "$work/lido.txt" 2>/dev/null)" = "$1" ]; }
# The console's screen is put away while the program has the terminal.
poll "the program to start" test -e "$work/lendo"
# The program reads the line the user types, echoed by the terminal itself.
tmuxc send-keys "ola" Enter
poll "the program to read the typed line" read_line "ola"
poll "the console back after the program" row_is 2 "voltou"
row_is 1 "antes" || fail "the console's first row not redrawn"
has_line "ola" && fail "the program's echo left on the redrawn console"

# Ctrl+C goes to the program the user works in, not to the script.
tmuxc send-keys Enter
poll "the second program to start" test -e "$work/dormindo"
tmuxc send-keys C-c
poll "the script to go on after Ctrl+C ended the program" has_line "depois do programa"
tmuxc send-keys Enter
# The terminal echoed ^C on the line the shell then writes to.
ended_normally() { tmuxc capture-pane -p | grep -q 'saiu=0$'; }
poll "a normal end" ended_normally
echo "PASS program_in_terminal"
