#!/usr/bin/env bash
# stations.sh for 1, 2, 4 and 8 stations, an older build beside this one in
# one run (taking turns at going first), each station COUNT files (PER_STATION),
# then a table of files per second: the stations together, the slowest and the
# fastest station, and one station into SQLite.
#
# Environment: OLD_BUILD_DIR (the older build, with orbanta-cli and
# orbanta-bench-gen, required), BUILD_DIR (this build, default build-bench),
# COUNT (files per station, default 10000), STATIONS_LIST (default "1 2 4 8"),
# RTT_MS (added round trip, see stations.sh; SQLite is then left out).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
old=${OLD_BUILD_DIR:?OLD_BUILD_DIR names the older build}
new=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-10000}
sqlite=1
[[ -n ${RTT_MS:-} ]] && sqlite=0
echo "== $count files a station, load $(cut -d' ' -f1-3 /proc/loadavg), ${RTT_MS:-no} ms added round trip"
printf '| stations | build | together files/s | per station files/s (slowest-fastest) | slowest/fastest | SQLite files/s |\n'
printf '|---|---|---|---|---|---|\n'
turn=0
for n in ${STATIONS_LIST:-1 2 4 8}; do
  order=(old new)
  ((turn++ % 2)) && order=(new old)
  for side in "${order[@]}"; do
    dir=$old
    [[ $side == new ]] && dir=$new
    line=$(BUILD_DIR=$dir PER_STATION=1 COUNT=$count STATIONS=$n SQLITE=$sqlite "$here/stations.sh" | grep '^RESULT')
    eval "${line#RESULT }"
    # shellcheck disable=SC2154  # set by the eval
    awk -v n="$n" -v side="$side" -v f="$files" -v q="$sqlite_s" -v t="$server_s" -v a="$fastest_s" -v b="$slowest_s" \
      'BEGIN { per = f / n; printf "| %d | %s | %.0f | %.0f-%.0f | %.2f | %s |\n", n, side, f / t, per / b, per / a, b / a,
               (q > 0 ? sprintf("%.0f", f / q) : "-") }'
  done
done
