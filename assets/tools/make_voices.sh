#!/bin/bash
# make_voices.sh TEXTS ENGINE VOICE OUTDIR
#   TEXTS   assets/src/voices/<lang>.txt: lines "stem<TAB>text" (# comments)
#   ENGINE  flite | espeak-ng
#   VOICE   flite voice (slt) or espeak-ng voice (es, fr, de, hi, pt-br, ...)
#   OUTDIR  where <stem>.mp3 goes (assets/game for English, assets/game/lang/<code> otherwise)
# Each clip: synthesised, resampled to 44.1 kHz mono, leading and trailing silence trimmed,
# number clips squeezed (tempo, pitch kept) to fit 0.90 s, loudness-normalised to one RMS
# level with a peak ceiling, 5 ms lead-in, short fade-out, then lame (mono 64 kbit/s).
# 44.1 kHz keeps the MP3 codec delay near 25 ms, under the 50 ms lead-in budget.
set -euo pipefail
export SOX_OPTS="-R"   # repeatable: same dither every run, so regenerating changes no file needlessly
TEXTS=$1 ENGINE=$2 VOICE=$3 OUT=$4
TARGET_RMS=-17     # dBFS, every voice clip
PEAK=-1.0          # dBFS ceiling
MAXLEN=0.90        # s, number clips (the game cuts at 1.0 s; we keep them <= 0.95 s)
mkdir -p "$OUT"
TMP=$(mktemp -d); trap 'rm -rf "$TMP"' EXIT

stat_of() { sox "$1" -n stats 2>&1 | awk -v k="$2" '$0 ~ "^"k {print $NF}'; }

while IFS=$'\t' read -r stem text; do
  [[ -z "$stem" || "$stem" == \#* ]] && continue
  case $ENGINE in
    flite) flite -voice "$VOICE" --setf duration_stretch=1.2 --setf int_f0_target_mean=185 -t "$text" -o "$TMP/raw.wav" ;;
    espeak-ng) espeak-ng -v "$VOICE" -s 140 -p 55 -w "$TMP/raw.wav" "$text" ;;
    *) echo "unknown engine $ENGINE" >&2; exit 1 ;;
  esac
  sox "$TMP/raw.wav" -r 44100 -c 1 -b 16 "$TMP/t.wav" highpass 80 \
      silence 1 0.002 0.25% reverse silence 1 0.01 0.5% reverse
  dur=$(soxi -D "$TMP/t.wav")
  if [[ $stem == Number_Vocal_* ]] && awk -v d="$dur" -v m="$MAXLEN" 'BEGIN{exit !(d>m)}'; then
    f=$(awk -v d="$dur" -v m="$MAXLEN" 'BEGIN{printf "%.4f", d/m}')
    sox "$TMP/t.wav" "$TMP/t2.wav" tempo -s "$f"; mv "$TMP/t2.wav" "$TMP/t.wav"
  fi
  rms=$(stat_of "$TMP/t.wav" "RMS lev dB"); pk=$(stat_of "$TMP/t.wav" "Pk lev dB")
  g=$(awk -v r="$rms" -v p="$pk" -v t=$TARGET_RMS -v c=$PEAK 'BEGIN{g=t-r; if (p+g>c) g=c-p; printf "%.2f", g}')
  sox "$TMP/t.wav" "$TMP/n.wav" gain "$g" pad 0.005 0.02 fade t 0 -0 0.03
  lame --quiet -m m -b 64 --resample 44.1 "$TMP/n.wav" "$OUT/$stem.mp3"
  printf '%-18s %-12s %5.3fs gain %6s dB\n' "$stem" "$text" "$(soxi -D "$TMP/n.wav")" "$g"
done < "$TEXTS"
