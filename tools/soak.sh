#!/usr/bin/env bash
# A long soak of the real program (not run in CI): under Xvfb, random clicks
# and keys anywhere on its window for a while (ten minutes by default). It
# must stay up, and its memory must stay flat: the resident size is sampled
# every ten seconds and compared after a one-minute warm-up.
#
#   bash tools/soak.sh [BUILD_DIR] [SECONDS] [SEED]
set -euo pipefail
BUILD="${1:-build}"
DURATION="${2:-600}"
SEED="${3:-1212}"
EXE="$BUILD/tanrelo"
[ -x "$EXE" ] || { echo "missing $EXE: build first" >&2; exit 1; }

if [ -z "${SOAK_UNDER_XVFB:-}" ]; then
  exec env SOAK_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

"$EXE" &
PID=$!
trap 'kill $PID 2>/dev/null || true' EXIT
WID="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tanrelo$' | head -1)"
RANDOM=$SEED

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$PID/status"; }
events=0
start=$(date +%s)
next_sample=$start
samples=()
while :; do
  now=$(date +%s)
  [ $((now - start)) -lt "$DURATION" ] || break
  kill -0 "$PID" 2>/dev/null || { echo "FAIL: the program died after $events events" >&2; exit 1; }
  if [ "$now" -ge "$next_sample" ]; then
    samples+=("$(( now - start )) $(rss)")
    echo "t=$(( now - start ))s events=$events rss=$(rss) kB"
    next_sample=$((next_sample + 10))
  fi
  # A batch of random input. The quit key (931..1017, 640..691) is avoided.
  args=()
  for _ in $(seq 1 20); do
    x=$((RANDOM % 1017)); y=$((RANDOM % 713))
    if [ "$x" -ge 925 ] && [ "$y" -ge 634 ]; then continue; fi
    case $((RANDOM % 10)) in
      0) args+=(mousemove --window "$WID" "$x" "$y" click --repeat 2 1) ;;
      1) args+=(mousemove --window "$WID" "$x" "$y" click 3) ;;
      2) args+=(key --window "$WID" Left) ;;
      3) args+=(key --window "$WID" Right) ;;
      4) args+=(mousemove --window "$WID" $((50 + RANDOM % 560)) 704 mousedown 1 mousemove --window "$WID" $((50 + RANDOM % 560)) 704 mouseup 1) ;;
      *) args+=(mousemove --window "$WID" "$x" "$y" click 1) ;;
    esac
    events=$((events + 1))
  done
  xdotool "${args[@]}"
done

kill -0 "$PID" 2>/dev/null || { echo "FAIL: the program died" >&2; exit 1; }
printf '%s\n' "${samples[@]}" | python3 -c '
import sys
rows = [tuple(map(int, l.split())) for l in sys.stdin if l.strip()]
warm = [r for r in rows if r[0] >= 60] or rows
first, last, peak = warm[0][1], warm[-1][1], max(r[1] for r in warm)
print(f"soak: {len(rows)} samples; after warm-up rss {first} kB -> {last} kB, peak {peak} kB, "
      f"growth {last - first} kB")
sys.exit(1 if last - first > 4096 else 0)'
echo "soak: $events events in $DURATION s; the program stayed up"
