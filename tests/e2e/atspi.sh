#!/usr/bin/env bash
# End-to-end test of what a screen reader finds of the real program, over the
# real assistive-technology bus (AT-SPI).
#
#   atspi.sh TANRELO [OUTDIR]
#
# Gives the program a private X display (Xvfb) and a private D-Bus session, on
# which the accessibility bus and its registry start on demand, and runs
# atspi.py there (see it for what is checked). The screenshot, the program's
# output and, on a failure, the accessible tree stay in OUTDIR (a fresh
# temporary directory when it is not given).
#
# Needs xvfb-run, xauth, xdotool, ImageMagick, dbus-run-session (dbus),
# at-spi2-core and python3-pyatspi (scripts/setup.sh installs them).
set -euo pipefail

die() { echo "atspi: $*" >&2; exit 1; }

[ $# -ge 1 ] || die "usage: atspi.sh TANRELO [OUTDIR]"
exe="$(realpath "$1")"
[ -x "$exe" ] || die "not an executable: $1"
out="${2:-$(mktemp -d "${TMPDIR:-/tmp}/tanrelo-atspi.XXXXXX")}"
mkdir -p "$out"
out="$(realpath "$out")"
rm -f "$out"/*.png "$out"/*.log "$out"/*.txt

# Debian's Python, which has the pyatspi bindings, whatever python3 is first
# on the PATH.
python=/usr/bin/python3
for tool in xvfb-run xauth xdotool import dbus-run-session setsid timeout "$python"; do
  command -v "$tool" >/dev/null 2>&1 || die "missing tool '$tool' (run scripts/setup.sh)"
done
"$python" -c 'import pyatspi' 2>/dev/null || die "missing python3-pyatspi (run scripts/setup.sh)"

# Xvfb, the D-Bus daemons, the accessibility bus and registry and the program
# get a process group of their own, so that one kill ends all of them,
# whatever happens; the whole run has 60 seconds.
group=""
stop_group() {
  if [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; then
    kill -TERM -- "-$group" 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 -- "-$group" 2>/dev/null || return 0
      sleep 0.2
    done
    kill -KILL -- "-$group" 2>/dev/null || true
  fi
}
trap stop_group EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# No session settings of the caller's leak in: the test makes its own bus.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# xvfb-run -a can pick a display number that another server takes at the same
# moment; a run that never reached its server is worth another try.
for attempt in 1 2 3; do
  rm -f "$out/xvfb.log"
  setsid timeout -k 5 60 xvfb-run -a -e "$out/xvfb.log" -s "-screen 0 1280x1024x24 -noreset" \
    dbus-run-session -- "$python" "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/atspi.py" "$exe" "$out" \
    2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' -e 'SpiRegistry daemon is running' >&2) &
  group=$!
  status=0
  wait "$group" || status=$?
  stop_group
  group=""
  [ "$status" -ne 0 ] && [ ! -e "$out/tanrelo.log" ] || break
  echo "atspi: the X server or the bus did not start (attempt $attempt):" >&2
  sed 's/^/  | /' "$out/xvfb.log" >&2 || true
  sleep "$attempt"
done
[ "$status" -eq 0 ] || echo "atspi: FAILED (status $status); output in $out" >&2
exit "$status"
