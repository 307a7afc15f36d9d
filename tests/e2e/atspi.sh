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
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# The whole run has 60 seconds.
e2e_outer_part 1280x1024x24 60 "$E2E_ATSPI_TOOLS" "$@"
e2e_inner_part "$@"
e2e_atspi_session "$E2E_DIR/atspi.py" "$exe" "$out"
