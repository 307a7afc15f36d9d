#!/bin/sh
# Configures, builds and runs the learner fuzzer for a bounded time.
#   run_fuzz.sh BUILD_DIR SECONDS
# Exits 77 (skipped) when clang 14 is missing, non-zero on a build failure,
# a crash, a leak or undefined behaviour, 0 otherwise.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=${2:-60}

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "SKIPPED: clang++-14 is not installed (scripts/setup.sh installs clang and libclang-rt-14-dev)."
  exit 77
fi

launcher=
if command -v ccache >/dev/null 2>&1; then launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" $launcher
cmake --build "$build"

# The run grows its own corpus from the seeds; the seeds stay as they are.
corpus=$build/corpus
mkdir -p "$corpus"
cd "$build"
exec ./learner_fuzzer -max_total_time="$seconds" -print_final_stats=1 -dict="$here/learner.dict" \
  -artifact_prefix="$build/" "$corpus" "$here/seeds"
