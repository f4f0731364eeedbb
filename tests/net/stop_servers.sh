# Sourced by the network script tests' checks: ends the servers the set-up
# started, by their process ids.
for pid_file in *.pid; do
  [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2> /dev/null
done
true
