#!/usr/bin/env bash
# Builds the Debian package, checks its contents and dependencies, runs
# lintian on it (no errors allowed), and starts the packaged program from the
# unpacked package under Xvfb to see that its window maps.
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
WORK="$(mktemp -d)"
PID=""
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK" >/dev/null)
DEB="$(ls "$WORK"/tanrelo_*.deb)"
echo "package: $(basename "$DEB")"

dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >"$WORK/contents"
diff -u "$HERE/expected_files.txt" "$WORK/contents" || fail "package contents differ (- expected, + found)"

depends="$(dpkg-deb -f "$DEB" Depends)"
echo "Depends: $depends"
for dep in fonts-ipafont-gothic fonts-ipafont-mincho qt6-qpa-plugins libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep"
done
[ "$(dpkg-deb -f "$DEB" Section)" = education ] || fail "Section is not education"
# Qt's Wayland platform, for Wayland-only sessions.
for rec in qt6-wayland qt6-translations-l10n; do
  grep -q "$rec" <<<"$(dpkg-deb -f "$DEB" Recommends)" || fail "Recommends lacks $rec"
done

# The board's class server: its settings are a conffile, and the scripts
# that make its group and tell systemd of its unit are there and parse.
if grep -qx usr/bin/tanrelo-server "$WORK/contents"; then
  dpkg-deb -e "$DEB" "$WORK/control"
  [ "$(cat "$WORK/control/conffiles")" = /etc/tanrelo/server.conf ] || fail "conffiles is not /etc/tanrelo/server.conf"
  for script in postinst prerm postrm; do
    [ -x "$WORK/control/$script" ] || fail "no executable $script"
    sh -n "$WORK/control/$script" || fail "$script does not parse"
  done
  grep -q 'systemd-sysusers tanrelo.conf' "$WORK/control/postinst" || fail "postinst does not make the group"
  grep -q nginx <<<"$(dpkg-deb -f "$DEB" Suggests)" || fail "Suggests lacks nginx"
  echo "the board's server: conffile and maintainer scripts ok"
fi

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$DEB" >"$WORK/lintian" 2>&1 || true
  grep -v 'running with root privileges' "$WORK/lintian" || true
  if grep -q '^E:' "$WORK/lintian"; then fail "lintian reports errors"; fi
fi

dpkg-deb -x "$DEB" "$WORK/root"
# Each desktop entry names the window class its program gives its window,
# and the packaged program shows its window under that class.
for program in "org.tanrelo.Tanrelo tanrelo" "org.tanrelo.Directrix tanrelo-directrix"; do
  read -r id binary <<<"$program"
  entry="$WORK/root/usr/share/applications/$id.desktop"
  grep -qx "StartupWMClass=$id" "$entry" || fail "the desktop entry's StartupWMClass is not its name ($id)"
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
      "$1" & pid=$!
      # Found by its window class, which must be the desktop entry'"'"'s name.
      if timeout 20 xdotool search --sync --onlyvisible --class "^${2//./\\.}\$" >/dev/null
      then ok=0; else ok=1; fi
      kill $pid 2>/dev/null; wait $pid 2>/dev/null
      exit $ok' _ "$WORK/root/usr/bin/$binary" "$id" || fail "the packaged $binary did not show its window"
    echo "the packaged $binary shows its window"
  fi
done
if command -v weston >/dev/null; then
  bash "$HERE/../e2e/wayland.sh" "$WORK/root/usr/bin/tanrelo" "$WORK/wayland" ||
    fail "the packaged program did not start on Wayland"
  echo "the packaged program starts on Wayland with no X server"
fi
echo "deb: ok"
