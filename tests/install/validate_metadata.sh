#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators (skipped
# when the validators are not installed: tools/debian-packages.txt has them).
set -euo pipefail
desktop=$1 metainfo=$2
. "$(dirname "$0")/common.sh"
command -v desktop-file-validate > /dev/null && command -v appstreamcli > /dev/null \
  || { echo "desktop-file-validate or appstreamcli missing (desktop-file-utils, appstream)"; exit 77; }
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
if grep -E ': (error|warning):' <<< "$out"; then fail "desktop file warnings"; fi
out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) || fail "appstreamcli: $out"
echo "desktop entry and metainfo valid"
