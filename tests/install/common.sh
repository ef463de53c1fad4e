# Shared by the install tests: failure reporting and a headless run of an
# installed program that must reach the main menu from its own asset tree.
fail() { echo "FAIL: $*" >&2; exit 1; }

# In a sanitizer build the graphics driver's blocks, from modules it unloads
# before exit, cannot be told from ours; the in-process tests check leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# plays_from_own_tree PREFIX WORKDIR: PREFIX/bin/numberzoo runs a short script
# and its log names PREFIX/share/numberzoo/assets as the asset folder.
plays_from_own_tree() {
  local prefix=$1 work=$2
  mkdir -p "$work"
  printf 'wait 0.5\ndump menu.json\n' > "$work/script.txt"
  (cd "$work" && "$prefix/bin/numberzoo" --headless --script script.txt --store s.sqlite --log log.txt) \
    || fail "the installed program exited $?"
  grep -q '"scene": "MainScreen"' "$work/menu.json" || fail "no MainScreen in the dump: $(head -c 300 "$work/menu.json")"
  grep -q "assets: $prefix/bin/../share/numberzoo/assets," "$work/log.txt" \
    || fail "assets not taken from the installed tree: $(grep 'assets:' "$work/log.txt")"
  if grep -E '^\[(warning|error)\]' "$work/log.txt"; then fail "warnings from the installed copy"; fi
}

# png_size FILE -> "WxH" from the IHDR chunk
png_size() {
  local w h
  read -r w h < <(od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  echo "${w}x${h}"
}
