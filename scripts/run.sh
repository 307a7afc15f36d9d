#!/usr/bin/env bash
# Sets up what the program needs on a Debian 12 machine (scripts/setup.sh run:
# the compiler, CMake, Ninja, Qt 6 and the fonts), builds both of Tanrelo's
# programs in build-run/ and starts one:
#
#   run.sh              the two-foci exercise (tanrelo)
#   run.sh directrix    the focus-and-directrix exercise (tanrelo-directrix)
#
# On a machine with no display (no DISPLAY, no WAYLAND_DISPLAY) it builds the
# program and prints the one command that starts it on a virtual X display
# instead (this script again, under xvfb-run), preceded by how to install
# xvfb-run only when it is missing.
#
# Where no login session made a runtime folder (XDG_RUNTIME_DIR; root under
# xvfb-run has none), the program gets one of its own in build-run/runtime,
# so that Qt has no warning to print about it.
#
# Exit status: 0 when the program was built and then either ran and ended
# normally or, with no display, the command to start it was printed (the
# build is what this script can vouch for there); otherwise the status of the
# step that failed (the setup, the build, or the program itself).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "") program=tanrelo ;;
  directrix) program=tanrelo-directrix ;;
  *) echo "usage: bash scripts/run.sh [directrix]" >&2; exit 2 ;;
esac

bash scripts/setup.sh run

# Only the program: the tests and the web edition need more (scripts/test.sh).
# Its own build folder, so that this build and the full one in build/ do not
# reconfigure each other's.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANRELO_TESTS=OFF -DTANRELO_WASM=OFF
cmake --build build-run -j "$(nproc)" --target tanrelo tanrelo-directrix

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tanrelo is built (build-run/$program), but there is no display here to show its window on."
  echo "To run it on a virtual X display:"
  echo
  if ! command -v xvfb-run > /dev/null; then
    echo "  apt-get install xvfb        # as root: Debian's virtual X server and xvfb-run"
  fi
  echo "  xvfb-run -s \"-screen 0 1280x1024x24 -noreset\" bash scripts/run.sh${1:+ $1}"
  echo
  exit 0
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/build-run/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
exec "build-run/$program"
