#!/usr/bin/env bash
# Installs, through apt-get, the Debian 12 packages that Tanrelo needs.
#
#   setup.sh run    what building and running the program needs
#   setup.sh web    what building and serving the web page needs (no Qt, no
#                   test tools)
#   setup.sh        all of that, and what the tests, the benchmarks and the
#                   Debian package need as well
#
# Safe to run again: it installs only what is missing.
set -euo pipefail

# Building and running the program.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libfontconfig-dev
  qt6-wayland qt6-translations-l10n
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core fonts-dejavu-extra
)

# Building and serving the web page: the compiler and CMake build the page's
# module with Emscripten; Python, fontTools and brotli cut the font subsets
# from the IPA fonts; rsvg draws the icons; the class server is built on
# cpp-httplib (found through pkg-config), keeps the lessons in SQLite, reads
# the learners' requests with nlohmann's JSON, writes the teacher's picture
# with libpng and draws the join address as a QR code with libqrencode.
# fontTools depends on SciPy or munkres, and on ufoLib2 or defcon: naming the
# small ones keeps SciPy, Pythran and Boost's headers (138 MB) off the
# machine.
WEB_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  emscripten python3 fonttools python3-munkres python3-defcon python3-brotli librsvg2-bin
  fonts-ipafont-gothic fonts-ipafont-mincho
  libcpp-httplib-dev libsqlite3-dev nlohmann-json3-dev libpng-dev libqrencode-dev
)

# Everything else: the tests (GoogleTest, a virtual X display and the tools
# that drive and photograph it, window managers, an assistive-technology
# bus, the three browsers the page is tested in (Chromium, Firefox ESR, and
# WebKitGTK through its driver) and a web server for it, with openssl for
# the test's own certificate), systemd's analyser for the service's unit,
# the sqlite3 shell for the backup the board's page describes,
# clang's libFuzzer
# for the class server's fuzz test, the benchmarks and the Debian package's
# checks.
PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libxcb1-dev libxcb-damage0-dev xvfb xauth xdotool x11-utils imagemagick strace time
  openbox wmctrl weston
  lintian desktop-file-utils appstream dpkg-dev file
  python3-pil chromium firefox-esr webkit2gtk-driver nginx-light openssl systemd sqlite3
  at-spi2-core python3-pyatspi dbus
)

case "${1:-all}" in
  run) wanted=("${RUN_PACKAGES[@]}") ;;
  web) wanted=("${WEB_PACKAGES[@]}") ;;
  all) wanted=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${PACKAGES[@]}") ;;
  *) echo "usage: setup.sh [run|web]" >&2; exit 2 ;;
esac

missing=()
declare -A seen=()
for p in "${wanted[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm runs the browser tests' lock file. Debian's npm goes with Debian's
# nodejs; where node comes with its own npm, that one serves.
if [ "${1:-all}" = all ] && ! command -v npm > /dev/null; then
  missing+=(npm)
fi

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package is already installed"
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    cat >&2 <<MSG
setup: some Debian packages are missing, and this user can install none:
it is not root and this machine has no sudo. Have them installed as root,
once, with

  apt-get install --no-install-recommends ${missing[*]}

then run this command again as yourself.
MSG
    exit 1
  fi
  SUDO=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
