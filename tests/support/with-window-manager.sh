#!/usr/bin/env bash
# Runs a command under a window manager on the X server of $DISPLAY (as on-xvfb.sh starts one):
#   on-xvfb.sh 1600x1000 with-window-manager.sh program [arguments...]
# Which window is in front and which has the focus is the window manager's say: what a user
# sees of them needs one. Openbox runs with its stock settings and goes with the command.
set -euo pipefail
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true' EXIT
# The manager names itself on the root window once it manages the screen.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  kill -0 "$manager" 2>/dev/null || { echo "with-window-manager.sh: openbox did not start" >&2; exit 1; }
  sleep 0.05
done
"$@"
