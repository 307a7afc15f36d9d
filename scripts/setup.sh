#!/usr/bin/env bash
# Installs, through apt-get, every Debian 12 package that Tanrelo needs to build,
# run and test. Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core fonts-dejavu-extra
  libxcb1-dev libxcb-damage0-dev libfontconfig-dev xvfb xauth xdotool x11-utils imagemagick strace time
  lintian desktop-file-utils appstream dpkg-dev file
  emscripten python3 fonttools python3-brotli librsvg2-bin chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm runs the browser tests' lock file. Debian's npm goes with Debian's
# nodejs; where node comes with its own npm, that one serves.
if ! command -v npm > /dev/null; then
  missing+=(npm)
fi

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package is already installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
