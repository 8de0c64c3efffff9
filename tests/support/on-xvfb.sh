#!/usr/bin/env bash
# Runs a command on a private X server with one screen of the given size:
#   on-xvfb.sh 1600x1000 program [arguments...]
# The server chooses a free display number itself (-displayfd), so runs in parallel, of this
# suite or of another build on the machine, never take the same display.
set -euo pipefail
size=$1
shift
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$display_file"' EXIT
# Xvfb writes the display number once it accepts clients.
while [ ! -s "$display_file" ]; do
  kill -0 "$server" 2>/dev/null || { echo "on-xvfb.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$display_file")" "$@"
