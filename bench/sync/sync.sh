#!/usr/bin/env bash
# A station's first sync: COUNT result files imported into a station's own
# database file, then sent whole to a private durable PostgreSQL server with
# `orbanta-cli sync`; a second sync then finds nothing to send. Prints the
# times and checks that the server holds every result once.
#
# Environment: COUNT (files, default 1500: a school's day), SEED, BUILD_DIR
# (default build-bench, Release), WORK_DIR (default $TMPDIR or /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-1500}
seed=${SEED:-2005}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-sync.XXXXXX")
chmod 0755 "$work"
server_state=$work/server
cleanup() {
  "$root/scripts/pg-test-server" stop "$server_state" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

fail() {
  echo "sync.sh: $*" >&2
  exit 1
}

if [[ -z ${BUILD_DIR:-} ]]; then
  echo "== building Release in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANTA_WERROR=ON >/dev/null
  cmake --build "$build" --target orbanta-cli orbanta-bench-gen >/dev/null
fi
cli=$build/orbanta-cli
gen=$build/orbanta-bench-gen
[[ -x $cli && -x $gen ]] || fail "no orbanta-cli or orbanta-bench-gen in $build"

echo "== starting a private PostgreSQL server (durable)"
PG_FSYNC=on "$root/scripts/pg-test-server" start "$server_state" >/dev/null 2>&1
[[ -f $server_state/address ]] || fail "no PostgreSQL server: $(cat "$server_state/skipped" 2>/dev/null)"
port=$(cat "$server_state/port") socket=$(cat "$server_state/socket")
psql -q -h "$socket" -p "$port" -U orbanta -d postgres -c "CREATE DATABASE bench" >/dev/null
server="postgresql://orbanta@localhost:$port/bench?host=$socket"

echo "== $count files (seed $seed) imported into the station's file"
"$gen" --count "$count" --seed "$seed" "$work/files" >/dev/null
"$cli" import --database "$work/station.sqlite" "$work/files" >/dev/null

seconds() { # command...: runs it, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/out" 2>"$work/err" || fail "$* failed: $(head -3 "$work/err")"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

waiting=$("$cli" sync --database "$work/station.sqlite" --status)
first=$(seconds "$cli" sync --database "$work/station.sqlite" --to "$server")
summary=$(cat "$work/out")
second=$(seconds "$cli" sync --database "$work/station.sqlite" --to "$server")
echo "   before: $waiting"
echo "   first sync: $first s ($(awk -v t="$first" -v n="$count" 'BEGIN { printf "%.0f", n / t }') results/s): $summary"
echo "   second sync: $second s: $(cat "$work/out")"
stored=$(psql -tA -h "$socket" -p "$port" -U orbanta -d bench -c \
  "SELECT (SELECT COUNT(*) FROM audimo) + (SELECT COUNT(*) FROM visimo) + (SELECT COUNT(*) FROM fonimo)")
kept=$(psql -tA -h "$socket" -p "$port" -U orbanta -d bench -c "SELECT COUNT(*) FROM journal")
echo "   on the server: $stored results, $kept journal rows"
[[ $stored -eq $kept ]] || fail "results and journal rows differ"
echo "== done"
