#!/usr/bin/env bash
# Installs the dependencies, builds the converter and the registration tool, and runs the converter
# with the arguments given (for example: scripts/run.sh 0 /tmp/model.fbx). The converter runs in the
# folder the script was started from: a relative output path, the file dialog's first folder and
# error_log.txt are all there, as when the converter is started by hand.
set -euo pipefail
caller=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
build=${TAVRIN_BUILD_DIR:-build}
# The configuration the test suite's optimised run checks: Release with the standard library's checks.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS \
  -DTAVRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TAVRIN_JOBS:-$(nproc)}"
case $build in /*) program=$build/app/skpconvert ;; *) program=$root/$build/app/skpconvert ;; esac
cd "$caller"
exec "$program" "$@"
