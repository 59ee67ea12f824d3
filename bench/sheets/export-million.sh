#!/bin/sh
# Measures orbanta-cli's spreadsheet export of a large database: the time and
# the peak memory, which must not grow with the rows (constant-memory mode).
#   export-million.sh BUILD_DIR [COUNT]
# BUILD_DIR holds orbanta-cli and orbanta-bench-db (a Release build:
# cmake --build BUILD_DIR --target orbanta-cli orbanta-bench-db). Makes the
# database window's synthetic database of COUNT persons (1000000) and about
# three results each, then exports the person table alone and all four
# tables, one sheet each. Prints the wall-clock time and the peak resident
# memory of each run; a run with ten times fewer persons beside it shows
# whether the memory stays flat, and the CSV export of the same table on
# standard output what reading the database takes alone (its page cache,
# 64 MB, fills whatever the format).
set -eu
build=$1 count=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in $((count / 10)) "$count"; do
  "$build/orbanta-bench-db" "$n" "$work/db$n.sqlite" >/dev/null
  for tables in person ""; do
    out="$work/export$n.xlsx"
    rm -f "$out"
    # shellcheck disable=SC2086 # no table names: all four
    /usr/bin/time -f "%e s, %M kB peak" -o "$work/time" \
      "$build/orbanta-cli" export --database "$work/db$n.sqlite" --output "$out" $tables 2>/dev/null
    echo "$n persons, ${tables:-all four tables}: $(cat "$work/time"), $(stat -c %s "$out") bytes"
  done
  /usr/bin/time -f "%e s, %M kB peak" -o "$work/time" \
    "$build/orbanta-cli" export --database "$work/db$n.sqlite" person >/dev/null
  echo "$n persons, person as CSV on standard output: $(cat "$work/time")"
  rm -f "$work/db$n.sqlite"
done
