#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, builds Tanrelo and runs every
# test: the exercise model, the window (Qt's offscreen platform) and the real
# program under Xvfb. No display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"
