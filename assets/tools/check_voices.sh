#!/bin/bash
# check_voices.sh [DIR]  — checks the English number clips in DIR (default assets/game):
#  1. pocketsphinx (Debian's en-us model) with a JSGF grammar of the fifteen number words
#     must hear the right word in Number_Vocal_N.mp3;
#  2. duration <= 0.95 s and leading silence <= 50 ms, measured on the MP3 as decoded by mpg123
#     (first sample above -50 dBFS); 3. RMS level of every clip, to show they are one loudness.
# Exit status 1 if any clip fails.
set -uo pipefail
DIR=${1:-$(dirname "$0")/../game}
M=/usr/share/pocketsphinx/model/en-us
TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT
WORDS=(zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen)
{ echo '#JSGF V1.0;'; echo 'grammar numbers;'
  printf 'public <number> = %s' "${WORDS[1]}"; for n in $(seq 2 15); do printf ' | %s' "${WORDS[n]}"; done; echo ' ;'; } > "$TMP/numbers.gram"
ok=0; fail=0
printf '%-20s %-9s %-9s %7s %8s %8s  %s\n' clip expected heard dur_s lead_ms rms_dB result
for n in $(seq 1 15); do
  f="$DIR/Number_Vocal_$n.mp3"
  mpg123 -q -w "$TMP/d.wav" "$f"   # libmpg123 is the decoder SDL2_mixer uses; gapless, like the game
  sox "$TMP/d.wav" -r 16000 "$TMP/r.wav" pad 0.3 0.3
  heard=$(pocketsphinx_continuous -infile "$TMP/r.wav" -hmm $M/en-us -dict $M/cmudict-en-us.dict \
          -jsgf "$TMP/numbers.gram" -logfn /dev/null 2>/dev/null | tr -d '\r' | tail -1)
  read -r dur lead rms < <(/usr/bin/python3 - "$TMP/d.wav" <<'P'
import sys, wave, struct, math
w = wave.open(sys.argv[1]); n = w.getnframes(); r = w.getframerate()
s = struct.unpack('<%dh' % n, w.readframes(n))
th = 32768 * 10 ** (-50 / 20)   # silence = below -50 dBFS
lead = next((i for i, v in enumerate(s) if abs(v) > th), n) / r
rms = math.sqrt(sum(v * v for v in s) / max(1, n)) / 32768
print(f"{n / r:.3f} {lead * 1000:.1f} {20 * math.log10(max(rms, 1e-9)):.1f}")
P
)
  res=ok
  [[ "$heard" == "${WORDS[n]}" ]] || res=FAIL
  awk -v d="$dur" -v l="$lead" 'BEGIN{exit !(d<=0.95 && l<=50)}' || res=FAIL
  [[ $res == ok ]] && ok=$((ok+1)) || fail=$((fail+1))
  printf '%-20s %-9s %-9s %7s %8s %8s  %s\n' "Number_Vocal_$n.mp3" "${WORDS[n]}" "${heard:-?}" "$dur" "$lead" "$rms" "$res"
done
echo "recognised and in bounds: $ok/15"
[[ $fail == 0 ]]
