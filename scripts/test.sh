#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${TAVRIN_TEST_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_TESTS=ON -DTAVRIN_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300

# Fuzzing: a clang build of its own (fuzz/), then every target for the time fuzz/CMakeLists.txt gives
# it, from its seed corpus. A crash, a sanitizer report or a leak fails the script and keeps the input.
fuzz_build=${TAVRIN_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_BUILD_FUZZERS=ON
cmake --build "$fuzz_build" -j "$(nproc)"
while read -r fuzzer seconds seeds options; do
  name=$(basename "$fuzzer")
  work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  mkdir "$work/corpus"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
       ${options:-} "$work/corpus" "$seeds" </dev/null >"$work/log" 2>&1; then
    tail -n 80 "$work/log"
    echo "$name: FAILED; the log and the failing input are in $work" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  echo "$name: ${runs:-?} executions in $seconds s, no failure"
  rm -rf "$work"
done <"$fuzz_build/fuzzers.txt"
