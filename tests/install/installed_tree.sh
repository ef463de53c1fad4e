#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR: every file where the freedesktop
# conventions want it, and the installed copy plays from its own assets.
set -euo pipefail
build=$1 cmake=$2 assets=$3
. "$(dirname "$0")/common.sh"
tmp=$(mktemp -d /tmp/numberzoo-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr > "$tmp/install.log" || fail "install: $(cat "$tmp/install.log")"
usr=$tmp/root/usr
id=org.numberzoo.NumberZoo
for f in bin/numberzoo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/numberzoo/assets/Title.png \
         share/numberzoo/assets/font-aliases.txt share/numberzoo/assets/lang/fr/Number_Vocal_1.mp3; do
  [[ -e $usr/$f ]] || fail "missing $f"
done
[[ -x $usr/bin/numberzoo ]] || fail "bin/numberzoo is not executable"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -e $icon ]] || fail "missing ${size}px icon"
  [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
done
# Every file the game loads is installed, and nothing else is.
diff <(cd "$assets" && find . -type f | sort) <(cd "$usr/share/numberzoo/assets" && find . -type f | sort) \
  || fail "installed assets differ from $assets"
grep -q "^Exec=numberzoo$" "$usr/share/applications/$id.desktop" || fail "desktop file does not start numberzoo"
grep -q "^Icon=$id$" "$usr/share/applications/$id.desktop" || fail "desktop file does not name the icon"
version=$("$usr/bin/numberzoo" --version | sed 's/^numberzoo //')
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" || fail "metainfo release is not $version"

plays_from_own_tree "$usr" "$tmp/run"

# Relocatable: the same tree moved elsewhere still finds its assets.
mv "$tmp/root/usr" "$tmp/moved"
plays_from_own_tree "$tmp/moved" "$tmp/run-moved"
echo "installed tree plays"
