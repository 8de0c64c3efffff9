#!/usr/bin/env bash
# Installs dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# Shared libraries: linking every test program against static ones would take much of the build.
build_dir=$(bash scripts/configure.sh -DRTV_BUILD_TESTS=ON -DRTV_SHARED_LIBS=ON "$@" | tail -n 1)
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
