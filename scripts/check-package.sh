#!/usr/bin/env bash
# Checks the Debian package with the tools a distribution runs on every package: lintian (no
# error, no warning), the AppStream validator and desktop-file-validate on the files it installs,
# and man on its manual page; then unpacks it into a scratch root and runs the packaged player's
# --version there. Without an argument it builds the package with scripts/package.sh; given a
# built build folder, it makes the package from that folder with cpack.
# Usage: check-package.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
id=example.orvane.Jukora

if [ $# -ge 1 ]; then
    cpack -G DEB --config "$1/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack could not make the package"; }
    deb=$(ls "$work"/out/jukora_*.deb)
else
    bash scripts/package.sh
    deb=$(ls dist-deb/jukora_*.deb)
fi
echo "package: $deb"

echo "== lintian"
# lintian says on standard error that it runs as root; that is no finding about the package.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
    fail "lintian reports errors or warnings"

root="$work/root"
dpkg-deb -x "$deb" "$root"

echo "== appstreamcli validate"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "the package has no $id.metainfo.xml"
said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$said"; fail "AppStream metadata refused"; }
echo "$said"
! grep -q '^[EW]:' <<<"$said" || fail "the AppStream validator reports errors or warnings"

echo "== desktop-file-validate"
entry="$root/usr/share/applications/$id.desktop"
[ -f "$entry" ] || fail "the package has no $id.desktop"
said=$(desktop-file-validate "$entry" 2>&1) || true
[ -z "$said" ] || { echo "$said"; fail "desktop-file-validate reports problems"; }

echo "== man"
page="$root/usr/share/man/man1/jukora.1.gz"
said=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot show jukora.1"
[ -z "$said" ] || { echo "$said"; fail "the manual page has formatting problems"; }

echo "== --version from the unpacked package"
version=$(dpkg-deb -f "$deb" Version)
expected="Jukora ${version%-*}"
# No display: --version must not need one. The command and the program it runs both answer.
for program in "$root/usr/bin/jukora" "$root/usr/lib/jukora/Jukora"; do
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" "$program" --version)
    [ "$said" = "$expected" ] || fail "$program --version said \"$said\", not \"$expected\""
done
[ ! -e "$work/home" ] || fail "jukora --version made a program folder"
echo "$expected: the package passes lintian, appstreamcli, desktop-file-validate and man"
