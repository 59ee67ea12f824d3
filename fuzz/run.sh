#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each over its seed corpus plus a
# bounded fuzzing run.
#
#   fuzz/run.sh [BUILD_DIR]        default BUILD_DIR: build-fuzz beside fuzz/
#   FUZZ_SECONDS=N                 length of each target's run (default 20)
#
# Exits 77, which CTest reports as skipped, when clang or libFuzzer is missing;
# 1 when a target finds a crash, a sanitizer report or a failed check (the
# input is left in BUILD_DIR/artifacts/).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "clang not found: fuzzing skipped"
  exit 77
fi
mkdir -p "$build"
build="$(cd "$build" && pwd)"
probe="$build/probe.cpp"
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe" -o "$build/probe" >/dev/null 2>&1; then
  echo "clang cannot build libFuzzer targets (libclang-rt-14-dev missing?): fuzzing skipped"
  exit 77
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=None >/dev/null
if ! cmake --build "$build" -j 2 >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi

status=0
for target in result_line result_file; do
  # New inputs go to the build folder's corpus, which grows from run to run;
  # the seeds in the source tree stay as they are.
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  log="$build/$target.log"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$target: seeds, then ${seconds}s"
  if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$here/results.dict" -artifact_prefix="$artifacts" "$corpus" "$here/corpus/$target" >"$log" 2>&1; then
    grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done |stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  else
    status=1
    echo "fuzz_$target FAILED; the end of $log:"
    tail -n 40 "$log"
  fi
done
exit "$status"
