#!/usr/bin/env bash
# End-to-end test of the desktop's side of the input table that the page
# shares (parity.json): focus, keys, held keys, the wheel, the zoom bar's
# thumb and trough, presses just outside the drawing area and the zoom bar's
# context menu, as real X input to the real program.
#
#   parity.sh TANRELO [OUTDIR] [--measure] [ROW_NAME...]
#
# Gives the program a private X display (Xvfb) and a private D-Bus session,
# on which the accessibility bus starts on demand, and runs parity.py there
# (see it for how each row runs). The program's output and, on a failure, a
# screenshot of the row stay in OUTDIR (a fresh temporary directory when it
# is not given). --measure prints what the program shows for each row
# instead of comparing it.
#
# Needs xvfb-run, xauth, xdotool, ImageMagick, dbus-run-session (dbus),
# at-spi2-core and python3-pyatspi (scripts/setup.sh installs them).
set -euo pipefail

E2E_NAME=parity
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/private_display.sh"

e2e_arguments "${@:1:2}"
shift $(($# < 2 ? $# : 2))
python=/usr/bin/python3
e2e_need xvfb-run xauth xdotool xwininfo import dbus-run-session setsid timeout "$python"
"$python" -c 'import pyatspi' 2>/dev/null || e2e_die "missing python3-pyatspi (run scripts/setup.sh)"

unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# Every row starts the program afresh: about 3 s a row here, more on a loaded
# machine or with the sanitizers.
rm -f "$out/mark"
e2e_on_private_display 1280x1024x24 660 "$out/mark" \
  dbus-run-session -- bash -c 'xwininfo -root > /dev/null 2>&1 || exit 1; : > "$1"; shift; exec "$@"' _ "$out/mark" \
  "$python" "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/parity.py" "$exe" "$out" "$@" \
  2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' -e 'SpiRegistry daemon is running' >&2)
