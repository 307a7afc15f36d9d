#!/usr/bin/env bash
# The board's systemd unit (deploy/systemd/tanrelo-server.service):
# systemd-analyze verify finds nothing wrong in it, with the built server
# standing in for /usr/bin/tanrelo-server and its man page where man looks
# (the unit's documentation), and its exposure as systemd-analyze security
# rates it stays at or below 1.0 (printed, with the table, for the log).
#   bash tests/deploy/unit.sh BUILT_SERVER
set -euo pipefail
SERVER="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
DEPLOY="$HERE/../../deploy"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The highest exposure the unit may reach, in systemd's tenths (1.0).
MAX_TENTHS=10

command -v systemd-analyze >/dev/null || fail "no systemd-analyze: install Debian's systemd"
[ -x "$SERVER" ] || fail "$SERVER is not an executable: build tanrelo-server first"
UNIT="$WORK/tanrelo-server.service"
grep -q '^ExecStart=/usr/bin/tanrelo-server ' "$DEPLOY/systemd/tanrelo-server.service" \
  || fail "the unit does not start /usr/bin/tanrelo-server"
sed "s|^ExecStart=/usr/bin/tanrelo-server |ExecStart=$SERVER |" "$DEPLOY/systemd/tanrelo-server.service" >"$UNIT"

mkdir -p "$WORK/man/man1"
cp "$DEPLOY/tanrelo-server.1" "$WORK/man/man1/"
if command -v man >/dev/null; then
  MANPATH="$WORK/man" systemd-analyze verify "$UNIT" || fail "systemd-analyze verify"
else
  echo "no man (man-db): the unit's man page is not looked up"
  systemd-analyze verify --man=no "$UNIT" || fail "systemd-analyze verify"
fi
echo "systemd-analyze verify: ok"

systemd-analyze security --offline=yes "$UNIT" | tee "$WORK/security"
exposure="$(sed -n 's/^.*Overall exposure level for tanrelo-server\.service: \([0-9.]*\).*$/\1/p' "$WORK/security")"
[ -n "$exposure" ] || fail "systemd-analyze security printed no overall exposure"
echo "exposure: $exposure (at most $((MAX_TENTHS / 10)).$((MAX_TENTHS % 10)))"
systemd-analyze security --offline=yes --threshold="$MAX_TENTHS" "$UNIT" >/dev/null \
  || fail "the unit's exposure $exposure is above $((MAX_TENTHS / 10)).$((MAX_TENTHS % 10))"
echo "unit: ok"
