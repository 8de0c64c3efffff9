#!/bin/bash
# Builds the fuzzers and runs each target for the given number of seconds, at most four at a time.
# Usage: fuzz/run.sh [seconds] [target...]
# A target is a file suffix (image readers, plain images), a suffix with "-tiled" (tiled images, lazily
# read where the format allows, every tile then asked for; both share the suffix's seeds), or one of the
# skin archive and document readers ("zipreader", "skinxml"), the numbers of a skin through the skin
# script generator ("skinscriptnumbers"), the QuickTime atom reader ("quicktime"),
# the PO file readers ("pofile"), the answers of PTP cameras ("ptpdataset"), the project file loader
# ("projectfile"), skin component packages as the toolbox reads them ("componentpackage") and their
# insertion into a skin ("componentinsert"), the JSON answers of a network camera ("camerajson") and
# of the cloud service ("cloudjson"), the scan of a Lottie animation for expressions ("lottieexpressions"),
# the XMP packets of photographs ("xmp"), or the record an output folder keeps of what its exports wrote
# ("outputrecord").
# Findings land in build-fuzz/findings/<target>/, logs in build-fuzz/findings/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-120}
shift || true
suffixes=("$@")
[ ${#suffixes[@]} -gt 0 ] || suffixes=(tif tif-tiled psd psb kro bin bin-tiled fakeimg jpg png png-tiled zipreader skinxml skinscriptnumbers quicktime pofile ptpdataset projectfile
  componentpackage componentinsert camerajson cloudjson lottieexpressions xmp outputrecord)
build=${RTV_FUZZ_BUILD_DIR:-build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  # Every library gets coverage counters, so the fuzzer sees into the readers it drives.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DRTV_BUILD_FUZZ=ON -DRTV_BUILD_TESTS=OFF \
    -DRTV_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
fi
cmake --build "$build" --target fuzz_imagereaders fuzz_zipreader fuzz_skinxml fuzz_skinscriptnumbers fuzz_quicktime fuzz_pofile fuzz_ptpdataset \
  fuzz_projectfile fuzz_componentpackage fuzz_componentinsert fuzz_camerajson fuzz_cloudjson fuzz_lottieexpressions fuzz_xmp fuzz_outputrecord -j4

# The committed seed corpora (fuzz/make_seeds.sh writes them), which the fuzzers only read.
seeds=fuzz/seeds
run_one() {
  local target=$1
  local suffix=${target%-tiled}
  local mode=plain
  [ "$suffix" = "$target" ] || mode=tiled
  local corpus="$build/findings/$target/corpus"
  mkdir -p "$corpus" "$build/findings/$target/crashes"
  touch "$build/findings/$target.start"
  local program=fuzz_imagereaders
  local extra=()
  case $suffix in
    zipreader|skinxml|skinscriptnumbers|quicktime|pofile|ptpdataset|projectfile|componentpackage|componentinsert|camerajson|cloudjson|lottieexpressions|xmp|outputrecord) program=fuzz_$suffix ;;
  esac
  [ -f "fuzz/$suffix.dict" ] && extra+=(-dict="fuzz/$suffix.dict")
  RTV_FUZZ_SUFFIX=$suffix RTV_FUZZ_MODE=$mode QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$build/fuzz/$program" "$corpus" "$seeds/$suffix" "${extra[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=20 -max_len=65536 \
    -artifact_prefix="$build/findings/$target/crashes/" >"$build/findings/$target.log" 2>&1 || true
  echo "$target: $(grep -Eo 'Done [0-9]+ runs' "$build/findings/$target.log" | grep -Eo '[0-9]+' || echo '?') runs," \
       "$(find "$build/findings/$target/crashes" -type f -newer "$build/findings/$target.start" | wc -l) new findings"
}
for suffix in "${suffixes[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do sleep 1; done
  run_one "$suffix" &
done
wait
