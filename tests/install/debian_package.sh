#!/usr/bin/env bash
# `cpack -G DEB` into a temporary folder: the package holds the installed
# tree under /usr, declares the libraries, the font and the GL drivers it
# needs, and the program unpacked from it plays; its version, the program's
# --version and the AppStream release are the build's version and date.
set -euo pipefail
build=$1 cpack=$2 version=$3 date=$4
. "$(dirname "$0")/common.sh"
command -v dpkg-deb > /dev/null || { echo "dpkg-deb missing"; exit 77; }
tmp=$(mktemp -d /tmp/numberzoo-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" > cpack.log 2>&1) \
  || fail "cpack: $(tail -20 "$tmp/cpack.log")"
debs=("$tmp"/numberzoo_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "no single numberzoo_*.deb: $(ls "$tmp")"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == numberzoo ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "section"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<< "$depends")
for need in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsqlite3-0 libpugixml1v5 \
            libstdc++6 fonts-dosis libgl1-mesa-dri libegl1 libegl-mesa0; do
  grep -qxF "$need" <<< "$names" || fail "Depends lacks $need: $depends"
done

id=org.numberzoo.NumberZoo
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/numberzoo ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/icons/hicolor/512x512/apps/$id.png \
         ./usr/share/icons/hicolor/16x16/apps/$id.png ./usr/share/numberzoo/assets/Title.png \
         ./usr/share/numberzoo/assets/lang/hi/zindletitle.mp3; do
  grep -qxF "$f" <<< "$contents" || fail "package lacks $f"
done
if grep -vE '^\./usr/' <<< "$contents" | grep -v '^\./$'; then fail "files outside /usr"; fi

dpkg-deb -x "$deb" "$tmp/root"
said=$("$tmp/root/usr/bin/numberzoo" --version)
[[ $said == "numberzoo $version" ]] || fail "--version says '$said', not $version"
releases=$(grep -o '<release [^>]*>' "$tmp/root/usr/share/metainfo/$id.metainfo.xml")
[[ $releases == "<release version=\"$version\" date=\"$date\"/>" ]] || fail "metainfo releases: $releases"
plays_from_own_tree "$tmp/root/usr" "$tmp/run"
echo "package $(basename "$deb") holds a playing game"
