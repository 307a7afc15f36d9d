# The end-to-end tests' helpers for the program's window, sourced by a test
# after it sets E2E_NAME; this file sources the common part for the
# arguments and the private X server (private_display.sh).
#
# In its inner part, a test sets exe, out, shot (the screenshot file) and
# app_log (the program's output), starts the program with start_app and
# finds its window with find_window; then it clicks controls by their names
# in the form's .ui file (press), types the worked example
# (type_worked_example), reads pixels off screenshots and ends with
# quit_with_zero. S is the screen's scale factor (QT_SCALE_FACTOR, 1 when
# not set): positions are the form's logical pixels, and a click lands on the
# device pixel that holds the middle of the logical one.

E2E_DIR="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
. "$E2E_DIR/private_display.sh"

# --- the form's controls ----------------------------------------------------
# UI_X, UI_Y, UI_W, UI_H: each control's rectangle in logical pixels of the
# window's client area, read from the form's .ui file.
declare -A UI_X UI_Y UI_W UI_H
# E2E_FORM names the form's design in window/ (the two-foci form's unless the
# test sets it before sourcing this file).
E2E_FORM="${E2E_FORM:-Quorvelsrc.ui}"
e2e_read_form() {
  local table name x y w h
  table="$(python3 "$E2E_DIR/ui_geometry.py" "$E2E_DIR/../../window/$E2E_FORM")" ||
    e2e_die "cannot read the form's controls from window/$E2E_FORM"
  while read -r name x y w h; do
    UI_X[$name]=$x; UI_Y[$name]=$y; UI_W[$name]=$w; UI_H[$name]=$h
  done <<<"$table"
}
e2e_read_form
PB_X=${UI_X[PaintBox1]}; PB_Y=${UI_Y[PaintBox1]}        # the drawing area
COND_X=${UI_X[GroupBox2]}; COND_Y=${UI_Y[GroupBox2]}    # the conditions group

S="${S:-1}"
app=""
app_log=""
shot=""
failures=0
CHECK_PREFIX=""   # put before each check's name (scaled.sh: the scale)

stop_app() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    kill -TERM "$app" 2>/dev/null || true
    sleep 0.5
    kill -KILL "$app" 2>/dev/null || true
  fi
}

fail() {
  echo "$E2E_NAME: FAIL: $*" >&2
  [ -z "$shot" ] || echo "$E2E_NAME: screenshot: $shot" >&2
  if [ -n "$app_log" ] && [ -s "$app_log" ]; then
    echo "$E2E_NAME: program output ($app_log):" >&2
    sed 's/^/  | /' "$app_log" | tail -n 20 >&2
  fi
  exit 1
}

# check NAME REPORT [SHOT]: a REPORT of "ok" passes; otherwise its lines say
# what is wrong, and the failure is counted (see finish).
check() {
  if [ "$2" = "ok" ]; then
    echo "$E2E_NAME: ok   $CHECK_PREFIX$1"
  else
    echo "$E2E_NAME: FAIL $CHECK_PREFIX$1 (screenshot ${3:-$shot})" >&2
    sed 's/^/  /' <<<"$2" >&2
    failures=$((failures + 1))
  fi
}
finish() {
  [ "$failures" -eq 0 ] || fail "$failures check(s) failed"
}

app_alive() {
  kill -0 "$app" 2>/dev/null || fail "tanrelo is no longer running"
}

# Starts the program in the background (app), its output into app_log; any
# variables go before the command as with env: start_app [VAR=VALUE...] CMD...
# Where the caller has no runtime folder (XDG_RUNTIME_DIR: a login session
# makes it; xvfb-run as root does not), the program gets a private one in
# out, so that Qt has no warning to print about it.
start_app() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$out/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  fi
  env "$@" >"$app_log" 2>&1 &
  app=$!
}

# find_window [SECONDS]: waits for the visible window titled Tanrelo (20 s
# unless told) and sets win, WIN_X, WIN_Y (its client area's device position
# on the screen), WIN_W and WIN_H.
find_window() {
  local info
  win=$(timeout "${1:-20}" xdotool search --sync --onlyvisible --name '^Tanrelo$' 2>/dev/null | head -n 1) || true
  [ -n "$win" ] || { app_alive; fail "no visible window titled 'Tanrelo' within ${1:-20} s"; }
  info=$(xwininfo -id "$win")
  WIN_X=$(awk '/Absolute upper-left X:/ { print $NF }' <<<"$info")
  WIN_Y=$(awk '/Absolute upper-left Y:/ { print $NF }' <<<"$info")
  WIN_W=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
  WIN_H=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

# Arithmetic on the scale factor S (awk, for the fractions).
calc() { awk -v s="$S" "BEGIN { $1 }"; }
# The device pixel (absolute, on the screen) that holds the logical client
# position V along an axis whose window edge is at device pixel W.
dev() { awk -v s="$S" -v v="$1" -v w="$2" 'BEGIN { printf "%d", w + int(v * s) }'; }

# Prints the pixels of the device rectangle X Y W H of an image as lines
# "x y r g b", x and y relative to the rectangle's top left corner.
pixels() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 -compress none ppm:- |
    awk '/^#/ { next }
         { for (i = 1; i <= NF; i++) {
             if (n < 4) { head[n++] = $i; continue }
             v[c++] = $i
             if (c == 3) { print p % head[1], int(p / head[1]), v[0], v[1], v[2]; p++; c = 0 }
         } }'
}

# "r g b" of the device pixel holding the middle of the logical client pixel
# X Y, on image $1.
client_rgb() {
  pixels "$1" "$(dev "$2.5" "$WIN_X")" "$(dev "$3.5" "$WIN_Y")" 1 1 | awk '{ print $3, $4, $5 }'
}

take_shot() {
  import -window root "$1" 2>>"$out/import.log" || fail "import could not take a screenshot"
}

# Polls with fresh screenshots until the command "$2 shotfile" succeeds, for
# at most $1 tenths of a second; the last screenshot stays in $shot.
poll_shot() {
  local tenths="$1"; shift
  local i
  for ((i = 0; i < tenths; i += 2)); do
    app_alive
    take_shot "$shot"
    if "$@" "$shot"; then return 0; fi
    sleep 0.2
  done
  return 1
}

# click X Y [BUTTON]: clicks the device pixel that holds the middle of the
# logical client pixel X Y, with the left button unless told.
click() {
  local x y
  x=$(dev "$1.5" "$WIN_X"); y=$(dev "$2.5" "$WIN_Y")
  timeout 5 xdotool mousemove --sync "$x" "$y" || fail "xdotool could not move the pointer to $x,$y"
  xdotool click "${3:-1}"
  sleep 0.15
}

# Clicks the middle of the control NAME (its name in the form's .ui file).
press() {
  [ -n "${UI_X[$1]:-}" ] || fail "no control named $1 in the form"
  click $((UI_X[$1] + UI_W[$1] / 2)) $((UI_Y[$1] + UI_H[$1] / 2))
}

# The worked example on the keypad, with F1's X selected (as at start):
# F1 (-3, 0), F2 (3, 0), the sum of the distances 10, confirmed. The controls
# by their names in the form, which are also the reference tool's actions.
WORKED_EXAMPLE=(
  BtnMinus Btn03                # F1's X: －３
  SbnY1Zahyo Btn00              # F1's Y: ０
  SbnX2Zahyo Btn03              # F2's X: ３
  SbnY2Zahyo Btn00              # F2's Y: ０
  SbnKyori                      # the distances
  BtnKyoriWa Btn01 Btn00        # 和＝１０
  BtnKettei                     # 決定
)
type_worked_example() {
  local name
  for name in "${WORKED_EXAMPLE[@]}"; do press "$name"; done
}

# quit_with_zero [SECONDS]: clicks "終わる" and expects the program to end
# with exit code 0 within SECONDS (5 unless told).
quit_with_zero() {
  press BtnSyuryo
  local _ status=0 seconds="${1:-5}"
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then
    fail "after 終わる: expected the program to exit within $seconds s, it is still running"
  fi
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "after 終わる: expected exit code 0, found $status"
}

# --- a private session bus, for the tests that read the program over the
# assistive-technology bus (AT-SPI) ---------------------------------------
# Debian's Python, which has the pyatspi bindings, whatever python3 is first
# on the PATH.
E2E_PYTHON=/usr/bin/python3
E2E_ATSPI_TOOLS="xvfb-run xauth xdotool xwininfo import dbus-run-session setsid timeout $E2E_PYTHON"

# e2e_atspi_session SCRIPT ARGUMENT...: in a test's inner part, runs the
# Python SCRIPT with the ARGUMENTs on a private D-Bus session of its own, on
# which the accessibility bus and its registry start on demand; no session
# settings of the caller's leak in. The buses' chatter is left out of the
# output.
e2e_atspi_session() {
  "$E2E_PYTHON" -c 'import pyatspi' 2>/dev/null || e2e_die "missing python3-pyatspi (run scripts/setup.sh)"
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
  export XDG_RUNTIME_DIR="$out/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  dbus-run-session -- "$E2E_PYTHON" "$@" \
    2> >(grep -v -e 'Failed to set fd limit' -e 'Activating service' -e 'Successfully activated' \
                 -e 'SpiRegistry daemon is running' >&2)
}
