#!/usr/bin/env bash
# Installs the dependencies, builds the converter and the registration tool, and runs the converter
# with the arguments given (for example: scripts/run.sh 0 /tmp/model.fbx).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build=${TAVRIN_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/app/skpconvert" "$@"
