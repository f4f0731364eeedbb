#!/usr/bin/env bash
# bench/http.sh: times downloads with TRAZDAREDE from a script against wget
# and curl, from the same loopback server (tests/net/http_server.py, which
# sends files with sendfile): one file of 200 MiB, and 1000 files of 1 KiB
# fetched in one process. Prints the median wall time of RUNS runs (default
# 5) and the ratios peer/ours (above 1: we are faster), and checks every copy.
# Needs bench/setup.sh (wget, curl, python3).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

runs=${RUNS:-5}
for tool in wget curl python3 cmake ninja; do
  command -v "$tool" > /dev/null || { echo "missing $tool: run bash bench/setup.sh" >&2; exit 2; }
done
build_roteiro
root=$PWD
roteiro=$root/build-bench/roteiro
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/config" "$work/site" "$work/out"  # no Tamiral.ini: nothing logged

head -c $((200 << 20)) /dev/urandom > "$work/site/grande.bin"
for i in $(seq 1000); do head -c 1024 /dev/urandom > "$work/site/p$i.bin"; done
(cd "$work" && exec python3 "$root/tests/net/http_server.py" site porta --lifetime 3600) > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/porta" ] && break; sleep 0.1; done
base="http://127.0.0.1:$(cat "$work/porta")"

cat > "$work/grande.rot" <<'ROT'
SEJA u PARAMS
TRAZDAREDE u "out/grande.bin" "0" "" "" x
SE x <> "0" ESCREVE "falhou"
TERMINA MUDO
ROT
cat > "$work/pequenos.rot" <<'ROT'
SEJA b PARAMS
SEJA i 1
ENQUANTO i <= 1000
  SEJA u b
  CONCATENA u "/arquivo/p"
  CONCATENA u i
  CONCATENA u ".bin"
  SEJA f "out/p"
  CONCATENA f i
  CONCATENA f ".bin"
  TRAZDAREDE u f "0" "" "" x
  SE x <> "0" ESCREVE "falhou " i
  SOMA i 1
FIM ENQUANTO
TERMINA MUDO
ROT
for i in $(seq 1000); do echo "$base/arquivo/p$i.bin"; done > "$work/urls.txt"
for i in $(seq 1000); do printf 'url = "%s/arquivo/p%d.bin"\noutput = "out/p%d.bin"\n' "$base" "$i" "$i"; done > "$work/curl.cfg"

# run TOOL CASE: one download, into a fresh out folder.
run() {
  rm -rf "$work/out" && mkdir "$work/out"
  case $1,$2 in
    ours,big) XDG_CONFIG_HOME="$work/config" "$roteiro" grande.rot "$base/arquivo/grande.bin" < /dev/null ;;
    wget,big) wget -q -O out/grande.bin "$base/arquivo/grande.bin" ;;
    curl,big) curl -s -o out/grande.bin "$base/arquivo/grande.bin" ;;
    ours,small) XDG_CONFIG_HOME="$work/config" "$roteiro" pequenos.rot "$base" < /dev/null ;;
    wget,small) wget -q -P out -i urls.txt ;;
    curl,small) curl -s -K curl.cfg ;;
  esac > "$work/run.out"
  [ ! -s "$work/run.out" ] || { echo "!!! $1 $2 said: $(head -c 200 "$work/run.out")" >&2; return 1; }
}

# check CASE: every copy equals its original.
check() {
  if [ "$1" = big ]; then
    cmp -s "$work/site/grande.bin" "$work/out/grande.bin"
  else
    for i in $(seq 1000); do cmp -s "$work/site/p$i.bin" "$work/out/p$i.bin" || return 1; done
  fi
}

now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }
declare -A median times
failed=0
cd "$work"
# The tools take turns within each run, so a busy machine weighs on all alike.
for name in big small; do
  for (( r = 1; r <= runs; r++ )); do
    for tool in ours wget curl; do
      start=$(now_us)
      run "$tool" "$name" || failed=1
      end=$(now_us)
      times[$name,$tool]+=" $(( end - start ))"
      check "$name" || { echo "!!! $tool $name: a copy differs" >&2; failed=1; }
    done
  done
  for tool in ours wget curl; do
    median[$name,$tool]=$(printf '%s\n' ${times[$name,$tool]} | sort -n |
      awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }')
  done
done
cd "$root"

ratio() { awk -v p="$1" -v o="$2" 'BEGIN { if (o > 0) printf "%.2f", p / o; else print "-" }'; }
echo "HTTP benchmark: median wall time in ms of $runs runs; loopback server tests/net/http_server.py"
echo "peers: $(wget --version | head -1 | cut -d' ' -f1-3); $(curl --version | head -1 | cut -d' ' -f1-2)"
echo
printf '%-28s %9s %9s %9s | %9s %9s\n' case ours wget curl wget/ours curl/ours
for name in big small; do
  label="200 MiB to a file"
  [ "$name" = small ] && label="1000 x 1 KiB, one process"
  printf '%-28s %9s %9s %9s | %9s %9s\n' "$label" "${median[$name,ours]}" "${median[$name,wget]}" \
    "${median[$name,curl]}" "$(ratio "${median[$name,wget]}" "${median[$name,ours]}")" \
    "$(ratio "${median[$name,curl]}" "${median[$name,ours]}")"
done
echo
big_mib_s=$(awk -v t="${median[big,ours]}" 'BEGIN { printf "%.0f", 200 / (t / 1000) }')
echo "ours: $big_mib_s MiB/s for the large file; $(awk -v t="${median[small,ours]}" 'BEGIN { printf "%.2f", t / 1000 }') ms per small request"
goal() {  # LABEL CASE
  if awk -v p="${median[$2,wget]}" -v o="${median[$2,ours]}" 'BEGIN { exit !(p / o >= 1.0) }'; then
    echo "goal met: $1"
  else
    echo "goal NOT met: $1"
  fi
}
goal "200 MiB at >= 1.0x wget's throughput" big
goal "1000 x 1 KiB at <= wget's time per request" small
exit $failed
