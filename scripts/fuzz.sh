#!/usr/bin/env bash
# Builds one libFuzzer target with clang (ASan + UBSan) in build-fuzz/ and runs it.
#   scripts/fuzz.sh TARGET SECONDS      e.g. scripts/fuzz.sh ini 120
# Stops after SECONDS or 10 million executions (RUNS=N to change), whichever comes first.
# Targets: pliki import_text ini column_layout language customs_xml like zip_restore jet.
# Starts from tests/fuzz/corpus/TARGET (read only); new inputs go to build-fuzz/corpus/TARGET.
# A crash is written to build-fuzz/crash-*: copy it into the corpus folder once fixed.
set -euo pipefail
target=${1:?target}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
if [ ! -f "$build/build.ninja" ]; then
  nice -n 19 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSKRYTNIK_FUZZ=ON
fi
nice -n 19 cmake --build "$build" --target "fuzz_$target"
mkdir -p "$build/corpus/$target"
cd "$build"
export QT_QPA_PLATFORM=offscreen
# Qt keeps some memory for the whole run; leaks are not what this looks for. No stack
# is kept per allocation and the freed-memory quarantine is small: twice the executions
# a second. A report still shows where it happened; run the crash file again with
# ASAN_OPTIONS=detect_leaks=0 for the stacks of the allocation and the free.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:malloc_context_size=0:quarantine_size_mb=16}
# Absolute paths: the zip_restore target works inside a folder of its own.
nice -n 19 "./tests/fuzz_$target" -max_total_time="$seconds" -runs="${RUNS:-10000000}" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/" "$build/corpus/$target" "$root/tests/fuzz/corpus/$target"
