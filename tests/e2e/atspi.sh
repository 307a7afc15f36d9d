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

E2E_NAME=atspi
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/private_display.sh"

e2e_arguments "$@"
# Debian's Python, which has the pyatspi bindings, whatever python3 is first
# on the PATH.
python=/usr/bin/python3
e2e_need xvfb-run xauth xdotool import dbus-run-session setsid timeout "$python"
"$python" -c 'import pyatspi' 2>/dev/null || e2e_die "missing python3-pyatspi (run scripts/setup.sh)"

# No session settings of the caller's leak in: the test makes its own bus.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR="$out/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# The whole run has 60 seconds; the program's log is the mark that it
# reached the server. The buses' chatter is left out of the output.
e2e_on_private_display 1280x1024x24 60 "$out/tanrelo.log" \
  dbus-run-session -- "$python" "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/atspi.py" "$exe" "$out" \
  2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' -e 'SpiRegistry daemon is running' >&2)
