#!/usr/bin/env bash
# Fuzzes the table engine and the readers of text that comes from a server or a file the
# operator picks: builds the libFuzzer targets with clang under AddressSanitizer and UBSan,
# writes a small seed corpus, and runs each target for a bounded time (tables FUZZ_SECONDS,
# default 45; text readers FUZZ_TEXT_SECONDS, default 20). A crash, a sanitizer report or an input that takes longer
# than 10 s fails the run; libFuzzer leaves the input in $build/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-45}
build=${FUZZ_BUILD_DIR:-build/fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_dbf_table fuzz_ntx_index make_seeds
cmake --build "$build" -j "$jobs" --target fuzz_dbf_keys fuzz_user_table
textTargets="fuzz_manifest fuzz_split_header fuzz_xml_reader fuzz_utf8_answer fuzz_html fuzz_offer"
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $textTargets

scratchBase=${TMPDIR:-/tmp}
[ -d /dev/shm ] && scratchBase=/dev/shm  # the targets write their inputs as files: keep them in memory
scratch=$(mktemp -d "$scratchBase/zov-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ZOV_FUZZ_SCRATCH=$scratch

rm -rf "$build/corpus"
"$build/make_seeds" "$build/corpus"
mkdir -p "$build/findings"

passed=0
for target in fuzz_dbf_table fuzz_ntx_index fuzz_dbf_keys fuzz_user_table; do
  echo "== $target: ${seconds} s"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target"
  passed=$((passed + 1))
done
# The text readers: short runs (FUZZ_TEXT_SECONDS, default 20) from a few seeds each.
textSeconds=${FUZZ_TEXT_SECONDS:-20}
seed() { mkdir -p "$build/corpus/$1" && printf '%b' "$3" >"$build/corpus/$1/$2"; }
seed fuzz_manifest 1 'zov.exe\t4.3G\r\n*Kommentar\r\nhilfe\\zov-help.chm\t4.3F\thilfe.chm\r\n..\\x.dll\t4.3G\r\n'
seed fuzz_manifest 2 'UMBAU\r\nzov.exe\t4.3G\r\n\r\n  \t \r\n'
seed fuzz_split_header 1 '0000000005ABC'
seed fuzz_split_header 2 '  12.5e300x'
seed fuzz_xml_reader 1 '\x01a|<r><a>1</a><a id="7" nr="2.5">x</a><a/></a></r>'
seed fuzz_xml_reader 2 '\x2bzimmer|<zimmer id="1"/><zimmer>2018-05-02</zimmer>'
seed fuzz_utf8_answer 1 'M\xc3\xbcller \xe2\x82\xac \xf0\x9f\x98\x80 \xc3\xc3\xa4'
seed fuzz_offer 1 'zov.exeD\\part.001\t10\t5c62e091b8c0565f1bafad0dad5934276143ae2ccef7a5381e8ada5b1a8d26d2\r\nzov.exe\t1\t9d652027af7f139ba210cfa1c235b3a01d27f087ed21e866db9821b3a760925c\r\n'
seed fuzz_html 1 'M&uuml;ller &amp; &#8364; &#xE4; &lt;a&gt; &unknown; &#99999999;'
for target in $textTargets; do
  echo "== $target: ${textSeconds} s"
  "$build/$target" -max_total_time="$textSeconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target"
  passed=$((passed + 1))
done
echo "fuzz: all $passed targets ran clean"
