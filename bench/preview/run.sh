#!/bin/sh
# Runs the preview bench of two builds on one database, the older one first:
#   bench/preview/run.sh OLD_BUILD_DIR NEW_BUILD_DIR DATABASE
# An older build gets the bench by copying this folder into its source tree
# (and `add_subdirectory(preview)` into its bench/CMakeLists.txt) before it is built.
set -eu
old=$1 new=$2 db=$3
for build in "$old" "$new"; do
  echo "== $build"
  ORBANTA_BENCH_DB="$db" "$build/bench_preview"
done
