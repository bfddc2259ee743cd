#!/usr/bin/env bash
# Installs the dependencies, then builds and runs the whole test suite twice: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and in the optimised configuration that users run; then the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen
# Parallel compile and test jobs; TAVRIN_JOBS=2 leaves the rest of a busy machine alone.
jobs=${TAVRIN_JOBS:-$(nproc)}

# 1. The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
build=${TAVRIN_TEST_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON -DTAVRIN_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

# 2. The whole suite again in the optimised configuration that scripts/run.sh builds for users
# (Release), with the standard library's own checks on. Faults that only show at -O2/-O3 (a
# dangling reference, a mismatched allocator) fail here. The benchmarks are built here, never run.
release_build=${TAVRIN_RELEASE_TEST_BUILD_DIR:-build-release}
cmake -S . -B "$release_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS \
  -DTAVRIN_BUILD_TESTS=ON -DTAVRIN_BUILD_BENCHMARKS=ON
cmake --build "$release_build" -j "$jobs"
ctest --test-dir "$release_build" --output-on-failure -j "$jobs" --timeout 300

# Fuzzing: a clang build of its own (fuzz/), then every target for the time fuzz/CMakeLists.txt gives
# it, from its seed corpus. A crash, a sanitizer report or a leak fails the script and keeps the input.
fuzz_build=${TAVRIN_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_BUILD_FUZZERS=ON
cmake --build "$fuzz_build" -j "$jobs"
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
