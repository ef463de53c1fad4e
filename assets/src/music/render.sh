#!/bin/bash
# render.sh OUT.mp3 — MIDI (write_midi.py, 3 repeats) -> fluidsynth with FluidR3_GM -> keep the middle
# repeat [32 s, 64 s) exactly, so the loop seam holds the tails of the previous pass (no click, no gap)
# -> RMS-normalised well below the voices (-26 dBFS against -17.7) -> lame stereo 112 kbit/s, 44.1 kHz.
set -euo pipefail
export SOX_OPTS="-R"   # repeatable: same dither every run, so regenerating changes no file needlessly
HERE=$(cd "$(dirname "$0")" && pwd); OUT=$1
SF=/usr/share/sounds/sf2/FluidR3_GM.sf2
TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT
/usr/bin/python3 "$HERE/write_midi.py" "$TMP/tune.mid" 3
cp "$TMP/tune.mid" "$HERE/tune.mid"   # the 3-repeat MIDI as rendered, kept for reference
fluidsynth -ni -q -g 0.6 -r 44100 -F "$TMP/full.wav" "$SF" "$TMP/tune.mid" >/dev/null 2>&1
sox "$TMP/full.wav" "$TMP/loop.wav" trim 32.0 32.0
rms=$(sox "$TMP/loop.wav" -n stats 2>&1 | awk '/^RMS lev dB/{print $4}')
pk=$(sox "$TMP/loop.wav" -n stats 2>&1 | awk '/^Pk lev dB/{print $4}')
g=$(awk -v r="$rms" -v p="$pk" 'BEGIN{g=-26-r; if (p+g>-3) g=-3-p; printf "%.2f", g}')
sox "$TMP/loop.wav" "$TMP/out.wav" gain "$g"
lame --quiet -b 112 --resample 44.1 "$TMP/out.wav" "$OUT"
echo "Background_Music: $(soxi -D "$TMP/out.wav") s, gain $g dB"
