#!/usr/bin/env bash
# Start-up test on Wayland with no X server: weston's headless back end and
# Qt's Wayland platform.
#
#   wayland.sh TANRELO [OUTDIR]
#
# The window maps under the application id org.tanrelo.Tanrelo (the desktop
# entry's name, read from the client's protocol log), and a screenshot shows
# the drawing area's grid: white paper ruled in silver.
#
# Needs weston (its screenshots need --debug) and ImageMagick, and Qt's
# Wayland platform (qt6-wayland); scripts/setup.sh installs them.
set -euo pipefail

E2E_NAME=wayland
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/private_display.sh"
e2e_arguments "$@"
e2e_need weston weston-screenshooter convert timeout

# A private runtime folder for the compositor's socket, removed at the end.
runtime="$(mktemp -d "${TMPDIR:-/tmp}/tanrelo-wayland-run.XXXXXX")"
chmod 700 "$runtime"
compositor="" app=""
cleanup() {
  for p in $app $compositor; do kill -TERM "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

fail() {
  echo "wayland: FAIL: $*" >&2
  for log in weston tanrelo; do
    [ -s "$out/$log.log" ] || continue
    echo "wayland: $log output:" >&2
    grep -v '^\[ *[0-9.]*\] *[-<]' "$out/$log.log" | tail -n 15 | sed 's/^/  | /' >&2 || true
  done
  echo "wayland: screenshots in $out" >&2
  exit 1
}

# Nothing of X reaches either program.
unset DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR="$runtime"
socket=tanrelo-test
weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
  --width=1280 --height=1024 --socket="$socket" >"$out/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || fail "weston did not start"
  sleep 0.1
done
[ -S "$runtime/$socket" ] || fail "weston's socket did not appear"
export WAYLAND_DISPLAY="$socket"

# As on a Wayland desktop session: Qt picks its platform from the session
# type. WAYLAND_DEBUG logs the requests the client makes, the app id among
# them.
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=client "$exe" >"$out/tanrelo.log" 2>&1 &
app=$!

# The grid, once drawn, is the only large white area on the screen.
grid_drawn() {
  local shot="$out/screen.png" histogram white silver
  rm -f "$out"/wayland-screenshot-*.png
  (cd "$out" && timeout 5 weston-screenshooter >/dev/null 2>&1) || return 1
  mv "$out"/wayland-screenshot-*.png "$shot" 2>/dev/null || return 1
  histogram="$(convert "$shot" -format %c histogram:info:-)"
  white="$(awk '/#FFFFFF/ { print $1 + 0 }' <<<"$histogram")"
  silver="$(awk '/#C0C0C0/ { print $1 + 0 }' <<<"$histogram")"
  # 660 x 660 pixels of paper: white, with silver lines every 33 pixels.
  [ "${white:-0}" -ge 380000 ] && [ "${silver:-0}" -ge 20000 ]
}
deadline=$((SECONDS + 30))
until grid_drawn; do
  kill -0 "$app" 2>/dev/null || fail "tanrelo ended early"
  [ "$SECONDS" -lt "$deadline" ] || fail "no grid on the screen within 30 s (screen.png)"
  sleep 0.2
done

grep -q 'set_app_id("org.tanrelo.Tanrelo")' "$out/tanrelo.log" ||
  fail "the window's app id is not org.tanrelo.Tanrelo"

kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
# Ended by a signal (143) is expected here; a crash is not.
case "$status" in 0 | 143) ;; *) fail "the program ended with status $status" ;; esac
echo "wayland: ok"
