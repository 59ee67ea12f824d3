#!/usr/bin/env bash
# Installs the Debian 12 packages Orbanta needs to build, run and test, and makes the Polish locale
# pl_PL.UTF-8 some suites run under; does nothing when all are present.
#   install-deps.sh            for building and testing on Linux
#   install-deps.sh --windows  also for cross-building for Windows and testing under Wine
set -euo pipefail

# lintian and appstream judge the Debian package and its AppStream file (ctest -L package).
# zlib1g-dev: libxlsxwriter's pkg-config file names -lz, which its own package does not bring.
# libpq-dev: the server's client library under Qt's driver, for COPY.
# clang-format (Debian 12's is version 14): the style test checks the layout of the sources with it.
packages=(
  cmake ninja-build g++ pkg-config dpkg-dev help2man desktop-file-utils
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n libgl-dev
  libsodium-dev libsqlite3-dev libxlsxwriter-dev zlib1g-dev fonts-liberation
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format sqlite3 xvfb xauth
  poppler-utils file python3-openpyxl locales lintian appstream
  libqt6sql6-psql libpq-dev postgresql-15
)
if [[ ${1:-} == --windows ]]; then
  # The cross compiler, Wine to run what it builds, NSIS for the installer;
  # xz and the Debian archive keys to fetch and unpack the Windows libraries;
  # xdotool and xwininfo to see the program's windows under Xvfb; wixl (msitools) for the MSI package,
  # osslsigncode and openssl to sign the programs and installers and to make a test certificate.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nsis xz-utils debian-archive-keyring xdotool x11-utils
    wixl msitools osslsigncode openssl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The workbook and parse suites run once more under a Polish user's settings (tests/CMakeLists.txt).
# locale-gen makes the locales /etc/locale.gen names, so the locale is named there first.
if ! locale -a 2>/dev/null | grep -qiE '^pl_PL\.utf-?8$'; then
  echo "Making the locale pl_PL.UTF-8"
  if grep -qE '^# *pl_PL\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    "${sudo_cmd[@]}" sed -i -E 's/^# *(pl_PL\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  elif ! grep -qE '^pl_PL\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "pl_PL.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo_cmd[@]}" locale-gen
fi
