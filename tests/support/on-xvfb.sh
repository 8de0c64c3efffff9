#!/usr/bin/env bash
# Runs a command on a private X server with one screen of the given size:
#   on-xvfb.sh [--window-manager] 1600x1000 program [arguments...]
# The server chooses a free display number itself (-displayfd), so runs in parallel, of this
# suite or of another build on the machine, never take the same display. With
# --window-manager a window manager (openbox) frames the windows, as on a desktop: title
# bars, Close buttons, and windows placed and sized by it.
set -euo pipefail
window_manager=false
if [ "${1:-}" = --window-manager ]; then
  window_manager=true
  shift
fi
size=$1
shift
display_file=$(mktemp)
ready_file=$(mktemp -u)
# -noreset: as on a desktop, the server stays as it is when its last client leaves; one that
# resets drops the connections arriving meanwhile, such as the next program's of a test.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
server=$!
manager=
cleanup() {
  [ -n "$manager" ] && { kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true; }
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$display_file" "$ready_file"
}
trap cleanup EXIT
# Xvfb writes the display number once it accepts clients.
while [ ! -s "$display_file" ]; do
  kill -0 "$server" 2>/dev/null || { echo "on-xvfb.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$display_file")"
if $window_manager; then
  # openbox runs the startup command once it manages the screen.
  openbox --startup "touch $ready_file" >/dev/null 2>&1 &
  manager=$!
  while [ ! -e "$ready_file" ]; do
    kill -0 "$manager" 2>/dev/null || { echo "on-xvfb.sh: the window manager did not start" >&2; exit 1; }
    sleep 0.05
  done
fi
"$@"
