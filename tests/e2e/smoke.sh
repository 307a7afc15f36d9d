#!/usr/bin/env bash
# End-to-end smoke test of the real program on a virtual X display.
#
#   smoke.sh TANRELO WEB_REFERENCE [OUTDIR]
#
# Starts TANRELO under Xvfb and compares its drawing area with the picture
# that WEB_REFERENCE (the native reference tool the browser tests compare the
# page with) draws from the same model for the same presses: first the bare
# grid at ViewSpan 20 with F1's X selected; then the worked exercise typed on
# the keypad with the mouse (F1 (-3, 0), F2 (3, 0), sum 10, confirm); then a
# click on the drawing area at P = (0, 4), a hit. Every pixel of the area must
# be the reference's. It also checks the red point text and the purple result
# text inside their boxes of the text strip, the entry labels filled in and no
# selector left red. Then it quits with "終わる" and expects exit code 0 within
# 5 seconds.
#
# The screenshots, the reference pictures and the program's output stay in
# OUTDIR (a fresh temporary directory when it is not given); every failure
# names the screenshot.
#
# Needs xvfb-run, xauth, xdotool, xwininfo (x11-utils), ImageMagick and
# python3 (scripts/setup.sh installs them). Runs as any user, with or without a display.
set -euo pipefail

E2E_NAME=smoke
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# The outer part starts a private X server and runs the inner part on it;
# the reference tool reaches the inner part through the environment.
if [ "${1:-}" != "--inner" ]; then
  [ $# -ge 2 ] || e2e_die "usage: smoke.sh TANRELO WEB_REFERENCE [OUTDIR]"
  [ -x "$2" ] || e2e_die "not an executable: $2"
  SMOKE_REFERENCE="$(realpath "$2")"
  export SMOKE_REFERENCE
  set -- "$1" "${@:3}"
fi
e2e_outer_part 1280x1024x24 110 "xvfb-run xauth xdotool xwininfo import convert setsid timeout awk python3" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"
shot="$out/shot.png"
app_log="$out/tanrelo.log"
trap stop_app EXIT

# --- what the screen must show -------------------------------------------------
# Each report function prints "ok", or one line per fault saying what was
# expected and what was found.

# The drawing area's size in pixels, from the picture layer's header (the
# reference tool draws a picture of this size).
area_size() {
  sed -n "s/.*constexpr std::int32_t $1 = \([0-9]*\);.*/\1/p" "$E2E_DIR/../../picture/PlaneDrawing.h"
}
AREA_W=$(area_size kPaintBoxWidth); AREA_H=$(area_size kPaintBoxHeight)
[ -n "$AREA_W" ] && [ -n "$AREA_H" ] || e2e_die "cannot read kPaintBoxWidth and kPaintBoxHeight from picture/PlaneDrawing.h"

# reference NAME ACTION...: the reference tool's picture of the drawing area
# after the ACTIONs (the form's control names, click:X,Y), as raw RGB in
# $out/NAME.rgb and as $out/NAME-reference.png.
reference() {
  local name="$1"; shift
  "$SMOKE_REFERENCE" "$out/$name.rgb" "$@" || fail "the reference tool failed for: $*"
  [ "$(stat -c %s "$out/$name.rgb")" -eq $((AREA_W * AREA_H * 3)) ] ||
    fail "the reference tool's picture is not $AREA_W x $AREA_H pixels"
  convert -size "${AREA_W}x${AREA_H}" -depth 8 "rgb:$out/$name.rgb" "$out/$name-reference.png"
}

# The drawing area of image $1 as raw RGB in $2.
area_rgb() {
  convert "$1" -crop "${AREA_W}x${AREA_H}+$((WIN_X + PB_X))+$((WIN_Y + PB_Y))" +repage -depth 8 "rgb:$2"
}

# area_is NAME IMAGE: true when the drawing area of IMAGE is the reference
# picture NAME.
area_is() {
  area_rgb "$2" "$out/area.rgb" && cmp -s "$out/area.rgb" "$out/$1.rgb"
}

# The drawing area of image $2 against the reference picture $1: "ok", or how
# many pixels differ and the first few, with both colours.
area_report() {
  area_rgb "$2" "$out/area.rgb"
  python3 - "$out/$1.rgb" "$out/area.rgb" "$AREA_W" <<'PY'
import sys
want, got, width = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), int(sys.argv[3])
if want == got:
    print("ok")
    sys.exit()
if len(want) != len(got):
    print(f"expected {len(want)} bytes of the drawing area, found {len(got)}")
    sys.exit()
bad = [p for p in range(len(want) // 3) if want[3 * p:3 * p + 3] != got[3 * p:3 * p + 3]]
print(f"{len(bad)} pixels differ from the reference picture, e.g.:")
for p in bad[:5]:
    print(f"  pixel ({p % width},{p // width}): expected {' '.join(map(str, want[3 * p:3 * p + 3]))}, "
          f"found {' '.join(map(str, got[3 * p:3 * p + 3]))}")
PY
}

# The text strip above the drawing area, on image $1. With $2 = 1: red text in
# the point box (10..209, 5..24) and purple text in the result box (345..699,
# 5..24), neither colour in the other box; with $2 = 0 both boxes blank. The
# window colour everywhere else above the drawing area, where the conditions
# group (x >= 691 from y 24 on) does not cover it.
strip_report() {
  pixels "$1" "$WIN_X" "$WIN_Y" 700 29 | awk -v text="$2" '
    {
      x = $1; y = $2; c = $3 " " $4 " " $5
      if (x >= 691 && y >= 24) next
      if (text && x >= 10 && x <= 209 && y >= 5 && y <= 24) {
        if (c == "255 0 0") red++
        if (c == "128 0 128") pointpurple++
      } else if (text && x >= 345 && y >= 5 && y <= 24) {
        if (c == "128 0 128") purple++
        if (c == "255 0 0") resultred++
      } else if (c != "192 220 192") { other++; if (other <= 3) ol = ol " (" x "," y ")=" c }
    }
    END {
      if (text) {
        if (red < 20) { print "point box (10..209, 5..24): expected red (255 0 0) text, found " red + 0 " red pixels"; n++ }
        if (pointpurple) { print "point box: expected no purple, found " pointpurple " purple pixels"; n++ }
        if (purple < 20) { print "result box (345..699, 5..24): expected purple (128 0 128) text, found " purple + 0 " purple pixels"; n++ }
        if (resultred) { print "result box: expected no red, found " resultred " red pixels"; n++ }
      }
      where = text ? "outside the two boxes" : "the whole strip"
      if (other) { print where ": expected the window colour 192 220 192, " other " pixels differ, e.g." ol; n++ }
      if (!n) print "ok"
    }'
}

# The conditions group, on image $1. $2 names the selector that must be down
# with a red caption ("none" for none); the other selectors must show maroon
# captions. $3 lists the entry labels that must show red text ("none" for
# none); the others must be empty. The texts are antialiased, so a pixel counts
# as red text when red exceeds green by more than 140 (a maroon caption never
# gets there) and as maroon-or-red text from 60 on.
conditions_report() {
  local name rects=""
  for name in LblX1Zahyo LblY1Zahyo LblX2Zahyo LblY2Zahyo LblKyori \
              SbnX1Zahyo SbnY1Zahyo SbnX2Zahyo SbnY2Zahyo SbnKyori; do
    rects="$rects $name $((UI_X[$name] - COND_X)) $((UI_Y[$name] - COND_Y)) ${UI_W[$name]} ${UI_H[$name]}"
  done
  pixels "$1" $((WIN_X + COND_X)) $((WIN_Y + COND_Y)) "${UI_W[GroupBox2]}" "${UI_H[GroupBox2]}" |
    awk -v down="$2" -v filled="$3" -v rectlist="$rects" '
    function inrect(x, y, r) { return x >= L[r] && x < L[r] + W[r] && y >= T[r] && y < T[r] + H[r] }
    BEGIN {
      # name left top width height, relative to the group
      n = split(rectlist, f, " ")
      for (r = 1; r * 5 <= n; r++) {
        N[r] = f[r * 5 - 4]; L[r] = f[r * 5 - 3] + 0; T[r] = f[r * 5 - 2] + 0
        W[r] = f[r * 5 - 1] + 0; H[r] = f[r * 5] + 0
      }
      # The entry labels overlap the selectors beside and above them: a
      # selector counts without the rows (or columns) a label covers.
      for (s = 1; s * 5 <= n; s++) if (N[s] ~ /^Sbn/) for (l = 1; l * 5 <= n; l++) if (N[l] ~ /^Lbl/) {
        if (L[l] >= L[s] + W[s] || L[l] + W[l] <= L[s] || T[l] >= T[s] + H[s] || T[l] + H[l] <= T[s]) continue
        if (T[l] <= T[s] && T[l] + H[l] >= T[s] + H[s]) W[s] = L[l] - L[s]
        else H[s] = T[l] - T[s]
      }
      rects = r - 1
      filled = " " filled " "
    }
    {
      x = $1; y = $2
      if ($4 - $5 > 40 || $5 - $4 > 40) next   # only tints of pure red count
      for (r = 1; r <= rects; r++) if (inrect(x, y, r)) {
        if ($3 - $4 > 140) red[r]++
        if ($3 - $4 >= 60) tinted[r]++
      }
    }
    END {
      for (r = 1; r <= rects; r++) {
        if (N[r] ~ /^Lbl/) {
          want = index(filled, " " N[r] " ") > 0
          if (want && red[r] < 5) { print N[r] ": expected the typed entry in red, found " red[r] + 0 " red pixels"; bad++ }
          if (!want && tinted[r]) { print N[r] ": expected it empty, found " tinted[r] " red pixels"; bad++ }
        } else if (N[r] == down) {
          if (red[r] < 5) { print N[r] ": expected it down with a red caption, found " red[r] + 0 " red pixels"; bad++ }
        } else {
          if (red[r]) { print N[r] ": expected a maroon caption, found " red[r] " red pixels"; bad++ }
          if (tinted[r] < 5) { print N[r] ": expected a maroon caption, found " tinted[r] + 0 " maroon pixels"; bad++ }
        }
      }
      if (!bad) print "ok"
    }'
}

# --- the pictures the drawing area must show -----------------------------------
# P = (0, 4): at the start's ViewSpan 20 the area spans 20 units, so P sits in
# the middle column, 4 units (4/20 of the height) above the middle row.
P_X=$((AREA_W / 2)); P_Y=$((AREA_H / 2 - 4 * AREA_H / 20))
reference start                                            # the bare grid
reference confirmed "${WORKED_EXAMPLE[@]}"                 # F1 and F2 marked
reference hit "${WORKED_EXAMPLE[@]}" "click:$P_X,$P_Y"     # F1, P and F2, the path

# --- start ------------------------------------------------------------------
# On X, whatever platform the calling environment asks Qt for.
start_app QT_QPA_PLATFORM=xcb "$exe"
find_window
echo "smoke: window $win at $WIN_X,$WIN_Y, client $WIN_W x $WIN_H"
# The controls sit at their design positions only when the layout does not scroll.
if [ "$WIN_W" -lt "${UI_W[ClientArea]}" ] || [ "$WIN_H" -lt "${UI_H[ClientArea]}" ]; then
  fail "client area: expected at least ${UI_W[ClientArea]} x ${UI_H[ClientArea]}, found $WIN_W x $WIN_H"
fi

# The first paint (a window that is mapped but not yet painted is black all
# over): the exercise was initialised before it (the grid at ViewSpan 20,
# F1's X selected), nothing is entered and nothing drawn.
poll_shot 100 area_is start || fail "start: expected the bare grid at ViewSpan 20; $(area_report start "$shot")"
cp "$shot" "$out/start.png"
start="$out/start.png"
check "start: empty text strip" "$(strip_report "$start" 0)" "$start"
check "start: F1's X selected, entries empty" "$(conditions_report "$start" SbnX1Zahyo none)" "$start"

# --- the conditions, key by key ---------------------------------------------
# F1's X is the field selected at start.
type_worked_example

# The confirmation redraws the grid and marks F1 and F2; P is not placed yet.
poll_shot 50 area_is confirmed || true   # the check below says what is wrong
cp "$shot" "$out/confirmed.png"
check "confirmed: grid with F1 and F2 only" "$(area_report confirmed "$out/confirmed.png")" "$out/confirmed.png"

# --- P = (0, 4) -------------------------------------------------------------
click $((PB_X + P_X)) $((PB_Y + P_Y))
# The path is drawn over P's dot, and the point box gets its red text.
p_drawn() {
  area_is hit "$1" &&
    [ "$(pixels "$1" $((WIN_X + 10)) $((WIN_Y + 5)) 200 20 | awk '$3 == 255 && $4 == 0 && $5 == 0 { n++ } END { print n + 0 }')" -gt 0 ]
}
poll_shot 50 p_drawn || true   # the checks below say what is wrong
sleep 0.3
take_shot "$shot"
app_alive

# The worked example: F1, P and F2 marked, P a hit, both texts written, the
# entries shown and every selector released by the confirmation.
check "worked example: dots and path as the reference draws them" "$(area_report hit "$shot")" "$shot"
check "worked example: point text and result text" "$(strip_report "$shot" 1)" "$shot"
check "worked example: entries shown, selectors released" \
  "$(conditions_report "$shot" none "LblX1Zahyo LblY1Zahyo LblX2Zahyo LblY2Zahyo LblKyori")" "$shot"

# --- quit ---------------------------------------------------------------------
quit_with_zero
echo "smoke: ok   終わる ends the program with exit code 0"
finish
echo "smoke: passed; screenshot: $shot"
