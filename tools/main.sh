#!/usr/bin/env bash
# Builds the project and runs its main job: encodes a demo signal end to end and checks it with the decoders.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)"
ctest --test-dir "$top/build" --output-on-failure -L e2e
