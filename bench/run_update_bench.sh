#!/bin/sh
# Builds the update benchmark optimised and runs it.
# Usage: bench/run_update_bench.sh [build dir] [--backup | --download (only those figures)]
# Every figure it prints is a ratio against a baseline measured in the same run (cp -r, curl
# followed by syncing the same files, plain curl, the file size, the smaller text). Needs cp,
# curl, sync and nginx (Debian nginx-light); uses about 1.5 GB in the temporary folder.
#
# The download is measured against a real web server in a process of its own: nginx, started
# here on a free loopback port with its own configuration and folders (no system service, no
# root), serving a folder the benchmark fills, and stopped again at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOV_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target update_bench
shift $(($# > 0 ? 1 : 0))

nginx=$(command -v nginx || echo /usr/sbin/nginx)
work=$(mktemp -d "${TMPDIR:-/tmp}/zov-bench-nginx.XXXXXX")
stop_nginx() {
  if [ -f "$work/nginx.pid" ]; then kill "$(cat "$work/nginx.pid")" 2>/dev/null || true; fi
  sleep 0.2
  rm -rf "$work"
}
trap stop_nginx EXIT INT TERM
mkdir -p "$work/www" "$work/temp"

# A free port: nginx itself tells whether it could listen there.
started=
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000 ))
  cat >"$work/nginx.conf" <<CONF
# The workers read the benchmark's own folder as the user who runs it (ignored without root).
user $(id -un) $(id -gn);
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 256; }
http {
  log_format sent '\$uri \$status \$body_bytes_sent';
  access_log $work/access.log sent;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  default_type application/octet-stream;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
  if "$nginx" -p "$work" -e "$work/error.log" -c "$work/nginx.conf" 2>>"$work/start.log"; then
    started=yes
    break
  fi
done
if [ -z "$started" ]; then
  echo "nginx could not be started:" >&2
  cat "$work/start.log" "$work/error.log" >&2 2>/dev/null || true
  exit 1
fi

ZOV_BENCH_SERVER_URL="http://127.0.0.1:$port" ZOV_BENCH_SERVER_ROOT="$work/www" ZOV_BENCH_ACCESS_LOG="$work/access.log" \
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/update_bench" "$@"
