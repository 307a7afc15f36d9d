#!/usr/bin/env bash
# End-to-end test of the window under a real window manager (openbox) on a
# virtual X display.
#
#   window_manager.sh TANRELO [OUTDIR]
#
# The program starts maximised, its window class the desktop entry's name.
# Restored, its frame (title bar and borders
# included) is 1024 x 768 at the screen's top left corner. Minimised and
# restored, it comes back in the same place with the same picture. Maximised
# and restored once more, the frame is right again. Closed through the window
# manager, the program exits 0.
#
# Needs xvfb-run, openbox, wmctrl, xdotool, xprop and xwininfo (x11-utils) and
# ImageMagick (scripts/setup.sh installs them). Screenshots stay in OUTDIR.
set -euo pipefail

E2E_NAME=window_manager
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/private_display.sh"
die() { e2e_die "$@"; }

# The outer part starts a private X server and runs the inner part on it.
e2e_outer_part 1280x1024x24 110 "xvfb-run openbox wmctrl xdotool xprop xwininfo import compare setsid timeout" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"

# The window manager and the program keep their files out of the user's home.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache"
mkdir -p "$HOME"

wm="" app=""
cleanup() {
  for p in $app $wm; do kill -TERM "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
  echo "window_manager: FAIL: $*" >&2
  for log in openbox tanrelo; do
    if [ -s "$out/$log.log" ]; then
      echo "window_manager: $log output:" >&2
      sed 's/^/  | /' "$out/$log.log" | tail -n 20 >&2
    fi
  done
  exit 1
}

openbox >"$out/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start"

"$exe" >"$out/tanrelo.log" 2>&1 &
app=$!

# Polls "$@" for at most $1 tenths of a second.
poll() {
  local tenths="$1"; shift
  local i
  for ((i = 0; i < tenths; i++)); do
    kill -0 "$app" 2>/dev/null || fail "tanrelo is no longer running"
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

win=""
find_window() { win="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1)"; [ -n "$win" ]; }
poll 150 find_window || fail "no window appeared"

# The window class is the desktop entry's name, so that the desktop ties the
# window to the entry (StartupWMClass).
class="$(xprop -id "$win" WM_CLASS)"
[[ "$class" == *'"org.tanrelo.Tanrelo"'* ]] || fail "the window class is not org.tanrelo.Tanrelo: $class"

state() { xprop -id "$win" _NET_WM_STATE 2>/dev/null; }
maximised() { state | grep -q _NET_WM_STATE_MAXIMIZED_VERT && state | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
normal() { ! state | grep -q -e MAXIMIZED -e _NET_WM_STATE_HIDDEN; }
hidden() { state | grep -q _NET_WM_STATE_HIDDEN; }

# The frame as "x y width height": the client area's bounds widened by the
# borders the window manager reports (_NET_FRAME_EXTENTS: left, right, top,
# bottom).
frame() {
  local info extents
  info="$(xwininfo -id "$win")" || return 1
  extents="$(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')"
  [ -n "$extents" ] || return 1
  awk -v e="$extents" '
    BEGIN { split(e, b, " ") }
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x - b[1], y - b[3], w + b[1] + b[2], h + b[3] + b[4] }' <<<"$info"
}
frame_is() { [ "$(frame)" = "$1" ]; }

poll 100 maximised || fail "the window did not start maximised: $(state)"
client_shot() { import -window "$win" "$1" 2>>"$out/import.log"; }

# Restored from maximised: the frame is 1024 x 768 at (0, 0).
expect_restored_frame() {
  wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
  poll 50 normal || fail "the window was not restored ($1): $(state)"
  poll 50 frame_is "0 0 1024 768" || fail "restored frame ($1) is '$(frame)', expected '0 0 1024 768'"
}
expect_restored_frame "first restore"

# Minimised and restored: same place, same picture.
sleep 0.5
client_shot "$out/before-minimise.png"
xdotool windowminimize "$win"
poll 50 hidden || fail "the window was not minimised: $(state)"
wmctrl -i -a "$win"
poll 50 normal || fail "the window did not come back from minimised: $(state)"
poll 50 frame_is "0 0 1024 768" || fail "frame after minimise is '$(frame)'"
same_picture() {
  client_shot "$out/after-minimise.png" &&
    [ "$(compare -metric AE "$out/before-minimise.png" "$out/after-minimise.png" null: 2>&1)" = "0" ]
}
poll 50 same_picture || fail "the picture changed over minimise and restore (before-minimise.png, after-minimise.png)"

# Maximised once more and restored: the frame is right again.
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
poll 50 maximised || fail "the window was not maximised again: $(state)"
expect_restored_frame "second restore"

# Closed through the window manager: the program ends with status 0.
wmctrl -i -c "$win"
status=0
for _ in $(seq 50); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end within 5 s of its window being closed"
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "window_manager: ok"
