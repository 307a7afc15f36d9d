#!/usr/bin/env bash
# The real program in environments where it cannot start, or can only just:
# each case says what it sets up, the exit status it expects, a piece of the
# line the program must print on standard error, and the seconds it may take.
# A case that must fail must end with exactly one "tanrelo:" line, without
# Qt's "Reinstalling the application" advice and without a core file (every
# case runs with ulimit -c unlimited in a fresh working folder, where the
# kernel's "core" pattern would put one). A case that must start waits for
# the window, takes a screenshot and ends the program from outside.
#
#   bad_env.sh TANRELO [OUTDIR]
#
# Cases: no DISPLAY; a DISPLAY with no server; a refused X authorisation; an
# unknown platform; an 8-bit screen; a frozen X server (the start-up
# watchdog); too few threads (ulimit -u for the unprivileged user nobody,
# through setpriv, since the limit does not bind root); too little address
# space (ulimit -v, which binds root too; left out in a sanitizer build, which
# needs terabytes of it); a session bus that takes connections but never
# answers (a dbus-daemon stopped with SIGSTOP); no Japanese fonts (an empty
# fontconfig file); a closed standard error pipe; the window destroyed by
# another client (xdotool windowclose).
#
# Needs xvfb-run, Xvfb, xauth, xdotool, dbus-daemon, setpriv and ImageMagick's
# import (scripts/setup.sh installs them). Runs as root (the thread case needs
# setpriv) with or without a display.
set -euo pipefail

E2E_NAME=bad_env
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/private_display.sh"
die() { e2e_die "$@"; }

# The outer part starts a private X server and runs the inner part on it.
e2e_outer_part 1280x1024x24 170 "xvfb-run Xvfb xauth xdotool xwininfo dbus-daemon setpriv import setsid timeout" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"

pids=()        # helpers to end at the end: other servers, the session bus
stopped=()     # of those, the ones stopped with SIGSTOP
busdir=""      # the stopped session bus's folder
cleanup() {
  local p
  for p in "${stopped[@]}"; do kill -CONT "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  [ -z "$busdir" ] || rm -rf "$busdir"
}
trap cleanup EXIT

# Starts Xvfb with the screen $1 and sets xvfb_display to its display (":N").
start_xvfb() {
  local file="$out/displayfd" number=""
  : >"$file"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$file" </dev/null >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do
    number="$(head -n 1 "$file")"
    [ -n "$number" ] && break
    sleep 0.1
  done
  [ -n "$number" ] || die "Xvfb with screen $1 did not start"
  xvfb_display=":$number"
}

# A display number with no server behind it.
dead=300
while [ -e "/tmp/.X$dead-lock" ] || [ -e "/tmp/.X11-unix/X$dead" ]; do dead=$((dead + 1)); done

start_xvfb 1280x1024x8; eight="$xvfb_display"
start_xvfb 640x480x24; frozen="$xvfb_display"
kill -STOP "${pids[-1]}"; stopped+=("${pids[-1]}")

# A session bus whose daemon is stopped: it still takes connections (the
# kernel queues them) and never answers.
busdir="$(mktemp -d)"
dbus-daemon --session --nofork --address="unix:path=$busdir/bus" </dev/null >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 50); do [ -S "$busdir/bus" ] && break; sleep 0.1; done
[ -S "$busdir/bus" ] || die "dbus-daemon did not start"
kill -STOP "${pids[-1]}"; stopped+=("${pids[-1]}")
frozen_bus="unix:path=$busdir/bus"

# An empty font configuration: no font at all.
nofonts="$out/no-fonts.conf"
printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig></fontconfig>\n' >"$nofonts"

# The X authorisation, readable by nobody for the thread case.
xauth_copy="$out/xauthority"
cp "${XAUTHORITY:?xvfb-run sets XAUTHORITY}" "$xauth_copy"
chmod 644 "$xauth_copy"

# The whole list is read before it is searched: grep -q would stop at the
# first match, and ldd, cut off mid-write, would fail the pipeline.
sanitized=0
libraries="$(ldd "$exe" 2>/dev/null || true)"
if [[ "$libraries" == *libasan* ]]; then sanitized=1; fi

failures=0
report() { echo "bad_env: $*"; }
bad() { echo "bad_env: FAIL: $*" >&2; failures=$((failures + 1)); }

# run_case NAME STATUS TEXT SECONDS HOW [COMMAND...]
#   HOW is "fails" (the program must end by itself), "windowclose" or "quit"
#   (the window must appear; then closing it, or 終わる, ends it), or "either"
#   (where the limits leave the outcome to chance: the program fails as
#   "fails" says, or its window appears and 終わる ends it with status 0).
#   COMMAND runs in a fresh working folder; "$exe" stands for the program.
run_case() {
  local name="$1" want_status="$2" want_text="$3" seconds="$4" how="$5"
  shift 5
  local dir log status=0 start end elapsed wid="" lines
  dir="$(mktemp -d)"
  chmod 777 "$dir"
  log="$out/$name.log"
  start=$(date +%s%N)
  (cd "$dir" && ulimit -c unlimited && exec timeout -s KILL $((seconds + 40)) "$@") 2>"$log" &
  local pid=$!
  if [ "$how" = "either" ]; then
    how=fails
    local deadline=$((SECONDS + 30))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
      if [ -n "$(xdotool search --onlyvisible --name '^Tanrelo$' 2>/dev/null | head -1)" ]; then
        # The window may still fail to get its first picture and the program
        # end with its line: that is the failing outcome, seen a moment later.
        sleep 1
        if kill -0 "$pid" 2>/dev/null; then how=quit want_status=0 want_text=""; fi
        break
      fi
      sleep 0.2
    done
  fi
  if [ "$how" != "fails" ]; then
    # A loaded machine (the sanitizer build, tests run side by side) may
    # take a while to show the window; the time to end is what is measured.
    wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tanrelo$' 2>/dev/null | head -1)" || true
    if [ -z "$wid" ]; then
      bad "$name: expected the window within 30 s, none appeared"
      # The program under timeout, then timeout itself.
      pkill -KILL -P "$pid" 2>/dev/null || true
      kill -KILL "$pid" 2>/dev/null || true
    else
      sleep 0.5
      import -window "$wid" "$out/$name.png" 2>/dev/null || true
      case "$how" in
        windowclose) xdotool windowclose "$wid" ;;
        quit) xdotool mousemove --window "$wid" 974 665 click 1 ;;   # 終わる
      esac
      start=$(date +%s%N)   # from here on, the time to end
    fi
  fi
  wait "$pid" || status=$?
  end=$(date +%s%N)
  elapsed=$(((end - start) / 1000000))
  local ok=1
  if [ "$status" -ne "$want_status" ]; then
    bad "$name: expected exit status $want_status, found $status"; ok=0
  fi
  if [ -n "$want_text" ] && ! grep -qF -- "$want_text" "$log"; then
    bad "$name: expected on stderr: $want_text"; ok=0
  fi
  if [ "$how" = "fails" ]; then
    lines=$(grep -c '^tanrelo: ' "$log" || true)
    if [ "$lines" -ne 1 ]; then bad "$name: expected one line 'tanrelo: ...', found $lines"; ok=0; fi
    if grep -q 'Reinstalling\|Aborted\|core dumped' "$log"; then bad "$name: Qt's advice or an abort on stderr"; ok=0; fi
  fi
  if [ -n "$(find "$dir" -name 'core*' -print -quit)" ]; then
    bad "$name: left a core file"; ok=0
  fi
  if [ "$elapsed" -gt $((seconds * 1000)) ]; then
    bad "$name: expected it to end within $seconds s, it took $elapsed ms"; ok=0
  fi
  rm -rf "$dir"
  if [ "$ok" -eq 0 ]; then
    sed 's/^/  | /' "$log" | head -n 8 >&2
  else
    report "ok   $name: exit $status in $elapsed ms${want_text:+: $(grep -F -- "$want_text" "$log" | head -1 | cut -c1-110)}"
  fi
}

# The unprivileged user nobody, whose limits bind; it reads a copy of the X
# authorisation.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent XAUTHORITY="$xauth_copy")

run_case no-display       1 "no display to open: DISPLAY is not set" 5 fails \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe"
run_case dead-display     1 "cannot open the X display \":$dead\"" 5 fails \
  env DISPLAY=":$dead" "$exe"
run_case refused-display  1 "cannot open the X display" 5 fails \
  env XAUTHORITY=/dev/null "$exe"
run_case unknown-platform 1 "there is no Qt platform plugin named \"nosuch\" (QT_QPA_PLATFORM)" 5 fails \
  env QT_QPA_PLATFORM=nosuch "$exe"
run_case 8-bit-screen     1 "the screen shows 8-bit colour" 5 fails \
  env DISPLAY="$eight" "$exe"
run_case frozen-display   1 "the display did not answer within 15 seconds" 20 fails \
  env DISPLAY="$frozen" "$exe"

if [ -n "$(pgrep -u nobody || true)" ]; then
  report "skip threads: the user nobody has processes here, which count against its limit"
else
  # 1: not even the font thread (which then reads on the main thread); 3: the
  # display's and the session bus's threads start, the drawing's do not.
  run_case threads-1 1 "cannot start a thread" 10 fails "${nobody[@]}" bash -c 'ulimit -u 1 && exec "$0"' "$exe"
  run_case threads-3 1 "cannot start a thread" 10 fails "${nobody[@]}" bash -c 'ulimit -u 3 && exec "$0"' "$exe"
fi
if [ "$sanitized" -eq 0 ]; then
  # Whether 250 MB of address space is enough depends on how many threads
  # (each with its own stack and malloc arena) have started by the time memory
  # runs out: the start either fails with its line or gives a working window.
  run_case memory-250MB 1 "ulimit -v" 10 either bash -c 'ulimit -v 250000 && exec "$0"' "$exe"
else
  report "skip memory-250MB: a sanitizer build needs more address space than any limit leaves"
fi

run_case frozen-bus 0 "the session bus (DBUS_SESSION_BUS_ADDRESS) did not answer" 10 windowclose \
  env DBUS_SESSION_BUS_ADDRESS="$frozen_bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe"
run_case no-fonts 0 "install Debian's fonts-ipafont-gothic and fonts-ipafont-mincho" 10 quit \
  env FONTCONFIG_FILE="$nofonts" "$exe"
# Standard error is a pipe whose reader is gone before the first line (the
# fonts line) is written; the program must not die of it.
run_case closed-stderr 0 "" 10 windowclose \
  bash -c '(sleep 0.5; exec "$@") 2>&1 | true; exit "${PIPESTATUS[0]}"' _ env FONTCONFIG_FILE="$nofonts" "$exe"
run_case window-destroyed 0 "" 5 windowclose "$exe"

[ "$failures" -eq 0 ] || die "$failures case(s) failed; logs and screenshots in $out"
echo "bad_env: passed; logs and screenshots in $out"
