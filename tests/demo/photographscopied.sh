#!/usr/bin/env bash
# The demo project owns its photographs: each is a file of one name in its folder, also after a
# second run over the first and over an earlier demo whose photographs were second names of the
# cached ones (an export names photographs with other names).
set -euo pipefail
make_demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
demo() { python3 "$make_demo" --out "$work/demo" --cache "$work/cache" --columns 2 --rows 1 --size 32x24 >/dev/null; }

demo
# An earlier demo linked its photographs to the cache.
for cached in "$work"/cache/*/*; do
  ln -f "$cached" "$work/demo/images/$(basename "$cached")"
done
demo
demo
linked=$(find "$work/demo/images" -type f -links +1)
if [ -n "$linked" ]; then
  echo "photographs with other names: $linked" >&2
  exit 1
fi
for cached in "$work"/cache/*/*; do
  cmp -s "$cached" "$work/demo/images/$(basename "$cached")" || { echo "not copied: $cached" >&2; exit 1; }
done
[ "$(find "$work/demo/images" -type f | wc -l)" = 2 ] || { echo "not every photograph is there" >&2; exit 1; }
