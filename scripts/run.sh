#!/usr/bin/env bash
# Sets up everything on a Debian 12 machine, builds Tanrelo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run

# Only the program: the tests and the web edition need more (scripts/test.sh).
# Its own build folder, so that this build and the full one in build/ do not
# reconfigure each other's.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANRELO_TESTS=OFF -DTANRELO_WASM=OFF
cmake --build build-run -j "$(nproc)" --target tanrelo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
Tanrelo is built (build-run/tanrelo), but this machine has no display to show its
window on. To run it on a virtual X display instead (Debian's xvfb package):

  apt-get install xvfb
  xvfb-run -s "-screen 0 1280x1024x24 -noreset" build-run/tanrelo

MSG
  exit 1
fi

exec build-run/tanrelo
