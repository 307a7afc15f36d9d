#!/usr/bin/env bash
# End-to-end smoke test of the real program on a virtual X display.
#
#   smoke.sh TANRELO [OUTDIR]
#
# Starts TANRELO under Xvfb and checks its first picture (the bare grid at
# ViewSpan 20, F1's X selected). Types the worked exercise on the keypad with
# the mouse (F1 (-3, 0), F2 (3, 0), sum 10, confirm), checks that F1 and F2 are
# marked, clicks the drawing area at its pixel (330, 198), which is P = (0, 4),
# a hit, and checks the screenshot: the three maroon dots, the fuchsia path
# F1-P-F2 and nothing stray, the grid pixel by pixel everywhere else, the red
# point text and the purple result text inside their boxes of the text strip,
# the entry labels filled in and no selector left red. Then it quits with
# "終わる" and expects exit code 0 within 5 seconds.
#
# The screenshots and the program's output stay in OUTDIR (a fresh temporary
# directory when it is not given); every failure names the screenshot.
#
# Needs xvfb-run, xauth, xdotool, xwininfo (x11-utils), ImageMagick and
# python3 (scripts/setup.sh installs them). Runs as any user, with or without a display.
set -euo pipefail

E2E_NAME=smoke
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# The outer part starts a private X server and runs the inner part on it.
e2e_outer_part 1280x1024x24 110 "xvfb-run xauth xdotool xwininfo import convert setsid timeout awk python3" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"
shot="$out/shot.png"
app_log="$out/tanrelo.log"
trap stop_app EXIT

# Colours as the screenshot gives them: "r g b".
MAROON="128 0 0"; BLACK="0 0 0"

# --- what the screen must show -------------------------------------------------
# Each report function prints "ok", or one line per fault saying what was
# expected and what was found.

# The drawing area at ViewSpan 20, on image $1. $2 lists the dots that must be
# there as "x,y x,y ..." in drawing-area pixels: maroon, at most one pixel
# from their centre. When $3 is 1 the fuchsia path of a hit runs through them
# in that order, drawn over them, so that it owns their centres and goes no
# further up or down than they do. Every other pixel must be exactly the grid:
# lines 33 pixels apart, the axes black in column 330 and row 330, and, since
# a line of a later pass wins its crossings, the axes silver where they cross
# the lines right of and below the origin.
drawing_report() {
  pixels "$1" $((WIN_X + PB_X)) $((WIN_Y + PB_Y)) 660 660 | awk -v dots="$2" -v path="$3" '
    function absv(v) { return v < 0 ? -v : v }
    function cheb(px, py, qx, qy) { return absv(px - qx) > absv(py - qy) ? absv(px - qx) : absv(py - qy) }
    function segdist(px, py, ax, ay, bx, by,   ex, ey, t) {
      ex = bx - ax; ey = by - ay
      t = ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)
      if (t < 0) t = 0
      if (t > 1) t = 1
      return sqrt((px - ax - t * ex) ^ 2 + (py - ay - t * ey) ^ 2)
    }
    function grid(x, y,   last, ih) {
      last = -99
      if (x % 33 == 0 && x <= 627) last = (x - 330) / 33
      if (y % 33 == 0 && y <= 627) { ih = (y - 330) / 33; if (ih > last) last = ih }
      if (last == 0) return "0 0 0"
      if (last != -99) return "192 192 192"
      if (x == 0 || y == 0 || x == 659 || y == 659) return "192 192 192"
      return "255 255 255"
    }
    BEGIN {
      nd = split(dots, d, " ")
      for (k = 1; k <= nd; k++) { split(d[k], xy, ","); dx[k] = xy[1] + 0; dy[k] = xy[2] + 0 }
      nseg = path ? nd - 1 : 0
      centre = path ? "255 0 255" : "128 0 0"
      for (k = 1; k <= nd; k++) {
        if (k == 1 || dy[k] < top) top = dy[k]
        if (k == 1 || dy[k] > bottom) bottom = dy[k]
      }
    }
    {
      x = $1; y = $2; c = $3 " " $4 " " $5
      neardot = 0
      for (k = 1; k <= nd; k++) {
        dd = cheb(x, y, dx[k], dy[k])
        if (dd <= 2) neardot = 1
        if (dd <= 1 && c == "128 0 0") dotpx[k]++
        if (dd == 2 && c == "128 0 0") offcentre[k]++
        if (dd == 0) at[k] = c
      }
      nearpath = 0
      for (k = 1; k <= nseg; k++) {
        if (segdist(x, y, dx[k], dy[k], dx[k + 1], dy[k + 1]) <= 1.5) {
          nearpath = 1
          if (c == "255 0 255") onseg[k, y] = 1
        }
      }
      if (c == "255 255 0") yellow++
      if (c == "128 0 0" && !neardot) { strm++; if (strm <= 3) sm = sm " (" x "," y ")" }
      if (c == "255 0 255" && (!nearpath || y < top || y > bottom)) { strf++; if (strf <= 3) sf = sf " (" x "," y ")" }
      if (!neardot && !nearpath && c != grid(x, y)) {
        bad++
        if (bad <= 5) bl = bl "\n  pixel (" x "," y "): expected " grid(x, y) ", found " c
      }
    }
    END {
      for (k = 1; k <= nd; k++) {
        if (dotpx[k] < 3) { print "dot at (" dx[k] "," dy[k] "): expected at least 3 maroon (128 0 0) pixels in its 3x3 block, found " dotpx[k] + 0; n++ }
        if (offcentre[k]) { print "dot at (" dx[k] "," dy[k] "): expected it centred there, found " offcentre[k] " maroon pixels two pixels away"; n++ }
        if (at[k] != centre) { print "dot at (" dx[k] "," dy[k] "): expected " centre " at its centre, found " at[k]; n++ }
      }
      for (k = 1; k <= nseg; k++) {
        gap = ""
        y0 = dy[k] < dy[k + 1] ? dy[k] : dy[k + 1]; y1 = dy[k] + dy[k + 1] - y0
        for (y = y0; y <= y1; y++) if (!((k, y) in onseg)) gap = gap " " y
        if (gap != "") { print "path (" dx[k] "," dy[k] ")-(" dx[k + 1] "," dy[k + 1] "): expected a fuchsia (255 0 255) pixel on it in every row, missing in rows" substr(gap, 1, 60); n++ }
      }
      if (yellow) { print "expected no yellow (255 255 0) pixel, found " yellow; n++ }
      if (strm) { print "expected maroon only at the dots {" dots "}, found " strm " pixels more, e.g." sm; n++ }
      if (strf) { print "expected fuchsia only on the path, found " strf " pixels more, e.g." sf; n++ }
      if (bad) { print "expected the white/silver grid with black axes elsewhere, " bad " pixels differ:" bl; n++ }
      if (!n) print "ok"
    }'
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

# --- start ------------------------------------------------------------------
# On X, whatever platform the calling environment asks Qt for.
start_app QT_QPA_PLATFORM=xcb "$exe"
find_window
echo "smoke: window $win at $WIN_X,$WIN_Y, client $WIN_W x $WIN_H"
# The controls sit at their design positions only when the layout does not scroll.
if [ "$WIN_W" -lt "${UI_W[ClientArea]}" ] || [ "$WIN_H" -lt "${UI_H[ClientArea]}" ]; then
  fail "client area: expected at least ${UI_W[ClientArea]} x ${UI_H[ClientArea]}, found $WIN_W x $WIN_H"
fi

# The first paint: the y axis shows black in the drawing area, beside white
# paper (a window that is mapped but not yet painted is black all over).
axis_drawn() {
  [ "$(client_rgb "$1" $((PB_X + 330)) $((PB_Y + 100)))" = "$BLACK" ] &&
    [ "$(client_rgb "$1" $((PB_X + 340)) $((PB_Y + 100)))" = "255 255 255" ]
}
poll_shot 100 axis_drawn || fail "drawing area at pixel (330,100): expected the black y axis ($BLACK), found $(client_rgb "$shot" $((PB_X + 330)) $((PB_Y + 100)))"
cp "$shot" "$out/start.png"

# Right after start: the exercise was initialised before the first paint (the
# grid at ViewSpan 20, F1's X selected), nothing is entered and nothing drawn.
start="$out/start.png"
check "start: bare grid at ViewSpan 20" "$(drawing_report "$start" "" 0)" "$start"
check "start: empty text strip" "$(strip_report "$start" 0)" "$start"
check "start: F1's X selected, entries empty" "$(conditions_report "$start" SbnX1Zahyo none)" "$start"

# --- the conditions, key by key ---------------------------------------------
# F1's X is the field selected at start.
type_worked_example

# The confirmation marks F1 at pixel (231,330) and F2 at (429,330).
fixed_points_drawn() {
  [ "$(client_rgb "$1" $((PB_X + 231)) $((PB_Y + 330)))" = "$MAROON" ] &&
    [ "$(client_rgb "$1" $((PB_X + 429)) $((PB_Y + 330)))" = "$MAROON" ]
}
poll_shot 50 fixed_points_drawn || true   # the check below says what is wrong
cp "$shot" "$out/confirmed.png"
# The confirmation redraws the grid and marks F1 and F2; P is not placed yet.
check "confirmed: grid with F1 and F2 only" \
  "$(drawing_report "$out/confirmed.png" "231,330 429,330" 0)" "$out/confirmed.png"

# --- P = (0, 4) -------------------------------------------------------------
click $((PB_X + 330)) $((PB_Y + 198))
# The path is drawn over P's dot, and the point box gets its red text.
p_drawn() {
  [ "$(client_rgb "$1" $((PB_X + 330)) $((PB_Y + 198)))" != "$BLACK" ] &&
    [ "$(pixels "$1" $((WIN_X + 10)) $((WIN_Y + 5)) 200 20 | awk '$3 == 255 && $4 == 0 && $5 == 0 { n++ } END { print n + 0 }')" -gt 0 ]
}
poll_shot 50 p_drawn || true   # the checks below say what is wrong
sleep 0.3
take_shot "$shot"
app_alive

# The worked example: F1, P and F2 marked, P a hit, both texts written, the
# entries shown and every selector released by the confirmation.
check "worked example: dots, fuchsia path, grid" \
  "$(drawing_report "$shot" "231,330 330,198 429,330" 1)" "$shot"
check "worked example: point text and result text" "$(strip_report "$shot" 1)" "$shot"
check "worked example: entries shown, selectors released" \
  "$(conditions_report "$shot" none "LblX1Zahyo LblY1Zahyo LblX2Zahyo LblY2Zahyo LblKyori")" "$shot"

# --- quit ---------------------------------------------------------------------
quit_with_zero
echo "smoke: ok   終わる ends the program with exit code 0"
finish
echo "smoke: passed; screenshot: $shot"
