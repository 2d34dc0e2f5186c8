#!/usr/bin/env bash
# The demo: installs what is missing, builds the updater, lays out a ZOV 4.3F installation
# (tables written by our engine, a stand-in zov.exe), starts a loopback update server that
# offers 4.3G, runs the real updater from the installation's UPDATE folder (on the display
# when there is one, offscreen otherwise) and shows what changed.
#
# The offer is signed: the demo has a key pair of its own (made once, kept in the build folder,
# never in the project), the demo build carries its public key, and zovsign signs the server's
# folder. "scripts/demo.sh altered" changes a file on the server after signing: the updater
# refuses it before the installation changes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
variant=${1:-}
case $variant in "" | altered) ;; *) echo "usage: $0 [altered]" >&2; exit 2 ;; esac

build=build/demo
port=${ZOV_DEMO_PORT:-18731}
keys=$PWD/$build/demo-key
# The demo's key pair; the signing tool comes from the same build.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOV_BUILD_BENCH=OFF \
  -DZOV_UPDATE_SERVER_URL="http://127.0.0.1:$port" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zovsign
if [ ! -f "$keys/demo.pub" ]; then
  mkdir -p "$keys"
  "$build/tools/zovsign/zovsign" keygen "$keys/demo.key" "$keys/demo.pub"
fi
cmake -S . -B "$build" -DZOV_UPDATE_PUBLIC_KEYS="$keys/demo.pub" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zovupd zov_demo_server zov_demo_setup

demo=$(mktemp -d /tmp/zov-demo.XXXXXX)
"$build/tools/zov_demo_setup" "$demo"
cp "$build/app/zovupd" "$demo/ZOV/UPDATE/zovupd"
echo "== signing the offer: $demo/server/zov/program"
"$build/tools/zovsign/zovsign" sign "$demo/server/zov/program" "$keys/demo.key"
sed 's/\r$//' "$demo/server/zov/program/dir_upd.sha"
if [ "$variant" = altered ]; then
  echo "== changing readme.txt on the server after signing"
  printf 'ZOV 4.3G - changed on the server\r\n' >"$demo/server/zov/program/readme.txt"
  "$build/tools/zovsign/zovsign" verify "$demo/server/zov/program" "$keys/demo.pub" || true
fi

"$build/tools/zov_demo_server" "$demo/server" "$port" >"$demo/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q . "$demo/server.log" 2>/dev/null && break
  sleep 0.1
done

echo "== before the update: $demo/ZOV"
ls -l "$demo/ZOV"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
echo "== running $demo/ZOV/UPDATE/zovupd U \"-demo 1\""
status=0
if [ "$variant" = altered ] && [ "${QT_QPA_PLATFORM:-}" = offscreen ]; then
  # Offscreen nobody presses OK in the refusal's box: the run is ended after a while.
  (cd "$demo/ZOV/UPDATE" && timeout 20 ./zovupd U "-demo 1") || status=$?
  echo "== the updater refused the changed file (its box waited for OK offscreen and was ended)"
else
  (cd "$demo/ZOV/UPDATE" && ./zovupd U "-demo 1") || status=$?
fi
for _ in $(seq 50); do
  [ -f "$demo/ZOV/zov-started.txt" ] && break
  sleep 0.1
done

echo "== after the update (exit code $status)"
ls -l "$demo/ZOV"
for d in "$demo"/ZOV/ZOV_SICH_U*; do
  echo "== backup directory: $d"
  ls -l "$d"
  sed 's/\r$//' "$d/ZOV_BAK_ID.txt"
done
for d in "$demo"/ZOV/ums_*; do
  echo "== staging directory: $d"
  ls -l "$d"
  [ -f "$d/down_ok.txt" ] && sed 's/\r$//' "$d/down_ok.txt"
  echo
done
echo "== installed files"
for f in readme.txt zovres.dll formulare.txt; do
  printf '%-14s %s\n' "$f" "$(tr -d '\r' <"$demo/ZOV/$f" 2>/dev/null || echo '(none)')"
done
echo "== the restarted program"
cat "$demo/ZOV/zov-started.txt" 2>/dev/null || echo "(not started)"
