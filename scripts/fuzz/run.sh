#!/bin/bash
# Builds the image reader fuzzer and runs it for every suffix, each for the given number of
# seconds, at most four at a time. Usage: scripts/fuzz/run.sh [seconds] [suffix...]
# Findings land in build-fuzz/findings/<suffix>/, logs in build-fuzz/findings/<suffix>.log.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-120}
shift || true
suffixes=("$@")
[ ${#suffixes[@]} -gt 0 ] || suffixes=(tif psd psb kro bin fakeimg jpg png)
build=${RTV_FUZZ_BUILD_DIR:-build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  # Every library gets coverage counters, so the fuzzer sees into the readers it drives.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DRTV_BUILD_FUZZ=ON -DRTV_BUILD_TESTS=OFF \
    -DRTV_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" --target fuzz_imagereaders -j4

# Small valid files of every format as the starting corpus.
seeds="$build/findings/seeds"
if [ ! -d "$seeds" ]; then
  mkdir -p "$seeds"/{tif,psd,psb,kro,bin,fakeimg,jpg,png}
  convert -size 37x21 gradient:red-blue -alpha set "$seeds/tif/rgba.tif"
  convert -size 37x21 gradient: -depth 16 -compress lzw "$seeds/tif/grey16-lzw.tif"
  convert -size 600x40 plasma:fractal -compress zip -define tiff:tile-geometry=256x256 "$seeds/tif/tiled.tif"
  tiffcp -c lzw:2 -r 3 "$seeds/tif/rgba.tif" "$seeds/tif/predictor.tif"
  tiffcp -c packbits -B "$seeds/tif/rgba.tif" "$seeds/tif/packbits-be.tif"
  convert -size 37x21 gradient:red-blue "$seeds/psd/rgb.psd"
  convert -size 37x21 gradient: -compress rle "$seeds/psd/grey-rle.psd"
  cp "$seeds/psd/rgb.psd" "$seeds/psb/rgb.psd"
  convert -size 37x21 gradient:red-blue "$seeds/jpg/rgb.jpg"
  convert -size 37x21 gradient:red-blue -alpha set "$seeds/png/rgba.png"
  printf 'KRO\x01\x00\x00\x00\x03\x00\x00\x00\x02\x00\x00\x00\x08\x00\x00\x00\x03' >"$seeds/kro/rgb.kro"
  head -c 18 /dev/urandom >>"$seeds/kro/rgb.kro"
  head -c 600 /dev/urandom >"$seeds/bin/dump.bin"
  echo '{"width": 700, "height": 600, "depth": 16, "metadata": {"tags": ["a"], "latitude": 1}}' \
    >"$seeds/fakeimg/small.fakeimg"
fi
run_one() {
  local suffix=$1
  local corpus="$build/findings/$suffix/corpus"
  mkdir -p "$corpus" "$build/findings/$suffix/crashes"
  touch "$build/findings/$suffix.start"
  RTV_FUZZ_SUFFIX=$suffix QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$build/scripts/fuzz/fuzz_imagereaders" "$corpus" "$seeds/$suffix" \
    -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=20 -max_len=65536 \
    -artifact_prefix="$build/findings/$suffix/crashes/" >"$build/findings/$suffix.log" 2>&1 || true
  echo "$suffix: $(grep -Eo 'Done [0-9]+ runs' "$build/findings/$suffix.log" | grep -Eo '[0-9]+' || echo '?') runs," \
       "$(find "$build/findings/$suffix/crashes" -type f -newer "$build/findings/$suffix.start" | wc -l) new findings"
}
for suffix in "${suffixes[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do sleep 1; done
  run_one "$suffix" &
done
wait
