#!/usr/bin/env bash
# Installs the build in $1 into a temporary DESTDIR under /usr and validates what a desktop reads.
set -euo pipefail

build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
share=$root/usr/share

test -x "$root/usr/bin/tidewick"
test -s "$share/icons/hicolor/scalable/apps/dev.kelvar.tidewick.svg"
desktop-file-validate "$share/applications/dev.kelvar.tidewick.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/dev.kelvar.tidewick.metainfo.xml"
grep -qx 'Icon=dev.kelvar.tidewick' "$share/applications/dev.kelvar.tidewick.desktop"
grep -qx 'Categories=Network;RemoteAccess;' "$share/applications/dev.kelvar.tidewick.desktop"
echo "installed and valid: $root"
