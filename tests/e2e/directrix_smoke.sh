#!/usr/bin/env bash
# End-to-end smoke test of the focus-and-directrix program on a virtual X
# display.
#
#   directrix_smoke.sh TANRELO_DIRECTRIX [OUTDIR]
#
# Starts the program under Xvfb and waits for its first picture (the white
# drawing area with its grid); types the worked example on the keypad with
# the mouse (F (0, 2), ℓ: y＝−2, e＝1, confirm), clicks the pixel of (4, 2)
# at the start's ViewSpan 20 and expects a hit: the path F-P-D in fuchsia
# along y = 2 and down to ℓ, P's coordinates in red in the point box and the
# result in purple in the result box. Then it quits with "終わる" and expects
# exit code 0 within 5 seconds.
#
# The screenshots and the program's output stay in OUTDIR (a fresh temporary
# directory when it is not given); every failure names the screenshot.
set -euo pipefail

E2E_NAME=directrix_smoke
E2E_FORM=Directrixsrc.ui
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"
e2e_outer_part 1280x1024x24 90 "xvfb-run xauth xdotool xwininfo import convert setsid timeout awk python3" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"
shot="$out/shot.png"
app_log="$out/tanrelo-directrix.log"
trap stop_app EXIT

# count_rgb IMAGE X Y W H "R G B": how many pixels of the client rectangle
# have the colour.
count_rgb() {
  pixels "$1" $((WIN_X + $2)) $((WIN_Y + $3)) "$4" "$5" |
    awk -v c="$6" '$3 " " $4 " " $5 == c { n++ } END { print n + 0 }'
}
# The drawing area's pixel (X, Y) on image $1, as "R G B".
area_rgb_at() { client_rgb "$1" $((PB_X + $2)) $((PB_Y + $3)); }

# --- start ------------------------------------------------------------------
start_app QT_QPA_PLATFORM=xcb "$exe"
find_window
echo "directrix_smoke: window $win at $WIN_X,$WIN_Y, client $WIN_W x $WIN_H"
if [ "$WIN_W" -lt "${UI_W[ClientArea]}" ] || [ "$WIN_H" -lt "${UI_H[ClientArea]}" ]; then
  fail "client area: expected at least ${UI_W[ClientArea]} x ${UI_H[ClientArea]}, found $WIN_W x $WIN_H"
fi
# The first picture: a white area between the grid lines (a window that is
# mapped but not yet painted is black all over).
painted() { [ "$(area_rgb_at "$1" 16 16)" = "255 255 255" ]; }
poll_shot 100 painted || fail "start: the drawing area was not painted white at (16, 16)"
cp "$shot" "$out/start.png"

# --- the worked example -------------------------------------------------------
for name in Btn00 SbnYZahyo Btn02 SbnSen BtnSenY BtnMinus Btn02 SbnRisinritu Btn01 BtnKettei; do
  press "$name"
done
# (4, 2): 33 pixels to the unit at ViewSpan 20 on the 660-pixel area.
click $((PB_X + 462)) $((PB_Y + 264))
hit_drawn() {
  [ "$(area_rgb_at "$1" 400 264)" = "255 0 255" ] &&
    [ "$(count_rgb "$1" 10 5 200 20 "255 0 0")" -gt 0 ]
}
poll_shot 50 hit_drawn || true   # the checks below say what is wrong
sleep 0.3
take_shot "$shot"
app_alive
report() { [ "$1" = "$2" ] && echo ok || echo "expected $2, found $1"; }
check "hit: the path from F to P in fuchsia" "$(report "$(area_rgb_at "$shot" 400 264)" "255 0 255")"
check "hit: the path from P down to ℓ in fuchsia" "$(report "$(area_rgb_at "$shot" 462 350)" "255 0 255")"
red=$(count_rgb "$shot" 10 5 200 20 "255 0 0")
check "hit: P's coordinates in red in the point box" "$([ "$red" -ge 20 ] && echo ok || echo "$red red pixels")"
purple=$(count_rgb "$shot" 345 5 355 20 "128 0 128")
check "hit: the result in purple in the result box" \
  "$([ "$purple" -ge 20 ] && echo ok || echo "$purple purple pixels")"

# --- quit ---------------------------------------------------------------------
quit_with_zero
echo "directrix_smoke: ok   終わる ends the program with exit code 0"
finish
echo "directrix_smoke: passed; screenshot: $shot"
