#!/usr/bin/env bash
# Installs the system packages and configures the build tree (default: build/, or $RTV_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
# The installation reports on stderr: callers read the build folder from stdout.
bash scripts/install-deps.sh >&2
build_dir=${RTV_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
echo "$build_dir"
