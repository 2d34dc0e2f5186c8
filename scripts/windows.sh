#!/usr/bin/env bash
# The Windows build of everything below the window layer: cross-compiled with MinGW-w64 into
# build/win and its tests run under Wine, in a fresh Wine prefix inside the build folder with
# drives D: to G: on fresh folders (C: is the prefix's own drive). Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/win}
jobs=$(nproc)
wine=/usr/lib/wine/wine64  # Debian's wrapper wants the 32-bit loader; the 64-bit one is enough

cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DZOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"

export WINEPREFIX=$PWD/$dir/wineprefix WINEDEBUG=-all DISPLAY=
rm -rf "$WINEPREFIX" "$dir/drives"
"$wine" wineboot --init >/dev/null 2>&1
for d in d e f g; do
  mkdir -p "$dir/drives/$d"
  ln -sfn "$PWD/$dir/drives/$d" "$WINEPREFIX/dosdevices/$d:"
done

echo "Left out under Windows (tests/windows_skips.txt):"
grep -v '^#' tests/windows_skips.txt | sed 's/^/  /'
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
"$wine" wineboot --shutdown >/dev/null 2>&1 || true
