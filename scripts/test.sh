#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, builds Tanrelo and runs every
# test: the exercise model, the picture, the window (Qt's offscreen
# platform), the real program under Xvfb, and the model and the picture built
# to WebAssembly and compared with the native build under node; then the
# native suite again in a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection on). No display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS="$(nproc)"

echo "== build and test =="
# build/ is the full build (the page in build/www); scripts/run.sh builds the
# program alone in build-run/.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANRELO_TESTS=ON -DTANRELO_WASM=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANRELO_SANITIZE=ON -DTANRELO_WASM=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"  # asserts on
cmake --build build-asan -j "$JOBS"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
TANRELO_MONKEY_EVENTS="${TANRELO_MONKEY_EVENTS_SANITIZED:-20000}" \
  ctest --test-dir build-asan --output-on-failure -j "$JOBS" -LE package
