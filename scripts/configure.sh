#!/usr/bin/env bash
# Installs the system packages and configures the build tree (default: build/, or $RTV_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${RTV_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
echo "$build_dir"
