# The end-to-end tests' common part, sourced by each of them: the arguments
# every test takes (TANRELO [OUTDIR]), and a run of the test's own part on a
# private virtual X server.
#
# The server (xvfb-run -a), whatever the test starts on it and the program
# get a process group of their own, so that one kill ends all of them,
# whatever happens: at the end of the run, on an interrupt, or when the run's
# time is up. Two servers starting at the same moment can pick the same
# display number, and then one of them never comes up; a run that left no
# mark of having reached its server is tried again, up to three times.
#
# A test sets E2E_NAME before it sources this file.

e2e_die() { echo "$E2E_NAME: $*" >&2; exit 1; }

# Sets exe (the program, as an absolute path) and out (the folder for
# screenshots and logs: OUTDIR, or a fresh temporary one), and clears out the
# files of an earlier run.
e2e_arguments() {
  [ $# -ge 1 ] || e2e_die "usage: $E2E_NAME.sh TANRELO [OUTDIR]"
  exe="$(realpath "$1")"
  [ -x "$exe" ] || e2e_die "not an executable: $1"
  out="${2:-$(mktemp -d "${TMPDIR:-/tmp}/tanrelo-$E2E_NAME.XXXXXX")}"
  mkdir -p "$out"
  out="$(realpath "$out")"
  rm -f "$out"/*.png "$out"/*.log "$out"/*.txt "$out/inner-started"
}

# Stops the run unless every TOOL is on the PATH.
e2e_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || e2e_die "missing tool '$tool' (run scripts/setup.sh)"
  done
}

e2e_group=""
e2e_stop_group() {
  if [ -n "$e2e_group" ] && kill -0 -- "-$e2e_group" 2>/dev/null; then
    # Some tests stop a server or a bus on purpose (SIGSTOP): wake them, so
    # that they can end.
    kill -CONT -- "-$e2e_group" 2>/dev/null || true
    kill -TERM -- "-$e2e_group" 2>/dev/null || true
    local _
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 -- "-$e2e_group" 2>/dev/null || return 0
      sleep 0.2
    done
    kill -KILL -- "-$e2e_group" 2>/dev/null || true
  fi
}

# e2e_on_private_display SCREEN SECONDS MARK COMMAND...
#   Runs COMMAND on a private X server with the screen SCREEN (Xvfb's -screen
#   argument) for at most SECONDS, and exits with its status. COMMAND leaves
#   the file MARK once it has reached the server; without it, a failed run is
#   tried again.
e2e_on_private_display() {
  local screen="$1" seconds="$2" mark="$3"
  shift 3
  trap e2e_stop_group EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local attempt status
  for attempt in 1 2 3; do
    rm -f "$mark" "$out/xvfb.log"
    # -noreset: without it Xvfb resets when its last client (an xdotool call)
    # leaves.
    setsid timeout -k 5 "$seconds" xvfb-run -a -e "$out/xvfb.log" -s "-screen 0 $screen -noreset" "$@" &
    e2e_group=$!
    status=0
    wait "$e2e_group" || status=$?
    e2e_stop_group  # what the run left behind in its group
    e2e_group=""
    [ "$status" -ne 0 ] && [ ! -e "$mark" ] || break
    echo "$E2E_NAME: the X server did not start (attempt $attempt):" >&2
    sed 's/^/  | /' "$out/xvfb.log" >&2 || true
    sleep "$attempt"
  done
  [ "$status" -eq 0 ] || echo "$E2E_NAME: FAILED (status $status); screenshots and logs in $out" >&2
  exit "$status"
}

# e2e_outer_part SCREEN SECONDS "TOOL..." ARGUMENT...
#   A test's outer part, called with the test's own arguments: unless they
#   start with --inner, takes them (e2e_arguments), stops unless every TOOL
#   is there, and runs the test again as its inner part (--inner EXE OUT) on
#   a private X server with the screen SCREEN for at most SECONDS; it then
#   exits with the inner part's status.
e2e_outer_part() {
  local screen="$1" seconds="$2" tools="$3"
  shift 3
  [ "${1:-}" != "--inner" ] || return 0
  e2e_arguments "$@"
  # shellcheck disable=SC2086  # a list of names
  e2e_need $tools
  e2e_on_private_display "$screen" "$seconds" "$out/inner-started" \
    bash "$(realpath "${BASH_SOURCE[-1]}")" --inner "$exe" "$out"
}

# e2e_inner_part --inner EXE OUT: the start of a test's inner part, which
# runs with DISPLAY set to the private server: sets exe and out, stops
# unless the server answers, then leaves the mark $out/inner-started.
e2e_inner_part() {
  exe="$2"
  out="$3"
  e2e_reached_display
}

# For a test's own part, run by e2e_on_private_display: stops unless the
# server answers, then leaves the mark $out/inner-started.
e2e_reached_display() {
  xwininfo -root >/dev/null 2>&1 || e2e_die "cannot reach the X server at DISPLAY=${DISPLAY:-}"
  : >"$out/inner-started"
}
