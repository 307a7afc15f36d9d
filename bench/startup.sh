#!/usr/bin/env bash
# Start-up measurement: time from launch to the mapped window, time from launch
# to the window's first complete frame, and peak memory, of Tanrelo and of a
# minimal Qt 6 window, run by run in pairs, under one Xvfb server (started with
# -noreset so that short-lived clients do not reset it).
#
#   bash bench/startup.sh [BUILD_DIR] [RUNS]
#
# Prints one line per run and the medians with their ratios.
set -euo pipefail
BUILD="${1:-build}"
RUNS="${2:-15}"
PROGRAM="$BUILD/tanrelo"
FLOOR="$BUILD/bench/minimal_window"
TIMER="$BUILD/bench/launch_timer"
for f in "$PROGRAM" "$FLOOR" "$TIMER"; do
  [ -x "$f" ] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 1; }
done

if [ -z "${STARTUP_UNDER_XVFB:-}" ]; then
  exec env STARTUP_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb

# Launches a program and prints "map_ms frame_ms peak_kB" (see LaunchTimer.cpp).
measure() { "$TIMER" "$2" "$1"; }

# One warm-up run of each, so that both start from a warm file cache.
measure "$FLOOR" Minimal >/dev/null
measure "$PROGRAM" Tanrelo >/dev/null

: >"$WORK/runs"
printf "%4s %10s %10s %12s %12s %10s %10s\n" run floor_map tanrelo_map floor_frame tanrelo_frame floor_kB tanrelo_kB
for i in $(seq 1 "$RUNS"); do
  read -r fms ffr fkb < <(measure "$FLOOR" Minimal)
  read -r tms tfr tkb < <(measure "$PROGRAM" Tanrelo)
  printf "%4d %10d %10d %12d %12d %10d %10d\n" "$i" "$fms" "$tms" "$ffr" "$tfr" "$fkb" "$tkb"
  echo "$fms $tms $ffr $tfr $fkb $tkb" >>"$WORK/runs"
done

python3 - "$WORK/runs" <<'PY'
import statistics, sys
rows = [list(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
fms, tms, ffr, tfr, fkb, tkb = (statistics.median(c) for c in zip(*rows))
map_ratio = statistics.median(r[1] / r[0] for r in rows)
frame_ratio = statistics.median(r[3] / r[2] for r in rows)
print(f"median launch-to-map: floor {fms:.0f} ms, Tanrelo {tms:.0f} ms, "
      f"median paired ratio {map_ratio:.3f}")
print(f"median launch-to-first-frame: floor {ffr:.0f} ms, Tanrelo {tfr:.0f} ms, "
      f"median paired ratio {frame_ratio:.3f}")
print(f"median peak memory: floor {fkb/1024:.1f} MB, Tanrelo {tkb/1024:.1f} MB, "
      f"difference {(tkb-fkb)/1024:.1f} MB")
PY
