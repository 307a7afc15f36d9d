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
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# --measure and the row names reach the inner part through the environment,
# one a line (a row's name has spaces).
if [ "${1:-}" != "--inner" ]; then
  PARITY_ARGS="$(printf '%s\n' "${@:3}")"
  export PARITY_ARGS
fi
# Every row starts the program afresh: about 3 s a row here, more on a loaded
# machine or with the sanitizers.
e2e_outer_part 1280x1024x24 660 "$E2E_ATSPI_TOOLS" "${@:1:2}"
e2e_inner_part "$@"
mapfile -t rows <<<"${PARITY_ARGS:-}"
[ -n "${rows[*]}" ] || rows=()
e2e_atspi_session "$E2E_DIR/parity.py" "$exe" "$out" "${rows[@]}"
