#!/usr/bin/env bash
# Installs dependencies, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# A cold build: shared libraries, since linking every test program against static ones would
# take much of the build, the common Qt headers compiled once, each library's sources compiled
# in batches, lld to link, and every compiler warning an error.
build_dir=$(bash scripts/configure.sh -DRTV_BUILD_TESTS=ON -DRTV_SHARED_LIBS=ON -DRTV_PRECOMPILED_HEADERS=ON \
  -DRTV_UNITY_BUILD=ON -DRTV_LINKER=lld -DRTV_WARNINGS_AS_ERRORS=ON "$@" | tail -n 1)
bash scripts/check-format.sh
cmake --build "$build_dir"
# Most tests spend their time waiting (on timers, windows, browsers and the processes they start):
# two at a time per core keep the cores busy.
ctest --test-dir "$build_dir" --output-on-failure -j "$(( $(nproc) * 2 ))"
