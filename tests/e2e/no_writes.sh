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
#   no_writes.sh /path/to/tanrelo
set -euo pipefail
EXE="$1"

if [ -z "${NO_WRITES_UNDER_XVFB:-}" ]; then
  exec env NO_WRITES_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

WORK="$(mktemp -d)"
PID=""
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# LeakSanitizer cannot work under ptrace; in the sanitizer build the other
# tests check for leaks, this one for what the program touches.
# One trace file per thread (-ff): in a single file strace splits a call that
# another thread interrupts into "<unfinished ...>" and "<... resumed>" lines,
# which would hide its result from the checks below.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
strace -ff -qq -o "$WORK/trace" \
  -e trace=open,openat,openat2,creat,socket,connect,bind,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,truncate,ftruncate,link,linkat,symlink,symlinkat,execve \
  "$EXE" &
PID=$!
WID="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tanrelo$' | head -1)" || fail "no window"
sleep 0.5

click() { xdotool mousemove --window "$WID" "$1" "$2" click 1; sleep 0.15; }
key() { click $((699 + $1 + 24)) $((418 + $2 + 24)); }  # a keypad key by its place in the keypad group
# F1 (-3, 0), F2 (3, 0), sum 10, confirm; then a point on the ellipse.
key 152 120; key 104 168     # － ３
click 947 56; key 8 216      # F1's Y, ０
click 875 112; key 104 168   # F2's X, ３
click 947 112; key 8 216     # F2's Y, ０
click 779 192                # the target
key 8 24; key 8 168; key 8 216   # 和＝ １ ０
key 104 216                  # 決定
click 338 227                # P = (0, 4)
xdotool mousemove --window "$WID" 300 400 click 3; sleep 0.15
click 974 665                # 終わる
set +e
wait "$PID"; rc=$?
set -e
PID=""
[ "$rc" -eq 0 ] || fail "the program exited with $rc"

T="$WORK/all"
cat "$WORK"/trace.* >"$T"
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
execs="$(grep -E '\bexecve\(' "$T" | grep -vE "execve\(\"$EXE\"" | grep -v 'dbus-launch' || true)"
[ -z "$execs" ] || fail "started other programs:"$'\n'"$execs"

echo "no writes: $(grep -cE '\bopen(at|at2)?\(' "$T") opens, all read-only; one display connection; exit code 0"
