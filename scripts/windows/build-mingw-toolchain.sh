#!/usr/bin/env bash
# Builds the Windows (x86_64, MinGW-w64, POSIX threads) libraries Orbanta links, from Debian 12's own
# source packages, into one prefix:
#   Qt 6.4.2 qtbase (Core, Gui, Widgets, Sql with the SQLite driver on the system SQLite, PrintSupport,
#   Network, Test, Concurrent, Xml; the windows, offscreen and minimal platform plugins), Qt Svg 6.4.2,
#   SQLite 3.40.1 (one DLL, shared by Qt's driver and the program), libsodium 1.0.18, zlib 1.2.13,
#   libxlsxwriter 1.1.4, GoogleTest 1.12.1.
# Host tools (moc, rcc, uic) are Debian's own Qt 6.4.2 (qt6-base-dev-tools), as a cross build of Qt needs.
#
#   build-mingw-toolchain.sh PREFIX [WORKDIR]
#
# About an hour on two cores; scripts/windows-toolchain runs it when no prebuilt copy is found.
# Debian's qtbase source leaves out the tablet header (wintab.h): tablet events are off.
# Qt Svg comes from Debian's qt6-svg source package; where the archive does not serve it, from
# $ORBANTA_QTSVG_SOURCE (Qt's own qtsvg-everywhere-src-6.4.2.tar.xz).
set -euo pipefail
prefix=${1:?usage: build-mingw-toolchain.sh PREFIX [WORKDIR]}
work=${2:-/tmp/orbanta-mingw-build}
mkdir -p "$prefix" "$work"
prefix=$(cd "$prefix" && pwd)
cd "$work"

apt_get() { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"; }
apt_get g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build \
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev tcl autoconf automake libtool pkg-config xz-utils dpkg-dev

# Debian's source packages, from the same archive as the machine's binary packages.
uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[[ -n $uri ]] || uri=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list)
mkdir -p apt/lists/partial apt/etc
cat > apt/etc/src.sources <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
aptsrc=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/etc" -o Dir::State::Lists="$work/apt/lists")
apt-get "${aptsrc[@]}" update -qq
apt-get "${aptsrc[@]}" source --download-only qt6-base sqlite3 libsodium zlib libxlsxwriter googletest
qtsvg_source=${ORBANTA_QTSVG_SOURCE:-}
if [[ -z $qtsvg_source ]] && apt-get "${aptsrc[@]}" source --download-only qt6-svg; then
  qtsvg_source=$(ls "$work"/qt6-svg_6.4.2*.orig.tar.xz 2>/dev/null | head -1 || true)
fi
[[ -f $qtsvg_source ]] || { echo "No source of Qt Svg 6.4.2: set ORBANTA_QTSVG_SOURCE" >&2; exit 1; }

cat > mingw.cmake <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
cp mingw.cmake "$prefix/mingw.cmake"
mkdir -p "$prefix"/{bin,lib,include}

# SQLite: the amalgamation is made with host tools, then compiled into one DLL.
tar -xJf sqlite3_3.40.1.orig.tar.xz
mkdir -p sqlite-host && (cd sqlite-host && ../sqlite3-3.40.1/configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
x86_64-w64-mingw32-gcc-posix -O2 -shared -DSQLITE_API='__declspec(dllexport)' -DSQLITE_THREADSAFE=1 \
  -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_MATH_FUNCTIONS \
  sqlite-host/sqlite3.c -o "$prefix/bin/sqlite3.dll" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
cp sqlite-host/sqlite3.h sqlite3-3.40.1/src/sqlite3ext.h "$prefix/include/"

# libsodium
tar -xzf libsodium_1.0.18.orig.tar.gz
(cd libsodium-1.0.18 && ./autogen.sh -s >/dev/null 2>&1 || ./autogen.sh >/dev/null 2>&1
 ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-static CC=x86_64-w64-mingw32-gcc-posix >/dev/null
 make -j2 >/dev/null && make install >/dev/null)

# zlib (for libxlsxwriter), static: Debian's source leaves out zlib's Windows resource file
tar -xjf zlib_1.2.13.dfsg.orig.tar.bz2
cmake -S zlib-1.2.13.dfsg -B zlib-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build zlib-build --target zlibstatic >/dev/null
# kept apart from include/: Qt Svg must use Qt's own bundled zlib, not these headers
mkdir -p "$prefix/zlib/include" "$prefix/zlib/lib"
cp zlib-build/libzlibstatic.a "$prefix/zlib/lib/libz.a"
cp zlib-1.2.13.dfsg/zlib.h zlib-build/zconf.h "$prefix/zlib/include/"

# libxlsxwriter
tar -xzf libxlsxwriter_1.1.4.orig.tar.gz
cmake -S libxlsxwriter-RELEASE_1.1.4 -B xlsx-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DZLIB_LIBRARY="$prefix/zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/zlib/include" >/dev/null
cmake --build xlsx-build >/dev/null && cmake --install xlsx-build >/dev/null

# GoogleTest
tar -xzf googletest_1.12.1.orig.tar.gz
cmake -S googletest-release-1.12.1 -B gtest-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build gtest-build >/dev/null && cmake --install gtest-build >/dev/null

# qtbase, against Debian's host Qt of the same version
tar -xJf qt6-base_6.4.2+dfsg.orig.tar.xz
cmake -S qtbase-everywhere-src-6.4.2 -B qtbase-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_system_sqlite=ON -DFEATURE_sql_sqlite=ON -DSQLite3_INCLUDE_DIR="$prefix/include" \
  -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a" -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no \
  -DFEATURE_sql_odbc=OFF -DFEATURE_tabletevent=OFF >/dev/null
cmake --build qtbase-build --parallel 2 >/dev/null && cmake --install qtbase-build >/dev/null

# Qt Svg, through the toolchain file the installed Qt provides
tar -xJf "$qtsvg_source"
cmake -S qtsvg-everywhere-src-6.4.2 -B qtsvg-build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build qtsvg-build --parallel 2 >/dev/null && cmake --install qtsvg-build >/dev/null

# The MinGW runtime DLLs a program built here needs beside it.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [[ -f $found ]] || found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32 -name "$dll" | grep -m1 posix || true)
  [[ -n $found && -f $found ]] && cp "$found" "$prefix/bin/"
done
cp mingw.cmake "$prefix/mingw.cmake"
echo "toolchain in $prefix"
# Using it: cmake -DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake ...
# Lay out beside the .exe: bin/*.dll, plugins/{platforms,sqldrivers,styles,imageformats,iconengines}.
# Under Wine, QT_QPA_PLATFORM from the Unix environment does not reach the program (other variables do):
# pass "-platform offscreen" on the command line, or set it inside Wine (cmd /c "set QT_QPA_PLATFORM=...&& prog").
