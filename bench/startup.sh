#!/usr/bin/env bash
# Start-up measurement: time from launch to the mapped window, time from launch
# to the window's first complete frame, and peak memory, of Tanrelo and of two
# floors, run by run in triples, under one Xvfb server (started with -noreset
# so that short-lived clients do not reset it). The floors:
#  - floor: a minimal Qt 6 window with a few Japanese buttons
#    (bench/MinimalWindow.cpp);
#  - captions: a minimal window that draws the form's own captions, in the
#    same faces and sizes, before its first frame (bench/CaptionsWindow.cpp),
#    so that what the design's text costs by itself is in the floor too.
#
#   bash bench/startup.sh [BUILD_DIR] [RUNS]
#
# Prints one line per run and the medians with Tanrelo's ratios to each floor.
set -euo pipefail
BUILD="${1:-build}"
RUNS="${2:-15}"
PROGRAM="$BUILD/tanrelo"
FLOOR="$BUILD/bench/minimal_window"
CAPTIONS="$BUILD/bench/captions_window"
TIMER="$BUILD/bench/launch_timer"
for f in "$PROGRAM" "$FLOOR" "$CAPTIONS" "$TIMER"; do
  [ -x "$f" ] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 1; }
done

if [ -z "${STARTUP_UNDER_XVFB:-}" ]; then
  exec env STARTUP_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=xcb
# A runtime folder of their own, so that Qt has no warning to print about it.
mkdir -m 700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime"

# Launches a program and prints "map_ms frame_ms peak_kB" (see LaunchTimer.cpp).
measure() { "$TIMER" "$2" "$1"; }

# One warm-up run of each, so that all start from a warm file cache.
measure "$FLOOR" Minimal >/dev/null
measure "$CAPTIONS" Captions >/dev/null
measure "$PROGRAM" Tanrelo >/dev/null

: >"$WORK/runs"
fmt="%4s %9s %12s %11s %11s %14s %13s %9s %11s %10s\n"
printf "$fmt" run floor_map captions_map tanrelo_map floor_frame captions_frame tanrelo_frame floor_kB captions_kB tanrelo_kB
for i in $(seq 1 "$RUNS"); do
  read -r fms ffr fkb < <(measure "$FLOOR" Minimal)
  read -r cms cfr ckb < <(measure "$CAPTIONS" Captions)
  read -r tms tfr tkb < <(measure "$PROGRAM" Tanrelo)
  printf "$fmt" "$i" "$fms" "$cms" "$tms" "$ffr" "$cfr" "$tfr" "$fkb" "$ckb" "$tkb"
  echo "$fms $cms $tms $ffr $cfr $tfr $fkb $ckb $tkb" >>"$WORK/runs"
done

python3 - "$WORK/runs" <<'PY'
import statistics, sys
rows = [list(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
med = [statistics.median(c) for c in zip(*rows)]
fms, cms, tms, ffr, cfr, tfr, fkb, ckb, tkb = med
def ratio(t, f):  # the median of the run-by-run ratios
    return statistics.median(r[t] / r[f] for r in rows)
print(f"median launch-to-map: floor {fms:.0f} ms, captions {cms:.0f} ms, Tanrelo {tms:.0f} ms; "
      f"paired ratio to the floor {ratio(2, 0):.3f}, to the captions {ratio(2, 1):.3f}")
print(f"median launch-to-first-frame: floor {ffr:.0f} ms, captions {cfr:.0f} ms, Tanrelo {tfr:.0f} ms; "
      f"paired ratio to the floor {ratio(5, 3):.3f}, to the captions {ratio(5, 4):.3f}")
print(f"median peak memory: floor {fkb/1024:.1f} MB, captions {ckb/1024:.1f} MB, Tanrelo {tkb/1024:.1f} MB; "
      f"difference to the floor {(tkb-fkb)/1024:.1f} MB, to the captions {(tkb-ckb)/1024:.1f} MB")
PY
