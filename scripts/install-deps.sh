#!/usr/bin/env bash
# Installs the Debian 12 packages Orbanta needs to build, run and test; does nothing when all are present.
#   install-deps.sh            for building and testing on Linux
#   install-deps.sh --windows  also for cross-building for Windows and testing under Wine
set -euo pipefail

# zlib1g-dev: libxlsxwriter's pkg-config file names -lz, which its own package does not bring.
# libpq-dev: the server's client library under Qt's driver, for COPY.
packages=(
  cmake ninja-build g++ pkg-config dpkg-dev help2man desktop-file-utils
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev qt6-translations-l10n libgl-dev
  libsodium-dev libsqlite3-dev libxlsxwriter-dev zlib1g-dev fonts-liberation
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev sqlite3 xvfb xauth
  poppler-utils file python3-openpyxl
  libqt6sql6-psql libpq-dev postgresql-15
)
if [[ ${1:-} == --windows ]]; then
  # The cross compiler, Wine to run what it builds, NSIS for the installer;
  # xz and the Debian archive keys to fetch and unpack the Windows libraries;
  # xdotool and xwininfo to see the program's windows under Xvfb.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64 nsis xz-utils debian-archive-keyring xdotool x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
