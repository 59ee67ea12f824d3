#!/usr/bin/env bash
# Import benchmark: `orbanta-cli import` of N synthetic result files, next to
# the sqlite3 shell inserting the same rows from a precomputed script in one
# transaction plus reading and deleting the same files. Prints both times and
# the ratio import/baseline (goal: at most 1.0).
#
# Environment: COUNT (files, default 10000), SEED (default 2005), REPEAT
# (measurements of each, default 3; the medians are compared), BUILD_DIR
# (default build-bench beside the sources), WORK_DIR (where the files and
# databases go, default $TMPDIR or /tmp; put it on the disk you care about).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-10000}
seed=${SEED:-2005}
repeat=${REPEAT:-3}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Keep the user's own settings and data out of reach.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

echo "== building Release in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANTA_WERROR=ON >/dev/null
cmake --build "$build" --target orbanta-cli orbanta-bench-gen >/dev/null
cli=$build/orbanta-cli
gen=$build/orbanta-bench-gen

fail() {
  echo "run.sh: $*" >&2
  exit 1
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# "real user sys" of the `time` keyword -> "real cpu", cpu = user + sys of the process and its children.
real_cpu() { awk '{ printf "%.3f %.3f", $1, $2 + $3 }'; }

# A folder of fresh files; with a second argument also the script of their rows.
generate() {
  "$gen" --count "$count" --seed "$seed" ${2:+--sql "$2"} "$1" >/dev/null
}

# Times the import of $1/files into $1/import.sqlite (made empty beforehand) and checks that every file was taken.
time_import() {
  local dir=$1 times status=0
  # Like the baseline's, the database exists with its empty tables before the clock starts.
  mkdir -p "$dir/none"
  "$cli" import --database "$dir/import.sqlite" "$dir/none" >/dev/null
  sync
  times=$({
    TIMEFORMAT='%R %U %S'
    time "$cli" import --database "$dir/import.sqlite" "$dir/files" >"$dir/import.out" 2>"$dir/import.err"
  } 2>&1) || status=$?
  [[ $status -eq 0 ]] || fail "import failed with status $status: $(head -5 "$dir/import.err")"
  [[ -z $(ls -A "$dir/files") ]] || fail "import left files behind"
  local want="Liczba poprawnie wprowadzonych danych: $count,  liczba nieprawidłowych plików: 0"
  [[ $(cat "$dir/import.out") == "$want" ]] || fail "unexpected summary: $(cat "$dir/import.out")"
  real_cpu <<<"$times"
}

# Times reading the files of $1/files, running the script into an empty
# database with the program's tables, and deleting the files.
time_baseline() {
  local dir=$1 times
  mkdir -p "$dir/none"
  "$cli" import --database "$dir/baseline.sqlite" "$dir/none" >/dev/null # creates the empty tables
  sync
  times=$({
    TIMEFORMAT='%R %U %S'
    time {
      find "$dir/files" -name '*.txt' -print0 | xargs -0 cat >/dev/null
      sqlite3 -bail "$dir/baseline.sqlite" <"$dir/baseline.sql" >/dev/null
      find "$dir/files" -name '*.txt' -delete
    }
  } 2>&1)
  real_cpu <<<"$times"
}

# Both databases must hold the same rows, or the two times measure different work.
same_rows() {
  local table
  for table in person audimo visimo fonimo; do
    cmp -s <("$cli" export --database "$1" "$table") <("$cli" export --database "$2" "$table") ||
      fail "table $table differs between the import and the baseline"
  done
}

echo "== $count files, seed $seed, $repeat measurements of each, in $work (load: $(cut -d' ' -f1-3 /proc/loadavg))"
import_real=() import_cpu=() base_real=() base_cpu=()
for ((i = 1; i <= repeat; i++)); do
  run=$work/$i
  mkdir -p "$run/a" "$run/b"
  generate "$run/a/files"
  generate "$run/b/files" "$run/b/baseline.sql"
  # Alternate which goes first, so that a change of the machine's load
  # during a pair does not always fall on the same side.
  for side in $( ((i % 2)) && echo import baseline || echo baseline import); do
    if [[ $side == import ]]; then
      times=$(time_import "$run/a") # a failure inside ends the script here
      read -r real cpu <<<"$times"
      import_real+=("$real") import_cpu+=("$cpu")
    else
      times=$(time_baseline "$run/b")
      read -r real cpu <<<"$times"
      base_real+=("$real") base_cpu+=("$cpu")
    fi
  done
  same_rows "$run/a/import.sqlite" "$run/b/baseline.sqlite"
  echo "   measurement $i: import ${import_real[-1]} s (cpu ${import_cpu[-1]} s), baseline ${base_real[-1]} s (cpu ${base_cpu[-1]} s)"
  rm -rf "$run"
done

# Once more under strace, untimed: the disk syncs the import asks for, to show
# that its commits are durable and grouped rather than one per file.
if command -v strace >/dev/null; then
  run=$work/trace
  mkdir -p "$run"
  generate "$run/files"
  strace -f -qq -e trace=fsync,fdatasync -o "$run/syncs" \
    "$cli" import --database "$run/import.sqlite" "$run/files" >/dev/null 2>&1 || fail "traced import failed"
  echo "   disk syncs of one import: $(grep -c -E 'f(data)?sync\(' "$run/syncs") for $count files"
fi

ir=$(median "${import_real[@]}") ic=$(median "${import_cpu[@]}")
br=$(median "${base_real[@]}") bc=$(median "${base_cpu[@]}")
echo "== import   $ir s, cpu $ic s (medians)"
echo "== baseline $br s, cpu $bc s (medians; cat + sqlite3 script in one transaction + rm)"
awk -v a="$ir" -v b="$br" -v c="$ic" -v d="$bc" \
  'BEGIN { printf "== ratio import/baseline %.2f (goal <= 1.00); cpu %.2f\n", a / b, c / d }'
