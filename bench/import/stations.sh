#!/usr/bin/env bash
# Several stations on one server: four `orbanta-cli import` processes of
# 2,500 result files each into one PostgreSQL database at the same time,
# beside one station importing the same 10,000 files into SQLite, in the same
# run. Prints both times and checks that both databases hold the same results.
#
# With PER_STATION=1, COUNT is the files of each station (COUNT x STATIONS in
# all; SQLite imports them all as one station).
#
# RTT_MS=n puts a relay between the stations and the server that adds n ms
# to each round trip (delay-relay.py; the stations then reach the server by
# TCP on 127.0.0.1). SQLITE=0 leaves out the import into SQLite.
#
# WAITS=1 samples what the stations' server connections wait for while they
# import (pg_stat_activity every 20 ms) and prints the share of each wait.
#
# Environment: COUNT (files, default 10000), STATIONS (default 4), SEED,
# BUILD_DIR (default build-bench, Release), WORK_DIR (default $TMPDIR or /tmp).
# The server is a private one (scripts/pg-test-server) that syncs to disk like
# the file database does (synchronous=FULL).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-10000}
stations=${STATIONS:-4}
total=$count
[[ ${PER_STATION:-0} == 1 ]] && total=$((count * stations))
seed=${SEED:-2005}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-stations.XXXXXX")
chmod 0755 "$work"
server_state=$work/server
cleanup() {
  "$root/scripts/pg-test-server" stop "$server_state" || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

fail() {
  echo "stations.sh: $*" >&2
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
PG_FSYNC=on "$root/scripts/pg-test-server" start "$server_state" 2>/dev/null
[[ -f $server_state/address ]] || fail "no PostgreSQL server: $(cat "$server_state/skipped" 2>/dev/null)"
port=$(cat "$server_state/port") socket=$(cat "$server_state/socket")
psql -q -h "$socket" -p "$port" -U orbanta -d postgres -c "CREATE DATABASE bench" >/dev/null
server="postgresql://orbanta@localhost:$port/bench?host=$socket"
if [[ -n ${RTT_MS:-} ]]; then
  relay_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 "$here/delay-relay.py" "$relay_port" 127.0.0.1 "$port" "$RTT_MS" >"$work/relay.out" &
  relay=$!
  trap 'kill $relay 2>/dev/null || true; cleanup' EXIT
  for _ in $(seq 50); do grep -q ready "$work/relay.out" 2>/dev/null && break; sleep 0.1; done
  server="postgresql://orbanta@127.0.0.1:$relay_port/bench"
  echo "== the stations reach the server through a relay adding $RTT_MS ms to each round trip"
fi

echo "== $total files (seed $seed): one folder for SQLite, $stations station folders for the server"
"$gen" --count "$total" --seed "$seed" "$work/all" >/dev/null
"$gen" --count "$total" --seed "$seed" "$work/single" >/dev/null
# Dealt out round-robin in name order: a child's results end up at several
# stations, so the stations meet on the same persons.
python3 - "$work" "$stations" <<'PY'
import os, sys
work, stations = sys.argv[1], int(sys.argv[2])
for s in range(stations):
    os.makedirs(f"{work}/station{s}", exist_ok=True)
names = sorted(n for n in os.listdir(f"{work}/all") if n.endswith(".txt"))
for i, name in enumerate(names):
    os.rename(f"{work}/all/{name}", f"{work}/station{i % stations}/{name}")
PY

timed() { # name, command...: prints "name seconds"
  local name=$1 start end
  shift
  start=$(date +%s.%N)
  "$@" >"$work/$name.out" 2>"$work/$name.err" || fail "$name failed: $(head -3 "$work/$name.err")"
  end=$(date +%s.%N)
  awk -v n="$name" -v a="$start" -v b="$end" 'BEGIN { printf "%s %.2f\n", n, b - a }'
}

echo "== importing: SQLite alone, then the $stations stations at once into the server"
sqlite_time="sqlite 0"
[[ ${SQLITE:-1} == 1 ]] && sqlite_time=$(timed sqlite "$cli" import --database "$work/single.sqlite" "$work/single")
start=$(date +%s.%N)
pids=()
for ((s = 0; s < stations; s++)); do
  timed "station$s" "$cli" import --database "$server" "$work/station$s" >"$work/station$s.time" &
  pids+=($!)
done
sampler=""
if [[ ${WAITS:-0} == 1 ]]; then
  while :; do
    psql -At -h "$socket" -p "$port" -U orbanta -d bench -c "SELECT state || ' ' || COALESCE(wait_event_type || ':' || wait_event, 'running') FROM pg_stat_activity WHERE datname = 'bench' AND pid <> pg_backend_pid() AND state <> 'idle'" 2>/dev/null
    sleep 0.02
  done >"$work/waits" &
  sampler=$!
fi
for p in "${pids[@]}"; do wait "$p" || fail "a station failed"; done
end=$(date +%s.%N)
if [[ -n $sampler ]]; then
  kill "$sampler" 2>/dev/null || true
  wait "$sampler" 2>/dev/null || true
  echo "   what the busy server connections were doing, share of $(wc -l <"$work/waits") samples:"
  sort "$work/waits" | uniq -c | sort -rn | head -12 | awk -v n="$(wc -l <"$work/waits")" '{ c = $1; $1 = ""; printf "     %5.1f %%%s\n", 100 * c / n, $0 }'
fi
server_time=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')

[[ ${SQLITE:-1} == 1 ]] || find "$work/single" -name "*.txt" -delete
left=$(find "$work/single" "$work"/station* -name '*.txt' | wc -l)
[[ $left -eq 0 ]] || fail "$left files were left behind"
[[ ${SQLITE:-1} == 1 ]] && echo "   SQLite, 1 station, $total files: ${sqlite_time#* } s ($(awk -v t="${sqlite_time#* }" -v n="$total" 'BEGIN { printf "%.0f", n / t }') files/s)"
per=$((total / stations))
for ((s = 0; s < stations; s++)); do
  read -r name t <"$work/station$s.time"
  echo "   server, $name $t s ($(awk -v t="$t" -v n="$per" 'BEGIN { printf "%.0f", n / t }') files/s)"
done
times=$(cat "$work"/station*.time | awk '{ print $2 }' | sort -g)
echo "RESULT stations=$stations files=$total sqlite_s=${sqlite_time#* } server_s=$server_time fastest_s=$(head -1 <<<"$times") slowest_s=$(tail -1 <<<"$times")"
echo "   server, $stations stations together, $total files: $server_time s ($(awk -v t="$server_time" -v n="$total" 'BEGIN { printf "%.0f", n / t }') files/s)"

if [[ ${SQLITE:-1} != 1 ]]; then
  echo "== done"
  exit 0
fi
echo "== comparing the two databases"
# The same results, persons and counters; the numbers Nr of one child's
# results follow the order in which stations stored them, so results are
# compared without their Nr, and the numbers of each person must be 1..n.
python3 - "$cli" "$work/single.sqlite" "$server" <<'PY'
import csv, io, subprocess, sys
cli, file_db, server_db = sys.argv[1:4]
def table(db, name):
    out = subprocess.run([cli, "export", "--database", db, name], check=True, capture_output=True).stdout
    return list(csv.reader(io.StringIO(out.decode("utf-8-sig"))))
ok = True
for name in ("person", "audimo", "visimo", "fonimo"):
    a, b = table(file_db, name), table(server_db, name)
    if a[0] != b[0]:
        print(f"   {name}: columns differ"); ok = False; continue
    head = a[0]
    if name == "person":
        # A person row holds what the first stored file said of the child,
        # which depends on the order of the stations: compared by its Id and
        # its counters.
        keep = [head.index(c) for c in ("Id", "S", "M", "W")]
    else:
        keep = [i for i, c in enumerate(head) if c != "Nr"]
    norm = lambda rows: sorted([r[i] for i in keep] for r in rows[1:])
    same = norm(a) == norm(b)
    print(f"   {name}: {len(a) - 1} rows in SQLite, {len(b) - 1} on the server, {'the same' if same else 'DIFFERENT'}")
    ok = ok and same
    if "Nr" in head:
        # Nr unique per person and 1..n without gaps on the server.
        by = {}
        for r in b[1:]:
            by.setdefault(r[head.index("Id")], []).append(int(r[head.index("Nr")]))
        gaps = sum(1 for v in by.values() if sorted(v) != list(range(1, len(v) + 1)))
        print(f"   {name}: persons whose numbers are not 1..n on the server: {gaps}")
        ok = ok and gaps == 0
sys.exit(0 if ok else 1)
PY
echo "== done"
