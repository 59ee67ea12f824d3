#!/usr/bin/env bash
# Import speed as the database grows: COUNT synthetic result files of new
# children imported into a database that already holds PERSONS persons (each
# with one hearing result and its journal row), next to the same import into
# an empty database. Prints both rates and their ratio (goal: at least 0.9).
#
# Environment: COUNT (files, default 10000), PERSONS (default 1000000), REPEAT
# (measurements of each, default 3; medians compared), BUILD_DIR (default
# build-bench beside the sources), WORK_DIR (default $TMPDIR or /tmp),
# INSTRUCTIONS (files, default 0: none) to count also, under valgrind, the
# instructions of importing that many files of one seed into each side: a
# figure that the machine's speed does not move.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${COUNT:-10000}
persons=${PERSONS:-1000000}
repeat=${REPEAT:-3}
instructions=${INSTRUCTIONS:-0}
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/orbanta-grow.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

echo "== building Release in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBANTA_WERROR=ON >/dev/null
cmake --build "$build" --target orbanta-cli orbanta-bench-gen >/dev/null
cli=$build/orbanta-cli
gen=$build/orbanta-bench-gen

fail() {
  echo "grow.sh: $*" >&2
  exit 1
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== a database of $persons persons"
big=$work/big.sqlite
mkdir -p "$work/none"
"$cli" import --database "$big" "$work/none" >/dev/null # the program's tables
# Persons whose Ids the generated children never take ("ZZ" initials), each
# with one hearing result and the journal row of its file.
sqlite3 -bail "$big" <<SQL
PRAGMA journal_mode=WAL;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $persons)
INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, Zamieszkanie, Ocena, Powtarza,
                    S, M, W, ImieFold, NazwiskoFold, PESELFold)
SELECT 'ZZ' || printf('%011d', i), 'Zenon' || i, 'Zaremba' || (i % 977), printf('%011d', i), 'W', 'M', 'P', i % 300,
       '00-950', '2', '4', 'N', 1, 0, 0, 'zenon' || i, 'zaremba' || (i % 977), printf('%011d', i) FROM n;
INSERT INTO audimo (Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, BID_Y, BID_Z, Kalib,
                    Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad)
SELECT Id, 1, rowid, '3', '1', '2', 100, 82.5, '0', '1', '3', '1', 'A', 'B', 'C', 'A', 'B', 'A', '2004-10-01'
FROM (SELECT Id, ROW_NUMBER() OVER () AS rowid FROM person);
INSERT INTO journal (Plik, Folder, Rozmiar, Zmieniony, SHA256, System, Id, Nr, Zaimportowano, Komputer, Linia,
                     Pomylka, Usuniety)
SELECT 'wynik.txt', '/wyniki', 200, '2004-10-01T10:00:00.000Z', lower(hex(randomblob(32))), 'audimo', Id, 1,
       '2004-10-02T10:00:00.000Z', 'stacja', 'KS_...', '', 0 FROM person;
COMMIT;
SQL
echo "   $(du -h "$big" | cut -f1) on disk"

# Times the import of a fresh folder of files into $1; answers "files per
# second of wall time, files per second of CPU time (user + system)".
rate() {
  local db=$1 dir=$work/files times
  rm -rf "$dir"
  "$gen" --count "$count" --seed "$2" "$dir" >/dev/null
  sync
  times=$({
    TIMEFORMAT='%R %U %S'
    time "$cli" import --database "$db" "$dir" >"$work/out" 2>"$work/err"
  } 2>&1) || fail "import failed: $(head -3 "$work/err")"
  [[ -z $(ls -A "$dir") ]] || fail "import left files behind"
  awk -v n="$count" '{ printf "%.0f %.0f", n / $1, n / ($2 + $3) }' <<<"$times"
}

empty_rates=() big_rates=() empty_cpu=() big_cpu=() pair_ratios=() pair_cpu_ratios=()
for ((i = 1; i <= repeat; i++)); do
  cp "$big" "$work/grown.sqlite"
  rm -f "$work/empty.sqlite"*
  for side in $( ((i % 2)) && echo empty big || echo big empty); do
    if [[ $side == empty ]]; then
      read -r r c <<<"$(rate "$work/empty.sqlite" $((1000 + i)))"
      empty_rates+=("$r") empty_cpu+=("$c")
    else
      read -r r c <<<"$(rate "$work/grown.sqlite" $((2000 + i)))"
      big_rates+=("$r") big_cpu+=("$c")
    fi
  done
  pair_ratios+=("$(awk -v a="${big_rates[-1]}" -v b="${empty_rates[-1]}" 'BEGIN { printf "%.3f", a / b }')")
  pair_cpu_ratios+=("$(awk -v a="${big_cpu[-1]}" -v b="${empty_cpu[-1]}" 'BEGIN { printf "%.3f", a / b }')")
  echo "   measurement $i: empty ${empty_rates[-1]} files/s (cpu ${empty_cpu[-1]}), $persons persons ${big_rates[-1]} files/s (cpu ${big_cpu[-1]}), ratio ${pair_ratios[-1]}"
done
e=$(median "${empty_rates[@]}") b=$(median "${big_rates[@]}")
ec=$(median "${empty_cpu[@]}") bc=$(median "${big_cpu[@]}")
echo "== empty database $e files/s (cpu $ec), $persons persons $b files/s (cpu $bc) (medians)"
awk -v a="$b" -v b="$e" -v c="$bc" -v d="$ec" \
  'BEGIN { printf "== ratio of the medians %.2f (goal >= 0.90); per CPU second %.2f\n", a / b, c / d }'
# The two imports of one measurement run back to back, so their ratio moves
# less with the machine's drift than the medians of each side do.
echo "== median of the measurements' ratios $(median "${pair_ratios[@]}"); per CPU second $(median "${pair_cpu_ratios[@]}")"

if ((instructions > 0)); then
  command -v valgrind >/dev/null || fail "INSTRUCTIONS needs valgrind"
  # Instructions of one import, user space only (valgrind's callgrind).
  count_instructions() {
    local db=$1 dir=$work/files
    rm -rf "$dir"
    "$gen" --count "$instructions" --seed 7 "$dir" >/dev/null
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$cli" import --database "$db" "$dir" 2>&1 >/dev/null |
      awk '/Collected :/ { print $NF }'
  }
  cp "$big" "$work/grown.sqlite"
  rm -f "$work/empty.sqlite"*
  ie=$(count_instructions "$work/empty.sqlite") ib=$(count_instructions "$work/grown.sqlite")
  awk -v e="$ie" -v b="$ib" -v n="$instructions" 'BEGIN {
    printf "== instructions per file, %d files: empty database %.0f, %s persons %.0f; ratio %.3f\n", n, e / n, "'"$persons"'", b / n, e / b }'
fi
