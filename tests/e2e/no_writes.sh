#!/usr/bin/env bash
# Runs the real program under Xvfb and strace through a whole exercise and
# shows that it writes nothing: it opens no file for writing, creates, renames
# or removes no file, and opens no network socket; its one connection is the
# one to the X display. What the libraries below it do on their own is named
# and allowed here, nothing else:
#  - Qt's D-Bus client, finding no session bus, forks a child that opens
#    /dev/null and tries to exec dbus-launch (absent on a plain machine);
#  - Qt creates its runtime directory, and leaves it behind, when it is
#    missing: /tmp/runtime-$USER when XDG_RUNTIME_DIR is not set, or the
#    folder XDG_RUNTIME_DIR names when that does not exist (Qt looks there at
#    start for the mark of a sandbox, and makes the folder on the way);
#  - fontconfig writes a cache file (created under a temporary name, locked,
#    renamed) for a font folder whose cache is missing or older than the
#    folder, e.g. a user's font just added to ~/.local/share/fonts: into the
#    first of its cache folders it may write, /var/cache/fontconfig when the
#    program runs as root, else $XDG_CACHE_HOME/fontconfig (~/.cache/fontconfig,
#    created if need be). With the caches up to date, as Debian's font
#    packages leave them, it writes nothing;
#  - glibc's user lookup tries the nscd socket, which does not exist here;
#  - where a D-Bus session bus exists, Qt's accessibility bridge connects to
#    it (that is how a screen reader reaches the program).
#
#   no_writes.sh TANRELO [OUTDIR]
#
# The trace (one file per thread) and the program's output stay in OUTDIR (a
# fresh temporary directory when it is not given).
#
# Needs xvfb-run, xauth, xdotool, xwininfo (x11-utils), strace and python3
# (scripts/setup.sh installs them).
set -euo pipefail

E2E_NAME=no_writes
. "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/helpers.sh"

# The outer part starts a private X server and runs the inner part on it.
e2e_outer_part 1280x1024x24 110 "xvfb-run xauth xdotool xwininfo strace setsid timeout awk python3" "$@"

# The inner part runs with DISPLAY set to the private server.
e2e_inner_part "$@"
app_log="$out/tanrelo.log"
trap stop_app EXIT
rm -f "$out"/trace.*

# LeakSanitizer cannot work under ptrace; in the sanitizer build the other
# tests check for leaks, this one for what the program touches.
# One trace file per thread (-ff): in a single file strace splits a call that
# another thread interrupts into "<unfinished ...>" and "<... resumed>" lines,
# which would hide its result from the checks below.
start_app ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -ff -qq -o "$out/trace" \
  -e trace=open,openat,openat2,creat,socket,connect,bind,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,truncate,ftruncate,link,linkat,symlink,symlinkat,execve \
  "$exe"
find_window 30
sleep 0.5

# A whole exercise: the worked example, then a point on the ellipse,
# P = (0, 4), and a right click in the drawing area.
type_worked_example
click $((PB_X + 330)) $((PB_Y + 198))
click 300 400 3
quit_with_zero 30   # strace slows the way out

T="$out/trace-all.txt"
cat "$out"/trace.* >"$T"
# The folders named above, where a library may write in the environments
# named there.
cache_home="${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}"
allowed="\"((/tmp/runtime-[^\"/]*|${XDG_RUNTIME_DIR:-/tmp/runtime-[^\"/]*}|$cache_home)/?|($cache_home|/var/cache)/fontconfig(/[^\"]*)?)\""
# Opens with a writing flag or O_CREAT, other than of /dev/null.
writes="$(grep -E '\bopen(at|at2)?\(|creat\(' "$T" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(' \
          | grep -v '"/dev/null"' | grep -vE "$allowed" || true)"
[ -z "$writes" ] || fail "opened for writing:"$'\n'"$writes"
changes="$(grep -E '\b(rename|renameat|renameat2|unlink|unlinkat|truncate|ftruncate|link|linkat|symlink|symlinkat)\(' "$T" \
           | grep -vE "$allowed" || true)"
[ -z "$changes" ] || fail "changed files:"$'\n'"$changes"
dirs="$(grep -E '\bmkdir(at)?\(' "$T" | grep -vE "$allowed" || true)"
[ -z "$dirs" ] || fail "created directories:"$'\n'"$dirs"
inet="$(grep -E '\bsocket\(AF_INET6?\b|\bsocket\(AF_PACKET|\bsocket\(AF_NETLINK' "$T" || true)"
[ -z "$inet" ] || fail "opened network sockets:"$'\n'"$inet"
connects="$(grep -E '\bconnect\(' "$T" | grep -E '= 0$' \
            | grep -vE '/tmp/\.X11-unix/X[0-9]+' | grep -vE 'bus|dbus' || true)"
[ -z "$connects" ] || fail "connected elsewhere than to the display:"$'\n'"$connects"
grep -qE 'connect\(.*/tmp/\.X11-unix/X[0-9]+.*= 0$' "$T" || fail "no display connection seen (is strace working?)"
execs="$(grep -E '\bexecve\(' "$T" | grep -vE "execve\(\"$exe\"" | grep -v 'dbus-launch' || true)"
[ -z "$execs" ] || fail "started other programs:"$'\n'"$execs"

echo "no writes: $(grep -cE '\bopen(at|at2)?\(' "$T") opens, all read-only; one display connection; exit code 0"
