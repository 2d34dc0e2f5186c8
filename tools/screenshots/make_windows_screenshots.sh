#!/bin/sh
# Writes PNG pictures of zovupd.exe's windows under Wine (main window at 0 %, 46 % and 100 %, the
# three installation dialogs, the boxes, the file dialog, the program icon) into a folder for
# review, from the Windows build (scripts/windows.sh builds it), on an Xvfb display of its own
# inside Wine's virtual desktop.
#   tools/screenshots/make_windows_screenshots.sh [OUTDIR] [BUILDDIR]
# OUTDIR defaults to BUILDDIR/screenshots, BUILDDIR to build/win (both in the repository).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build/win}
case $build in /*) ;; *) build=$PWD/$build ;; esac
out=${1:-$build/screenshots}
case $out in /*) ;; *) out=$PWD/$out ;; esac
wine=/usr/lib/wine/wine64
cmake --build "$build" --target zov_screenshots -j2 >/dev/null
export WINEPREFIX="$build/wine/screenshots" WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
fi
display_fd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$display_fd"' EXIT
for _ in $(seq 100); do [ -s "$display_fd" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_fd")"
mkdir -p "$out"
"$wine" "$build/tools/screenshots/zov_screenshots.exe" "$out"
/usr/lib/wine/wineserver -k 2>/dev/null || true
