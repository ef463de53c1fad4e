#!/bin/bash
# Writes GAME/font-metrics.txt: the metrics of every font in GAME/font-aliases.txt (font_metrics.c, FreeType),
# from which the engine lays out every label's box alike on every platform.
# Usage: make_font_metrics.sh GAME     (needs cc, pkg-config and libfreetype-dev)
set -euo pipefail
G=$1; T=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cc -O2 "$T/font_metrics.c" $(pkg-config --cflags --libs freetype2) -o "$tmp/font_metrics"
{
  echo "# Label fonts' metrics in font units, written by assets/tools/make_font_metrics.sh from the fonts of"
  echo "# font-aliases.txt: font NAME UNITS_PER_EM ASCENT DESCENT; glyph CODEPOINT ADVANCE INK_TOP INK_BOTTOM;"
  echo "# kern LEFT RIGHT VALUE; end: the file is whole. Regenerate it whenever an alias names another font."
  grep -v '^#' "$G/font-aliases.txt" | while read -r name path; do
    [[ -n "$name" ]] && "$tmp/font_metrics" "$name" "$path"
  done
  echo "end"
} > "$G/font-metrics.txt"
