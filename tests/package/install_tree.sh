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

[ -x "$ROOT/usr/bin/tanrelo" ] || fail "usr/bin/tanrelo is not executable"
desktop="$ROOT/usr/share/applications/org.tanrelo.Tanrelo.desktop"
grep -qx 'Name=Tanrelo' "$desktop" || fail "desktop entry: Name"
grep -q '^Comment\[ja\]=' "$desktop" || fail "desktop entry: Japanese comment"
grep -qx 'Categories=Education;Math;' "$desktop" || fail "desktop entry: categories"
grep -qx 'Exec=tanrelo' "$desktop" || fail "desktop entry: Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$ROOT/usr/share/metainfo/org.tanrelo.Tanrelo.metainfo.xml" >/dev/null \
    || fail "appstreamcli validate"
fi
file "$ROOT/usr/share/icons/hicolor/32x32/apps/org.tanrelo.Tanrelo.png" | grep -q 'PNG image data, 32 x 32' \
  || fail "the 32 x 32 icon is not a 32 x 32 PNG"
grep -q '<svg' "$ROOT/usr/share/icons/hicolor/scalable/apps/org.tanrelo.Tanrelo.svg" || fail "scalable icon"
echo "install tree: ok ($(wc -l <"$HERE/expected_files.txt") files)"
