#!/usr/bin/env bash
# The main job: installs what is missing, builds Rotavista, makes the demo project (rendered
# with POV-Ray the first time), exports it with "rotavista -x", serves the output on 127.0.0.1
# and prints its address, then opens the application with the demo project when there is a
# display.
#
#   --check     stop after the export and check the output in headless Chromium
#   --small     a small demo (12 x 2 photographs at 640 x 480) instead of 36 x 3 at 1600 x 1200
#   --no-build  use the build tree as it is (RTV_BUILD_DIR, default build/)
# RTV_DEMO_DIR: where the demo project goes (default <build>/demo, or <build>/demo-small).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 small=0 build=1
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    --small) small=1 ;;
    --no-build) build=0 ;;
    *) echo "usage: bash scripts/run.sh [--check] [--small] [--no-build]" >&2; exit 2 ;;
  esac
done

build_dir=${RTV_BUILD_DIR:-build}
if [ "$build" = 1 ]; then
  build_dir=$(bash scripts/configure.sh)
  # Only what this job runs: the program and the preview server with their resources. The
  # test suite is scripts/test.sh's.
  echo "Building Rotavista and its preview server in $build_dir"
  cmake --build "$build_dir" --target rotavista rotavista-serve
fi
rotavista="$build_dir/src/app/rotavista"
serve="$build_dir/src/webserver/serve/rotavista-serve"
for program in "$rotavista" "$serve"; do
  [ -x "$program" ] || { echo "run.sh: $program is missing; build first" >&2; exit 1; }
done

if [ "$small" = 1 ]; then
  demo_dir=${RTV_DEMO_DIR:-$build_dir/demo-small}
  python3 scripts/demo/make-demo.py --out "$demo_dir" --columns 12 --rows 2 --size 640x480
else
  demo_dir=${RTV_DEMO_DIR:-$build_dir/demo}
  python3 scripts/demo/make-demo.py --out "$demo_dir"
fi
project="$demo_dir/mug.rtvx"

echo "Exporting $project"
"$rotavista" -x "$project" || { echo "run.sh: the export failed" >&2; exit 1; }

# The preview server prints the page's address on its first line.
address_file=$(mktemp)
"$serve" "$demo_dir/output" index.html >"$address_file" &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$address_file"' EXIT
for _ in $(seq 100); do
  [ -s "$address_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "run.sh: the preview server did not start" >&2; exit 1; }
  sleep 0.1
done
address=$(head -n 1 "$address_file")
echo "The demo output is served at $address"

if [ "$check" = 1 ]; then
  # The check drives Chromium through the player tests' harness; it needs only their packages.
  if [ ! -d tests/player/node_modules/playwright-core ]; then
    echo "Installing the browser check's packages (npm ci in tests/player)"
    (cd tests/player && npm ci --no-audit --no-fund --no-update-notifier >/dev/null)
  fi
  node scripts/demo/check-output.js "$address"
  exit 0
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening Rotavista with the demo project; the output stays served until it closes."
  "$rotavista" "$project"
else
  echo "No display: the output stays served until you press Ctrl+C."
  wait "$server"
fi
