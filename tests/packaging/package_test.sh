#!/usr/bin/env bash
# Makes the Debian package from the build tree, unpacks it into a temporary root
# with dpkg-deb -x and checks what an installation gets: the files in their
# places, the dependencies, and orbanta-cli working from there.
# lintian and appstreamcli judge the package and its AppStream file; each error or
# warning fails the test (and, in a build with dpkg-buildflags' hardening, each
# hardening tag lintian gives).
# Usage: package_test.sh CPACK BUILD_DIR VERSION HARDENED(ON|OFF)
set -euo pipefail
cpack=$1 build=$2 version=$3 hardened=${4:-OFF}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_eq() { [[ "$2" == "$3" ]] || fail "$1: expected '$3', got '$2'"; }

# The package
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
deb=$work/out/orbanta_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { ls "$work/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

expect_eq Package "$(dpkg-deb -f "$deb" Package)" orbanta
expect_eq Version "$(dpkg-deb -f "$deb" Version)" "$version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -Eq '^[^<]+ <[^@>]+@orbanta\.pl>$' <<<"$maintainer" || fail "Maintainer not of the project's domain: $maintainer"

# Debian's own judges. lintian refuses nothing it is not told to: --fail-on.
if command -v lintian >/dev/null; then
  status=0
  lintian --fail-on error,warning --info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian.log" || true
  expect_eq "lintian status" "$status" 0
  if [[ $hardened == ON ]] && grep -q ': hardening-' "$work/lintian.log"; then
    fail "a hardened build lacks hardening: $(grep ': hardening-' "$work/lintian.log")"
  fi
  [[ $hardened == ON ]] || echo "lintian's hardening tags not judged: a build without dpkg-buildflags' flags"
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 \
  qt6-qpa-plugins qt6-translations-l10n libsodium23 fonts-liberation; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
done

# Everything under /usr, owned by root, nothing writable by others.
while read -r mode owner _ _ _ name _; do
  [[ $name == ./usr/* || $name == ./ || $name == ./usr/ ]] || fail "outside /usr: $name"
  [[ $owner == root/root ]] || fail "$name owned by $owner"
  [[ ${mode:8:1} != w ]] || fail "$name writable by others ($mode)"
done < <(dpkg-deb -c "$deb")

# Unpacked into a temporary root
root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/orbanta usr/bin/orbanta-cli usr/share/orbanta/orbanta-install.ini \
  usr/share/applications/orbanta.desktop usr/share/icons/hicolor/scalable/apps/orbanta.svg \
  usr/share/man/man1/orbanta-cli.1.gz usr/share/man/man1/orbanta.1.gz usr/share/doc/orbanta/copyright \
  usr/share/doc/orbanta/changelog.gz usr/share/metainfo/pl.orbanta.orbanta.metainfo.xml; do
  [[ -f $root/$f ]] || fail "missing /$f"
done
[[ -x $root/usr/bin/orbanta && -x $root/usr/bin/orbanta-cli ]] || fail "the programs are not executable"
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/orbanta.png
  if [[ ! -f $png ]]; then
    fail "missing icon of $size pixels"
    continue
  fi
  # Width and height are the big-endian words at offsets 16 and 20 of a PNG.
  expect_eq "size of $(basename "$(dirname "$(dirname "$png")")")" \
    "$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')" \
    "${size}x${size}"
done
# Each emblem of the source tree, under the program's name.
for emblem in "$(dirname "$0")"/../../resources/emblems/*.svg; do
  [[ -f $emblem ]] || continue
  cmp -s "$emblem" "$root/usr/share/icons/hicolor/scalable/emblems/orbanta-$(basename "$emblem")" ||
    fail "emblem $(basename "$emblem") not installed"
done
grep -q '^InitialPassword=' "$root/usr/share/orbanta/orbanta-install.ini" || fail "no initial password installed"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$root/usr/share/applications/orbanta.desktop" || fail "desktop entry not valid"
fi
for key in 'Name=Orbanta' 'Name\[pl\]=' 'Exec=orbanta' 'Icon=orbanta'; do
  grep -q "^$key" "$root/usr/share/applications/orbanta.desktop" || fail "desktop entry lacks $key"
done
categories=$(sed -n 's/^Categories=//p' "$root/usr/share/applications/orbanta.desktop")
for category in Office Education MedicalSoftware; do
  grep -q "\(^\|;\)$category;" <<<"$categories" || fail "desktop entry's categories lack $category: $categories"
done

# AppStream: valid without the network (the screenshots lie on the project's web server), launching the
# desktop entry, Polish captions, the release of this version.
metainfo=$root/usr/share/metainfo/pl.orbanta.orbanta.metainfo.xml
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic --explain "$metainfo" || fail "AppStream file not valid"
  # The whole tree: the desktop entry and icon the AppStream file names are there and agree with it.
  appstreamcli validate-tree --no-net --pedantic --explain "$root" || fail "AppStream tree not valid"
else
  fail "appstreamcli is not installed (scripts/install-deps.sh installs it)"
fi
grep -q '<launchable type="desktop-id">orbanta.desktop</launchable>' "$metainfo" || fail "AppStream file launches no desktop entry"
expect_eq "screenshots" "$(grep -c '<screenshot[ >]' "$metainfo")" \
  "$(grep -c '<caption xml:lang="pl">[^<]*[ąćęłńóśźż][^<]*</caption>' "$metainfo")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream file names no release $version"
expect_eq "changelog's version" "$(zcat "$root/usr/share/doc/orbanta/changelog.gz" | head -1 | cut -d' ' -f2)" "($version)"
man=$(zcat "$root/usr/share/man/man1/orbanta-cli.1.gz")
for word in '^\.TH ORBANTA-CLI "1"' 'import' 'export' 'EXIT STATUS' "$version"; do
  grep -q -- "$word" <<<"$man" || fail "manual page lacks $word"
done

# The binaries take Qt from the system, nothing from the build tree.
for bin in orbanta orbanta-cli; do
  if readelf -d "$root/usr/bin/$bin" | grep -Eq 'RPATH|RUNPATH'; then fail "$bin carries a library path"; fi
  if ldd "$root/usr/bin/$bin" | grep -q 'not found'; then fail "$bin misses a library"; fi
done

# orbanta-cli from the unpacked root, in a home of its own
cli=$root/usr/bin/orbanta-cli
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data LC_ALL=C.UTF-8
mkdir -p "$HOME"
expect_eq "--version" "$("$cli" --version)" "orbanta-cli $version"

# A manual page for each command the tool's help lists, saying what the command's own help says.
commands=0
while read -r command; do
  help=$("$cli" "$command" --help 2>/dev/null) || continue
  commands=$((commands + 1))
  page=$root/usr/share/man/man1/orbanta-cli-$command.1.gz
  if [[ ! -f $page ]]; then
    fail "no manual page of orbanta-cli $command"
    continue
  fi
  text=$(zcat "$page")
  # The paragraph under the usage line, its lines joined.
  what=$(awk -v c="orbanta-cli $command" 'seen && NF {w = w " " $0} seen && !NF && w != "" {exit}
    index($0, c) {seen = 1} END {gsub(/ +/, " ", w); sub(/^ /, "", w); sub(/ $/, "", w); print w}' <<<"$help")
  grep -qxF "orbanta-cli-$command \- $what" <<<"$text" || fail "page of $command not named \"$what\""
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$text" || fail "page of $command lacks $option"
  done
done < <("$cli" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
((commands >= 10)) || fail "the tool's help lists $commands commands"

files=$work/wyniki
mkdir -p "$files"
printf '%s\r\n' 'KW_105_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_' \
  >"$files/visimo 1.txt"
touch -d '2005-03-07 12:00' "$files/visimo 1.txt"
printf 'XX_nothing_\r\n' >"$files/bad.txt"
expected='{"file":"visimo 1.txt","code":"KW","valid":true,"person":{"Id":"","Imie":"Aaa","Nazwisko":"Bbb","PESEL":"00000000000","Wojewodztwo":"W","Plec":"","Szkola":"P","SzkolaNr":12,"Kod":"00-950","Zamieszkanie":"2","Ocena":"4","Powtarza":"N","S":0,"M":0,"W":0},"result":{"PID":105,"SID":"3","Pyt1":"A","Pyt2":"B","Pyt3":"C","Pyt4":"A","Pyt5":"B","Pyt6":"A","Kontrast":"","Dalton":"090","Anaglif":"7","DataBad":"2005-03-07"}}'
status=0
out=$(cd "$files" && "$cli" parse 'visimo 1.txt') || status=$?
expect_eq "parse status" "$status" 0
expect_eq "parse output" "$out" "$expected"
status=0
out=$(cd "$files" && "$cli" parse 'visimo 1.txt' bad.txt) || status=$?
expect_eq "parse status with a bad file" "$status" 1
expect_eq "parse lines with a bad file" "$(wc -l <<<"$out")" 2
grep -q '"file":"bad.txt".*"valid":false' <<<"$out" || fail "bad file not reported: $out"

# The SQLite driver the package depends on is there for import and export.
status=0
"$cli" import --database "$work/orbanta.sqlite" "$files/visimo 1.txt" >"$work/import.out" 2>&1 || status=$?
expect_eq "import status" "$status" 0
"$cli" export --database "$work/orbanta.sqlite" visimo >"$work/visimo.csv" || fail "export failed"
grep -q '090' "$work/visimo.csv" || fail "imported result not exported: $(cat "$work/visimo.csv")"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
