#!/bin/sh
# Writes PNG pictures of the main window (progress at 0 %, 46 % and 100 %, with the step texts),
# the three installation dialogs, the boxes, the file dialog in German and the program icon into
# a folder for review, and the windows of the framework's sample program.
#   tools/screenshots/make_screenshots.sh [OUTDIR] [BUILDDIR]
# OUTDIR defaults to build-screenshots/png, BUILDDIR to build-screenshots (both in the repository).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$root/build-screenshots}
out=${1:-$build/png}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build" --target zov_screenshots zov_sample_screenshots -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/zov_screenshots" "$out"
# The framework's sample program: main window, help, settings with its save question, the status
# line with each icon, a full button bar, the billing run, both pages of the guest card with its
# question when another workstation saved the guest, help over the settings, the guest list with its
# question and print preview, the web sync, the help fetch, the data check and its warning.
QT_QPA_PLATFORM=offscreen "$build/sample/zov_sample_screenshots" "$out"
