#!/usr/bin/env bash
# Installs the build into a scratch root and checks that exactly the expected
# files land in their standard places, and that the desktop entry, the
# metainfo and the icon are valid.
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(mktemp -d)"
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr >/dev/null

(cd "$ROOT" && find . -type f | sed 's|^\./||' | sort) >"$ROOT.found"
if ! diff -u "$HERE/expected_files.txt" "$ROOT.found"; then
  rm -f "$ROOT.found"
  fail "installed files differ from the expected list (- expected, + found)"
fi
rm -f "$ROOT.found"

# Each program with its desktop entry, metainfo and icons: ID NAME BINARY.
check_program() {
  local id="$1" name="$2" binary="$3"
  [ -x "$ROOT/usr/bin/$binary" ] || fail "usr/bin/$binary is not executable"
  local desktop="$ROOT/usr/share/applications/$id.desktop"
  grep -qx "Name=$name" "$desktop" || fail "$id desktop entry: Name"
  grep -q '^Comment\[ja\]=' "$desktop" || fail "$id desktop entry: Japanese comment"
  grep -qx 'Categories=Education;Math;' "$desktop" || fail "$id desktop entry: categories"
  grep -qx "Exec=$binary" "$desktop" || fail "$id desktop entry: Exec"
  grep -qx "Icon=$id" "$desktop" || fail "$id desktop entry: Icon"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate $id"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$id.metainfo.xml" >/dev/null \
      || fail "appstreamcli validate $id"
  fi
  grep -q "<binary>$binary</binary>" "$ROOT/usr/share/metainfo/$id.metainfo.xml" || fail "$id metainfo: binary"
  file "$ROOT/usr/share/icons/hicolor/32x32/apps/$id.png" | grep -q 'PNG image data, 32 x 32' \
    || fail "the 32 x 32 icon $id is not a 32 x 32 PNG"
  grep -q '<svg' "$ROOT/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "scalable icon $id"
}
check_program org.tanrelo.Tanrelo 'Tanrelo' tanrelo
check_program org.tanrelo.Directrix 'Tanrelo: Focus and Directrix' tanrelo-directrix

# The board's class server, where the page is built: the places its unit,
# its settings and nginx's example name are where the files are, and the
# page's folder is whole (its own SHA256SUMS).
if [ -e "$ROOT/usr/bin/tanrelo-server" ]; then
  [ -x "$ROOT/usr/bin/tanrelo-server" ] || fail "usr/bin/tanrelo-server is not executable"
  unit="$ROOT/lib/systemd/system/tanrelo-server.service"
  conf="$ROOT/etc/tanrelo/server.conf"
  site="$ROOT/usr/share/doc/tanrelo/examples/nginx/tanrelo.conf"
  grep -qx 'ExecStart=/usr/bin/tanrelo-server --config /etc/tanrelo/server.conf' "$unit" \
    || fail "the unit does not start usr/bin/tanrelo-server with etc/tanrelo/server.conf"
  grep -qx 'folder = /usr/share/tanrelo/www' "$conf" || fail "server.conf's folder is not usr/share/tanrelo/www"
  grep -qx '    root /usr/share/tanrelo/www;' "$site" || fail "nginx's example does not serve usr/share/tanrelo/www"
  grep -qx 'g tanrelo -' "$ROOT/usr/lib/sysusers.d/tanrelo.conf" || fail "sysusers.d does not make the group tanrelo"
  grep -qx 'SupplementaryGroups=tanrelo' "$unit" || fail "the unit does not run in the group tanrelo"
  (cd "$ROOT/usr/share/tanrelo/www" && sha256sum --quiet -c SHA256SUMS) || fail "the installed page's SHA256SUMS"
  [ -f "$ROOT/usr/share/tanrelo/www/index.html" ] || fail "the installed page has no index.html"
fi
echo "install tree: ok ($(wc -l <"$HERE/expected_files.txt") files)"
