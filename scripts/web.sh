#!/usr/bin/env bash
# Builds Tanrelo's web edition on a Debian 12 machine and serves it.
#
#   web.sh               installs what the page needs, builds it and serves it
#                        on this computer: prints its address,
#                        http://127.0.0.1:8080/, with the class's join code,
#                        and where the teacher's view opens,
#                        http://127.0.0.1:8080/teacher.html
#   web.sh --public      the same, served to the local network: prints the
#                        address learners type, the class's code, the QR code
#                        of the join address, and where the teacher's view
#                        opens (on this computer only; no key is printed)
#   web.sh --build-only  installs and builds, and serves nothing
#
# The class's lesson is kept in $XDG_STATE_HOME/tanrelo/lesson.sqlite3
# (~/.local/state/tanrelo/lesson.sqlite3); LESSON overrides the file.
#
# PORT overrides the port (when 8080 is taken, PORT=8081 bash scripts/web.sh
# --public). Only what the page needs is installed (no Qt, no
# test tools), and the page is built in build-web, apart from the test
# build's build folder. What the build leaves there:
#   build-web/www                  the folder to put on a web server as it is
#   build-web/www/tanrelo.html     the whole page in one file, to open from disk
#   build-web/tanrelo-web-*.tar.gz that folder packed, with its SHA256SUMS
#   build-web/tanrelo-server       the class server, which serves build-web/www
set -euo pipefail
cd "$(dirname "$0")/.."

serve=(build-web/tanrelo-server build-web/www "${PORT:-8080}")
if [ -n "${LESSON:-}" ]; then serve+=(--lesson "$LESSON"); fi
case "${1:-}" in
  "") ;;
  --public) serve+=(--public) ;;
  --build-only) serve=() ;;
  *) echo "usage: web.sh [--public | --build-only]" >&2; exit 2 ;;
esac

bash scripts/setup.sh web

cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTANRELO_WINDOW=OFF -DTANRELO_TESTS=OFF -DTANRELO_WASM=ON
cmake --build build-web -j "$(nproc)"

if [ "${#serve[@]}" -eq 0 ]; then
  echo "web: built build-web/www, build-web/www/tanrelo.html and $(ls build-web/tanrelo-web-*.tar.gz)"
  exit 0
fi
exec "${serve[@]}"
