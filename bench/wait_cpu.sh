#!/bin/bash
# CPU a waiting program uses, as a share of one core (goal: under 0.5 %):
# a script waiting in LE in the terminal and in the plain front end, and a
# three-second pause (delayMs) in the terminal console. Runs the programs in
# a tmux server of its own; CPU time comes from /proc/PID/schedstat (ns).
# Usage: bash bench/wait_cpu.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
harness_name=wait_cpu
source "$(dirname "$0")/../tests/terminal/tmux_harness.sh"

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }

# share PID SECONDS: the share of a core PID used over that many seconds.
share() {
  local before after
  before=$(cpu_ns "$1")
  sleep "$2"
  after=$(cpu_ns "$1")
  awk -v ns=$((after - before)) -v s="$2" 'BEGIN { printf "%.3f %%", ns / (s * 1e9) * 100 }'
}

mkdir -p "$work/config/Tamiral"
printf '[TRADUTOR]\nSAIDADEAUDIO=nenhuma\n' > "$work/config/Tamiral/Tamiral.ini"
printf 'LE x\nESCREVE x\n' > "$work/le.rot"
export XDG_CONFIG_HOME="$work/config"

# The terminal console waiting in the line editor.
tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "$build/roteiro $work/le.rot"
pid=$(tmuxc display -p '#{pane_pid}')
sleep 1  # start-up (voice, greeting) is not the wait
echo "terminal, LE:          $(share "$pid" 10)"
tmuxc kill-server

# The terminal console in a three-second pause with sound in real time
# (a server of its own: a new one on the old socket can race its end).
socket="$socket-pause"
tmuxc -f "$work/tmux.conf" new-session -d -x 80 -y 25 "$build/terminal_key_echo"
poll "key echo ready" has_line "Pronto"
pid=$(tmuxc display -p '#{pane_pid}')
tmuxc send-keys p
poll "pause started" has_line "pausa"
echo "terminal, 3 s pause:   $(share "$pid" 2.5)"
tmuxc kill-server

# The plain front end waiting for a line on a pipe that stays open.
mkfifo "$work/keys"
exec 3<> "$work/keys"
"$build/roteiro" "$work/le.rot" < "$work/keys" > /dev/null &
pid=$!
sleep 1
echo "plain front end, LE:   $(share "$pid" 10)"
echo >&3
wait "$pid"
