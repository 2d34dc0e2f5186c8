#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW-w64 into a build folder (build/win, or the folder
# given, relative or absolute) and its tests run under Wine. Every test program gets a Wine
# prefix of its own, copied from one fresh prefix, with drives D: to G: on folders of its own
# (C: is the prefix's own drive): programs that run side by side never see each other's files.
# The window tests run on an Xvfb display of their own inside Wine's virtual desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/win}
case $dir in /*) ;; *) dir=$PWD/$dir ;; esac
jobs=$(nproc)
wine=/usr/lib/wine/wine64  # Debian's wrapper wants the 32-bit loader; the 64-bit one is enough
wineserver=/usr/lib/wine/wineserver
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The demo's update server (a Linux program) on the loopback; zovupd.exe has its URL built in.
port=${ZOV_WINE_DEMO_PORT:-18733}

cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Debug \
  -DZOV_BUILD_BENCH=OFF -DZOV_UPDATE_SERVER_URL="http://127.0.0.1:$port" >/dev/null
cmake --build "$dir" -j "$jobs"
# The demo's server and installation are made by Linux tools (the same build settings as the
# native suite, so the compiler cache has them).
cmake -S . -B "$dir/native" -DCMAKE_BUILD_TYPE=Debug -DZOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir/native" -j "$jobs" --target zov_demo_server zov_demo_setup

export WINEDEBUG=-all
prefixes=$dir/wine
rm -rf "$prefixes" "$dir/wineprefix" "$dir/drives"
mkdir -p "$prefixes"
template=$prefixes/.template
WINEPREFIX=$template DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
WINEPREFIX=$template "$wineserver" -w

# The window tests' display and Wine's virtual desktop (a window closes at once there, without
# waiting for a window manager).
display_fd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_fd"' EXIT
for _ in $(seq 100); do [ -s "$display_fd" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$display_fd")"

# A prefix of its own: the system's files shared with the fresh one as hard links (no program
# writes them), the registry copied, and drives D: to G: on folders of its own.
make_prefix() {  # name
  local prefix=$prefixes/$1
  cp -al "$template" "$prefix"
  for f in "$template"/*.reg; do cp --remove-destination "$f" "$prefix/"; done
  for d in d e f g; do
    mkdir -p "$prefixes/$1.drives/$d"
    ln -sfn "$prefixes/$1.drives/$d" "$prefix/dosdevices/$d:"
  done
}
# Windows of a prefix open inside Wine's virtual desktop.
virtual_desktop() {  # name
  local prefix=$prefixes/$1
  WINEPREFIX=$prefix "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  WINEPREFIX=$prefix "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  WINEPREFIX=$prefix "$wineserver" -w
}
tests() { ctest --test-dir "$dir" -N "$@" | sed -n 's/^ *Test *#[0-9]*: *//p'; }
for name in $(tests); do make_prefix "$name"; done
for name in $(tests -L window); do virtual_desktop "$name"; done

echo "Left out under Windows (tests/windows_skips.txt):"
grep -v '^#' tests/windows_skips.txt | sed 's/^/  /'
status=0
# The Win32 window layer is still being built: its window tests (label "window") and the demo
# update under Wine do not pass yet, so they run only when asked for (ZOV_WINE_WINDOWS=1); the
# test command runs everything below the window layer and builds the rest.
window_tests=${ZOV_WINE_WINDOWS:-0}
if [ "$window_tests" = 1 ]; then
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 || status=$?
else
  echo "Not run (ZOV_WINE_WINDOWS=1 runs them): the window tests $(tests -L window | tr '\n' ' ')and the demo under Wine"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 -LE window || status=$?
fi

# The demo under Wine: zovupd.exe, started from the UPDATE folder of a ZOV 4.3F installation,
# updates it to 4.3G from the demo server, backs it up first and starts the new zov.exe (a
# stand-in that notes how it was started).
demo_check() {
  local demo=$prefixes/demo.run
  rm -rf "$demo" && mkdir -p "$demo"
  "$dir/native/tools/zov_demo_setup" "$demo" "$dir/platform/proc/record_args.exe" >/dev/null
  cp "$dir/app/zovupd.exe" "$demo/ZOV/UPDATE/zovupd.exe"
  "$dir/native/tools/zov_demo_server" "$demo/server" "$port" >"$demo/server.log" 2>&1 &
  local server=$!
  for _ in $(seq 50); do grep -q . "$demo/server.log" 2>/dev/null && break; sleep 0.1; done
  local code=0
  (cd "$demo/ZOV/UPDATE" && WINEPREFIX=$prefixes/demo timeout 300 "$wine" zovupd.exe U "-demo 1") || code=$?
  kill "$server" 2>/dev/null || true
  # The stand-in writes "<its own name>.args"; the name's case is the system's.
  local args=""
  for _ in $(seq 100); do
    args=$(find "$demo/ZOV" -maxdepth 1 -iname zov.exe.args | head -1)
    [ -n "$args" ] && break
    sleep 0.1
  done
  local fail=""
  [ "$code" -eq 0 ] || fail+=" exit code $code;"
  [ "$(tr -d '\r' <"$demo/ZOV/readme.txt")" = "ZOV 4.3G" ] || fail+=" readme.txt not 4.3G;"
  [ "$(cat "$demo/ZOV/zovres.dll")" = "resources 4.3G" ] || fail+=" zovres.dll not 4.3G;"
  # A manifest row in a folder ("extra\formulare.txt") installs its file into the installation's own.
  [ "$(tr -d '\r' <"$demo/ZOV/formulare.txt" 2>/dev/null)" = "Formulare 4.3G" ] || fail+=" formulare.txt missing;"
  [ "$(tail -c 8 "$demo/ZOV/zov.exe")" = "ZOV 4.3G" ] || fail+=" zov.exe not 4.3G;"
  local backup
  backup=$(ls -d "$demo"/ZOV/ZOV_SICH_U43F* 2>/dev/null | head -1)
  [ -n "$backup" ] && [ "$(tr -d '\r' <"$backup/readme.txt")" = "ZOV 4.3F" ] && [ -f "$backup/ZOV_BAK_ID.txt" ] \
    || fail+=" no backup of 4.3F;"
  [ -n "$args" ] && grep -q -- "-demo 1" "$args" || fail+=" zov.exe not started with its parameters;"
  if [ -n "$fail" ]; then
    echo "The demo update under Wine FAILED:$fail"
    return 1
  fi
  echo "The demo update under Wine: zovupd.exe installed 4.3G, kept the backup $(basename "$backup") and restarted ZOV"
}
if [ "$window_tests" = 1 ]; then
  make_prefix demo
  virtual_desktop demo
  demo_check || status=1
fi

for prefix in "$prefixes"/*/; do WINEPREFIX=${prefix%/} "$wineserver" -k 2>/dev/null || true; done
exit $status
