#!/usr/bin/env bash
# The web page's browser tests: bash web/tests/run.sh BUILD_WEB_DIR REFERENCE_TOOL [NODE_TEST_ARGS...]
#
# BUILD_WEB_DIR is the built page (build/www), REFERENCE_TOOL the native
# web_reference. puppeteer-core is installed from the lock file beside this
# script into BUILD_WEB_DIR/../web-tests (TANRELO_WEB_TESTS_DIR overrides),
# again only when the lock file changed. Each browser test runs in three
# engines (TANRELO_WEB_ENGINES chooses among them): Debian's Chromium and
# Firefox ESR, headless, through puppeteer-core (CHROMIUM and FIREFOX
# override /usr/bin/chromium and /usr/bin/firefox-esr), and WebKitGTK's
# MiniBrowser through WebKitWebDriver on a private Xvfb display, so no
# display is needed. The page is served by the class server (tanrelo-server) on a free port of
# 127.0.0.1 while node's test runner runs the test files, one after another.
# Pictures that differ from the reference are kept in the web-tests folder's
# artifacts/; the time each engine took is printed at the end. A test may
# take 5 minutes (engineTest sets it), a file with its three engines 25.
# Further arguments go to node --test (--test-name-pattern=zoom, say).
set -euo pipefail

if [ "$#" -lt 2 ]; then
  echo "usage: bash web/tests/run.sh BUILD_WEB_DIR REFERENCE_TOOL [NODE_TEST_ARGS...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
web_dir="$(cd "$1" && pwd)"
reference="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
shift 2

if [ ! -f "$web_dir/index.html" ]; then
  echo "run.sh: $web_dir has no index.html: build the page first (cmake --build build --target web)" >&2
  exit 2
fi
if [ ! -x "$reference" ]; then
  echo "run.sh: $reference is not an executable: build it first (cmake --build build --target web_reference)" >&2
  exit 2
fi
engines="${TANRELO_WEB_ENGINES:-chromium firefox webkit}"
need_browser() {  # ENGINE PATH PACKAGE
  if [[ " $engines " == *" $1 "* ]] && [ ! -x "$2" ] && ! command -v "$2" > /dev/null; then
    echo "run.sh: no $1 at $2: install Debian's $3 (scripts/setup.sh does)" >&2
    exit 2
  fi
}
chromium="${CHROMIUM:-/usr/bin/chromium}"
firefox="${FIREFOX:-/usr/bin/firefox-esr}"
need_browser chromium "$chromium" chromium
need_browser firefox "$firefox" firefox-esr
need_browser webkit "${WEBKIT_WEBDRIVER:-WebKitWebDriver}" webkit2gtk-driver
need_browser webkit Xvfb xvfb
for tool in node npm python3; do
  if ! command -v "$tool" > /dev/null; then
    echo "run.sh: $tool is missing (scripts/setup.sh installs what the tests need)" >&2
    exit 2
  fi
done

# puppeteer-core, exactly as locked, outside the source tree. It downloads no
# browser; the variable below only makes sure of it.
work="${TANRELO_WEB_TESTS_DIR:-$(dirname "$web_dir")/web-tests}"
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/installed-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
  echo "run.sh: installing the test packages from the lock file into $work"
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  rm -f "$work/installed-lock.json"
  (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$work/installed-lock.json"
fi

# The server, on a free port; it prints the port as its first line. Its
# lesson is a file of its own, removed afterwards, never the teacher's.
lessons="$(mktemp -d)"
exec {server_out}< <(exec "$(dirname "$web_dir")/tanrelo-server" "$web_dir" 0 --lesson "$lessons/lesson.sqlite3")
server=$!
stop_server() {
  kill "$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  rm -rf "$lessons"
}
trap stop_server EXIT
trap 'exit 130' INT TERM
if ! read -r -t 30 -u "$server_out" port || ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "run.sh: the server did not start" >&2
  exit 1
fi

mkdir -p "$work/artifacts"
times="$work/engine-times"
: > "$times"
status=0
TANRELO_WEB_ENGINES="$engines" \
TANRELO_WEB_TIMES="$times" \
FIREFOX="$firefox" \
TANRELO_WEB_URL="http://127.0.0.1:$port/" \
TANRELO_WEB_DIR="$web_dir" \
TANRELO_WEB_REFERENCE="$reference" \
TANRELO_WEB_NODE_MODULES="$work/node_modules" \
TANRELO_WEB_ARTIFACTS="$work/artifacts" \
CHROMIUM="$chromium" \
  node --test --test-concurrency=1 --test-timeout=1500000 "$@" "$here"/*.test.mjs \
  | tee "$work/last-run.tap" || status=$?  # node's status (pipefail)
# Each engine's time over all the files: its browsers' starts and its tests.
awk '{ t[$1] += $2 } END { for (e in t) printf "run.sh: %s took %.0f s\n", e, t[e] / 1000 }' "$times" | sort
# A failure's report sits somewhere in thousands of lines: repeat each failed
# test with its error here at the end, where a log's tail shows it.
if [ "$status" -ne 0 ]; then
  echo "run.sh: what failed:"
  awk '/^ *not ok / { keep = 1; indent = match($0, /[^ ]/) }
       keep { print }
       keep && $0 ~ /^ *\.\.\.$/ && match($0, /[^ ]/) == indent + 2 { keep = 0 }' "$work/last-run.tap"
fi
exit "$status"
