#!/usr/bin/env bash
# A station's first sync: COUNT result files imported into a station's own
# database file, then sent whole to a private durable PostgreSQL server with
# `orbanta-cli sync`; a second sync then finds nothing to send. Prints the
# times and checks that the server holds every result once.
#
# With RTT_MS (round trips in milliseconds, e.g. "0 1 20"), the sync is run
# once per round trip, each time from the same station file into a new
# server database; a round trip above 0 puts orbanta-bench-delay between the
# station and the server (this machine's kernel has no netem, so no network
# namespace with `tc netem` can give the delay).
#
# Environment: COUNT (files, default 1500: a school's day), SEED, RTT_MS
# (default 0: a Unix socket), BUILD_DIR (default build-bench, Release),
# WORK_DIR (default $TMPDIR or /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-1500}
rtts=${RTT_MS:-0}
seed=${SEED:-2005}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-sync.XXXXXX")
chmod 0755 "$work"
server_state=$work/server
relay=""
cleanup() {
  [[ -n $relay ]] && kill "$relay" 2>/dev/null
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
  cmake --build "$build" --target orbanta-cli orbanta-bench-gen orbanta-bench-delay >/dev/null
fi
cli=$build/orbanta-cli
gen=$build/orbanta-bench-gen
[[ -x $cli && -x $gen ]] || fail "no orbanta-cli or orbanta-bench-gen in $build"

echo "== starting a private PostgreSQL server (durable)"
PG_FSYNC=on "$root/scripts/pg-test-server" start "$server_state" >/dev/null 2>&1
[[ -f $server_state/address ]] || fail "no PostgreSQL server: $(cat "$server_state/skipped" 2>/dev/null)"
port=$(cat "$server_state/port") socket=$(cat "$server_state/socket")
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

station=$work/station.sqlite
cp "$work/station.sqlite" "$work/imported.sqlite"
echo "   $("$cli" sync --database "$station" --status)"
for rtt in $rtts; do
  psql -q -h "$socket" -p "$port" -U orbanta -d postgres -c "DROP DATABASE IF EXISTS bench" -c "CREATE DATABASE bench"
  cp "$work/imported.sqlite" "$station"
  # The server's tables exist before a station sends: the first station or
  # the administrator made them (an import of nothing does it here).
  mkdir -p "$work/nothing"
  "$cli" import --database "postgresql://orbanta@localhost:$port/bench?host=$socket" "$work/nothing" >/dev/null
  if [[ $rtt == 0 ]]; then
    server="postgresql://orbanta@localhost:$port/bench?host=$socket"
    how="Unix socket"
  else
    relay_port=$((port + 1000))
    "$build/orbanta-bench-delay" "$relay_port" "$port" "$rtt" &
    relay=$!
    sleep 0.3
    server="postgresql://orbanta@127.0.0.1:$relay_port/bench"
    how="TCP, $rtt ms round trip"
  fi
  first=$(seconds "$cli" sync --database "$station" --to "$server")
  summary=$(cat "$work/out")
  second=$(seconds "$cli" sync --database "$station" --to "$server")
  echo "== $how"
  echo "   first sync: $first s ($(awk -v t="$first" -v n="$count" 'BEGIN { printf "%.0f", n / t }') results/s): $summary"
  echo "   second sync: $second s: $(cat "$work/out")"
  stored=$(psql -tA -h "$socket" -p "$port" -U orbanta -d bench -c \
    "SELECT (SELECT COUNT(*) FROM audimo) + (SELECT COUNT(*) FROM visimo) + (SELECT COUNT(*) FROM fonimo)")
  kept=$(psql -tA -h "$socket" -p "$port" -U orbanta -d bench -c "SELECT COUNT(*) FROM journal")
  echo "   on the server: $stored results, $kept journal rows"
  [[ $stored -eq $count && $kept -eq $count ]] || fail "the server holds $stored results and $kept journal rows"
  if [[ -n $relay ]]; then
    kill "$relay"
    wait "$relay" 2>/dev/null || true
    relay=""
  fi
done
echo "== done"
