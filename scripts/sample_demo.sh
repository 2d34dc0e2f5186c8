#!/usr/bin/env bash
# The sample program's demo: installs what is missing, builds the guest register and its demo
# server, lays out a demo data directory (tables written by our engine on first start), starts
# the demo server on a loopback port (the web service of "Web-Abgleich" and the help text that
# "Hilfe laden" fetches) and runs the guest register against both on the display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

build=build/demo
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zov_sample zov_sample_server

demo=$(mktemp -d /tmp/zov-sample.XXXXXX)
"$build/sample/zov_sample_server" 0 >"$demo/server.port" 2>"$demo/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q . "$demo/server.port" 2>/dev/null && break
  sleep 0.1
done
port=$(head -n 1 "$demo/server.port")

if [ -z "${DISPLAY:-}" ]; then
  echo "The guest register is a program for the display: set DISPLAY (an Xvfb display serves)." >&2
  exit 1
fi
echo "== data directory $demo/data, demo server http://127.0.0.1:$port"
"$build/sample/zov_sample" "$demo/data" "http://127.0.0.1:$port"
echo "== what the guest register left in its data directory"
ls -l "$demo/data"
