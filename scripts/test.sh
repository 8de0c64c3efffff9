#!/usr/bin/env bash
# Installs dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(bash scripts/configure.sh -DRTV_BUILD_TESTS=ON "$@" | tail -n 1)
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
