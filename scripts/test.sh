#!/usr/bin/env bash
# The whole test suite: installs what is missing, runs the fuzzers for a bounded time, builds
# every test once under AddressSanitizer and UndefinedBehaviorSanitizer and runs it through
# CTest, then the Windows build under Wine. One sanitizer build serves as the plain suite too:
# it runs every case a plain build runs, and building the tests a second time without the
# sanitizers would add a third of the command's time on a fresh machine and find nothing more.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
# Compile-cache entries keyed by paths relative to the checkout, so another clone of the
# project on the same machine (a CI run) reuses them.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

run_suite() {  # build dir, extra cmake args...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DZOV_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

fuzz/run.sh
run_suite build/asan -DZOV_SANITIZE=ON
# The layers below the window toolkit, built for Windows and run under Wine.
scripts/windows.sh build/win
