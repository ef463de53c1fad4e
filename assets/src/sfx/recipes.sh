#!/bin/bash
# Sound-effect recipes (sox). Usage: recipes.sh OUTDIR. Each effect is synthesised at 44.1 kHz mono,
# shaped with fades and a low-pass so that nothing is harsh, peak-normalised, then encoded by lame.
set -euo pipefail
export SOX_OPTS="-R"   # repeatable: same dither every run, so regenerating changes no file needlessly
OUT=$1; TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT
S="-r 44100 -c 1 -b 16"

# note FILE FREQ LEN START GAIN: a soft bell tone (sine + quiet octave), exponential-ish decay
note() { sox -n $S "$TMP/a.wav" synth "$3" sine "$2" fade l 0.004 "$3" "$(awk -v l="$3" 'BEGIN{print l*0.95}')"
         sox -n $S "$TMP/b.wav" synth "$3" sine "$(awk -v f="$2" 'BEGIN{print f*2}')" fade l 0.002 "$3" "$(awk -v l="$3" 'BEGIN{print l*0.6}')" gain -12
         sox -m "$TMP/a.wav" "$TMP/b.wav" "$1" gain "$5" pad "$4"; }
enc() { sox "$TMP/$1.wav" "$TMP/$1n.wav" lowpass 7000 gain -n "$2" pad 0.003 0.02
        lame --quiet -m m -b 96 "$TMP/$1n.wav" "$OUT/$3"; printf '%-22s %5.2fs\n' "$3" "$(soxi -D "$TMP/$1n.wav")"; }

# MainButtonSound: bright rising chime C6 E6 G6 C7
note "$TMP/n1.wav" 1046.5 0.55 0.00 -3; note "$TMP/n2.wav" 1318.5 0.55 0.07 -3
note "$TMP/n3.wav" 1568.0 0.60 0.14 -3; note "$TMP/n4.wav" 2093.0 0.75 0.21 -2
sox -m "$TMP/n1.wav" "$TMP/n2.wav" "$TMP/n3.wav" "$TMP/n4.wav" "$TMP/chime.wav" reverb 30 50 60
enc chime -6 "MainButtonSound.mp3"

# Tap Button: soft short pop, a quick falling sine blip
sox -n $S "$TMP/pop.wav" synth 0.08 sine 1100-320 fade q 0.002 0.08 0.06
enc pop -6 "Tap Button.mp3"

# Wrong_SFX_1: gentle two-note "uh-oh" (G4 then E4), soft triangle with a little vibrato
sox -n $S "$TMP/u1.wav" synth 0.20 triangle 392 fade q 0.02 0.20 0.06
sox -n $S "$TMP/u2.wav" synth 0.34 triangle 329.6 tremolo 6 20 fade q 0.02 0.34 0.2
sox "$TMP/u1.wav" "$TMP/u2.wav" "$TMP/w1.wav" lowpass 2500
enc w1 -6 "Wrong_SFX_1.mp3"

# Wrong_SFX_2: a soft cartoon "boing", sine gliding down with a wobble
sox -n $S "$TMP/w2.wav" synth 0.45 sine 420-210 tremolo 12 40 fade q 0.01 0.45 0.25 lowpass 2000
enc w2 -6 "Wrong_SFX_2.mp3"

# Wrong_SFX_3: two little descending "bloops", like a bubble saying "not this one"
sox -n $S "$TMP/b1.wav" synth 0.14 sine 620-420 fade q 0.01 0.14 0.08
sox -n $S "$TMP/b2.wav" synth 0.20 sine 520-300 fade q 0.01 0.20 0.12
sox "$TMP/b1.wav" "$TMP/b2.wav" "$TMP/w3.wav" lowpass 2500
enc w3 -6 "Wrong_SFX_3.mp3"
