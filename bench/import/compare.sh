#!/usr/bin/env bash
# Import of N synthetic result files by an older build beside this one, next
# to the sqlite3 shell storing the same rows from a precomputed script (read,
# store, delete) and to a floor that only reads and deletes the files. All
# four in one run, each measurement on its own fresh copy of the same files,
# taking turns at going first.
#
# Environment: OLD_CLI (the older build's orbanta-cli, required), BUILD_DIR
# (this build, default build-bench beside the sources, built Release here),
# COUNT (files, default 10000), SEED (default 2005), REPEAT (measurements of
# each, default 5), WORK_DIR (default $TMPDIR or /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-10000}
seed=${SEED:-2005}
repeat=${REPEAT:-5}
old_cli=${OLD_CLI:?OLD_CLI names the older build\'s orbanta-cli}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

echo "== building Release in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANTA_WERROR=ON >/dev/null
cmake --build "$build" --target orbanta-cli orbanta-bench-gen >/dev/null
new_cli=$build/orbanta-cli
gen=$build/orbanta-bench-gen

fail() {
  echo "compare.sh: $*" >&2
  exit 1
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Runs "$@" and answers "real cpu" (cpu = user + sys of it and its children).
timed() {
  local times
  times=$({
    TIMEFORMAT='%R %U %S'
    time "$@" >/dev/null 2>"$work/err"
  } 2>&1) || fail "$* failed: $(head -3 "$work/err")"
  awk '{ printf "%.3f %.3f", $1, $2 + $3 }' <<<"$times"
}

# An empty database with its tables, made by `cli`, before the clock starts.
empty_database() {
  mkdir -p "$2/none"
  "$1" import --database "$2/db.sqlite" "$2/none" >/dev/null
}

import_with() {
  local cli=$1 dir=$2
  "$cli" import --database "$dir/db.sqlite" "$dir/files" >"$dir/out"
  [[ -z $(ls -A "$dir/files") ]] || fail "$cli left files behind"
  [[ $(cat "$dir/out") == "Liczba poprawnie wprowadzonych danych: $count,  liczba nieprawidłowych plików: 0" ]] ||
    fail "unexpected summary: $(cat "$dir/out")"
}

read_files() { find "$1" -name '*.txt' -print0 | xargs -0 cat >/dev/null; }
script_run() {
  read_files "$1/files"
  sqlite3 -bail "$1/db.sqlite" <"$1/rows.sql" >/dev/null
  find "$1/files" -name '*.txt' -delete
}
floor_run() {
  read_files "$1/files"
  find "$1/files" -name '*.txt' -delete
}

# The stored rows as the engine holds them, so that builds of other schema
# versions compare too.
rows_of() {
  local table
  for table in person audimo visimo fonimo group_counts; do
    sqlite3 "$1" "SELECT * FROM $table ORDER BY 1, 2, 3, 4, 5" | md5sum
  done
}
# The rows as exported: the script's results carry no finding (the import
# judges each), so their findings and the counts made of them differ.
exported_rows_of() {
  local table
  for table in person audimo visimo fonimo; do "$new_cli" export --database "$1" "$table" | md5sum; done
}

sides=(old new script floor)
declare -A real cpu
echo "== $count files, seed $seed, $repeat measurements of each, in $work (load: $(cut -d' ' -f1-3 /proc/loadavg))"
for ((i = 0; i < repeat; i++)); do
  run=$work/$i
  for side in "${sides[@]}"; do
    mkdir -p "$run/$side"
    generate_sql=()
    [[ $side == script ]] && generate_sql=(--sql "$run/$side/rows.sql")
    "$gen" --count "$count" --seed "$seed" "${generate_sql[@]}" "$run/$side/files" >/dev/null
  done
  empty_database "$old_cli" "$run/old"
  empty_database "$new_cli" "$run/new"
  empty_database "$new_cli" "$run/script"
  line="   measurement $((i + 1)):"
  for ((k = 0; k < ${#sides[@]}; k++)); do
    side=${sides[(i + k) % ${#sides[@]}]}
    sync
    case $side in
      old) t=$(timed import_with "$old_cli" "$run/old") ;;
      new) t=$(timed import_with "$new_cli" "$run/new") ;;
      script) t=$(timed script_run "$run/script") ;;
      floor) t=$(timed floor_run "$run/floor") ;;
    esac
    read -r r c <<<"$t"
    real[$side]+="$r " cpu[$side]+="$c "
    line+=" $side $r s (cpu $c)"
  done
  echo "$line"
  [[ $(rows_of "$run/old/db.sqlite") == $(rows_of "$run/new/db.sqlite") ]] || fail "old and new stored other rows"
  [[ $(exported_rows_of "$run/new/db.sqlite") == $(exported_rows_of "$run/script/db.sqlite") ]] ||
    fail "the script stored other rows"
  rm -rf "$run"
done

declare -A mr mc
for side in "${sides[@]}"; do
  # shellcheck disable=SC2086
  mr[$side]=$(median ${real[$side]}) mc[$side]=$(median ${cpu[$side]})
  printf '== %-6s %s s, cpu %s s (medians)\n' "$side" "${mr[$side]}" "${mc[$side]}"
done
awk -v n="${mr[new]}" -v o="${mr[old]}" -v s="${mr[script]}" -v f="${mr[floor]}" \
  -v nc="${mc[new]}" -v oc="${mc[old]}" -v sc="${mc[script]}" -v fc="${mc[floor]}" 'BEGIN {
  printf "== new/old %.2f (cpu %.2f), new/script %.2f (cpu %.2f), script/floor %.2f, new/floor %.2f\n",
    n / o, nc / oc, n / s, nc / sc, s / f, n / f }'
