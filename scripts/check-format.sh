#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the repository does not follow .clang-format.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
# One clang-format at a time, so that its reports never interleave; each names the file first.
unformatted=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 \
  | sed -nE 's/^([^ ]+\.(cpp|h)):[0-9]+:[0-9]+: (warning|error): .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "These sources do not follow .clang-format (run clang-format -i on them):" >&2
  echo "$unformatted" >&2
  exit 1
fi
echo "Every source follows .clang-format."
