#!/usr/bin/env bash
# End-to-end test of the real program on a scaled screen (Qt's
# QT_SCALE_FACTOR) under Xvfb.
#
#   scaled.sh TANRELO [OUTDIR]
#
# For each scale factor in SCALES (default "1.5 2"): starts TANRELO, types the
# worked example on the keypad (F1 (-3, 0), F2 (3, 0), sum 10, confirm) and
# clicks the device pixel in the middle of the drawing area's pixel (330, 198),
# which is P = (0, 4), a hit. Then it checks the screenshot:
#  - the click landed on that pixel: the strip shows P's red text and the
#    fuchsia path runs through P's device pixels;
#  - every grid line looks alike: across a device row (and down a device
#    column) of the drawing area, each one-pixel silver line darkens the
#    device pixels around it by the same amount, 63 x the scale in the green
#    channel (give or take rounding), and the black axis by 255 x the scale.
#    A copy that gives each line one or two whole device pixels by turns
#    fails here;
#  - the strip's text is drawn at the device's resolution, not enlarged from
#    1x: an image enlarged by s (nearest pixel) repeats at least 1 - 1/s of
#    its adjacent columns and rows exactly (a third at 1.5, half at 2). Among
#    the columns and rows of the text boxes that carry text, far fewer may be
#    exact copies of their neighbours: under half that share for rows, and
#    under that share for columns (where the text's own plain stretches add
#    some).
# Then it quits with "終わる" and expects exit code 0.
#
# The screenshots and the program's output stay in OUTDIR (a fresh temporary
# directory when it is not given); every failure names the screenshot.
#
# Needs xvfb-run, xauth, xdotool, xwininfo (x11-utils), ImageMagick and
# python3 (scripts/setup.sh installs them). Runs as any user, with or without a display.
set -euo pipefail

E2E_NAME=scaled
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# The outer part starts a private X server and runs the inner part on it.
e2e_outer_part 2200x1600x24 110 "xvfb-run xauth xdotool xwininfo import convert setsid timeout awk python3" "$@"  # the 2x layout (2034 x 1426) fits

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"
trap stop_app EXIT

# The grid's lines across one device row (AXIS=x) or down one device column
# (AXIS=y) of the drawing area, at logical drawing-area position AT of the
# other axis; prints "ok" or what is wrong.
grid_report() {   # IMAGE AXIS AT
  local ox oy line x y w h
  ox=$(calc "printf \"%.6f\", $WIN_X + $PB_X * s")
  oy=$(calc "printf \"%.6f\", $WIN_Y + $PB_Y * s")
  if [ "$2" = x ]; then
    x=$(calc "printf \"%d\", $ox"); y=$(dev "$((PB_Y + $3)).5" "$WIN_Y")
    w=$(calc "printf \"%d\", 660 * s + 2"); h=1
    line=$(pixels "$1" "$x" "$y" "$w" 1 | awk '{ printf "%s ", $4 }')
    origin=$(calc "printf \"%.6f\", $ox - $x")
  else
    x=$(dev "$((PB_X + $3)).5" "$WIN_X"); y=$(calc "printf \"%d\", $oy")
    w=1; h=$(calc "printf \"%d\", 660 * s + 2")
    line=$(pixels "$1" "$x" "$y" 1 "$h" | awk '{ printf "%s ", $4 }')
    origin=$(calc "printf \"%.6f\", $oy - $y")
  fi
  awk -v s="$S" -v o="$origin" -v line="$line" -v axis="$2" '
    function floor(v) { return v == int(v) ? v : (v < 0 ? int(v) - 1 : int(v)) }
    function ceil(v) { return -floor(-v) }
    BEGIN {
      n = split(line, g, " ")
      for (k = 1; k <= 19; k++) {
        L = 33 * k
        from = floor(o + (L - 1) * s); to = ceil(o + (L + 2) * s)
        ink = 0; seen = ""
        for (d = from; d < to; d++) { ink += 255 - g[d + 1]; seen = seen " " g[d + 1] }
        want = (k == 10 ? 255 : 63) * s
        if (ink < want - 2 || ink > want + 2) {
          bad++
          if (bad <= 4) print "line at " axis " = " L ": expected it to darken its device pixels by " want \
                              " (green channel), found " ink " (green values" seen ")"
        }
        if (k != 10) { if (lo == "" || ink < lo) lo = ink; if (hi == "" || ink > hi) hi = ink }
      }
      if (hi - lo > 2) { print "silver lines across " axis ": weights from " lo " to " hi ", expected them alike"; bad++ }
      if (!bad) print "ok"
    }'
}

# The text strip's boxes: red text in the point box, purple in the result
# box, drawn at the device's resolution. Prints "ok" or what is wrong.
strip_report() {   # IMAGE
  local x0 y0 x1 y1
  x0=$(calc "printf \"%d\", $WIN_X + int(10 * s + 0.999)")
  y0=$(calc "printf \"%d\", $WIN_Y + int(5 * s + 0.999)")
  x1=$(calc "printf \"%d\", $WIN_X + int(690 * s)")
  y1=$(calc "printf \"%d\", $WIN_Y + int(24 * s)")
  pixels "$1" "$x0" "$y0" $((x1 - x0)) $((y1 - y0)) | awk -v s="$S" -v boxsplit="$(calc "printf \"%d\", 345 * s - int(10 * s + 0.999)")" '
    {
      x = $1; y = $2; v[x, y] = $3 " " $4 " " $5
      if (x > W) W = x
      if (y > H) H = y
      if ($3 == 255 && $4 == 0 && $5 == 0) { if (x < boxsplit) red++; else redright++ }
      if ($3 == 128 && $4 == 0 && $5 == 128) { if (x >= boxsplit) purple++; else purpleleft++ }
      if (!($3 == 192 && $4 == 220 && $5 == 192)) { inkc[x] = 1; inkr[y] = 1 }
    }
    END {
      if (red < 20) { print "point box: expected red (255 0 0) text, found " red + 0 " red pixels"; bad++ }
      if (purple < 20) { print "result box: expected purple (128 0 128) text, found " purple + 0 " purple pixels"; bad++ }
      if (redright || purpleleft) { print "expected red only in the point box and purple only in the result box"; bad++ }
      for (x = 1; x <= W; x++) if (inkc[x] && inkc[x - 1]) {
        nc++; same = 1
        for (y = 0; y <= H; y++) if (v[x, y] != v[x - 1, y]) { same = 0; break }
        dc += same
      }
      for (y = 1; y <= H; y++) if (inkr[y] && inkr[y - 1]) {
        nr++; same = 1
        for (x = 0; x <= W; x++) if (v[x, y] != v[x, y - 1]) { same = 0; break }
        dr += same
      }
      repeat = 1 - 1 / s
      if (nc < 50 || nr < 10) { print "expected text across the strip, found " nc + 0 " columns and " nr + 0 " rows of it"; bad++ }
      else {
        if (dr / nr >= repeat / 2) { printf "text rows: %d of %d repeat the row above exactly, expected under %.0f%% (an enlarged 1x text repeats %.0f%%)\n", dr, nr, 50 * repeat, 100 * repeat; bad++ }
        if (dc / nc >= repeat) { printf "text columns: %d of %d repeat their left neighbour exactly, expected under %.0f%% (an enlarged 1x text repeats more)\n", dc, nc, 100 * repeat; bad++ }
        printf "scaled: text columns repeated %d/%d, rows %d/%d\n", dc, nc, dr, nr > "/dev/stderr"
      }
      if (!bad) print "ok"
    }'
}

for S in ${SCALES:-1.5 2}; do
  shot="$out/scaled-$S.png"
  app_log="$out/tanrelo-$S.log"
  CHECK_PREFIX="$S: "
  start_app QT_SCALE_FACTOR="$S" QT_QPA_PLATFORM=xcb "$exe"
  find_window
  echo "scaled: $S: window $win at $WIN_X,$WIN_Y, client $WIN_W x $WIN_H"
  need_w=$(calc "printf \"%d\", ${UI_W[ClientArea]} * s"); need_h=$(calc "printf \"%d\", ${UI_H[ClientArea]} * s")
  if [ "$WIN_W" -lt "$need_w" ] || [ "$WIN_H" -lt "$need_h" ]; then
    fail "client area at $S: expected at least $need_w x $need_h device pixels, found $WIN_W x $WIN_H"
  fi

  # The first paint: the y axis dark beside white paper.
  axis_drawn() {
    [ "$(client_rgb "$1" $((PB_X + 330)) $((PB_Y + 100)))" = "0 0 0" ] &&
      [ "$(client_rgb "$1" $((PB_X + 340)) $((PB_Y + 100)))" = "255 255 255" ]
  }
  poll_shot 100 axis_drawn || fail "the drawing area's y axis was not drawn within 10 s"

  type_worked_example
  f1_marked() { [ "$(client_rgb "$1" $((PB_X + 231)) $((PB_Y + 331)))" = "128 0 0" ]; }
  poll_shot 50 f1_marked || fail "after the confirmation: expected F1's maroon mark at (231, 331)"

  click $((PB_X + 330)) $((PB_Y + 198))
  # The hit: P's red text in the strip and the fuchsia path through P.
  p_drawn() {
    [ "$(client_rgb "$1" $((PB_X + 330)) $((PB_Y + 198)))" = "255 0 255" ] &&
      [ "$(strip_report "$1" 2>/dev/null)" = "ok" ]
  }
  poll_shot 50 p_drawn || true   # the checks below say what is wrong
  sleep 0.3
  take_shot "$shot"
  app_alive

  hit=$(client_rgb "$shot" $((PB_X + 330)) $((PB_Y + 198)))
  check "the click at P's device pixel drew the hit's path through (330, 198)" \
    "$([ "$hit" = "255 0 255" ] && echo ok || echo "expected fuchsia (255 0 255) at P, found $hit")"
  check "point and result texts, drawn at the device's resolution" "$(strip_report "$shot")"
  check "vertical grid lines alike across row 115" "$(grid_report "$shot" x 115)"
  check "horizontal grid lines alike down column 115" "$(grid_report "$shot" y 115)"

  quit_with_zero
done

finish
echo "scaled: passed; screenshots in $out"
