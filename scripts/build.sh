#!/usr/bin/env bash
# The main job: install dependencies and build Rotavista.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(bash scripts/configure.sh "$@" | tail -n 1)
cmake --build "$build_dir"
