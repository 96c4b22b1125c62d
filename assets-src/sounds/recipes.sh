#!/usr/bin/env bash
# Sound recipes of Robo Orchard: one sox command line per effect.
#
# Usage: recipes.sh OUTDIR   (tools/make-assets.sh calls it with assets/Sounds)
#
# Every effect is synthesised from nothing: 44.1 kHz, 16-bit, mono WAV, peak-normalised
# to -3 dBFS. Reproducible: -R seeds sox's noise generators with a fixed value and -D turns
# off the (random) dither, so two runs write the same bytes.
set -euo pipefail

OUT=${1:?usage: recipes.sh OUTDIR}
mkdir -p "$OUT"

R=44100
SOX="sox -R -D"
FMT="-r $R -b 16 -c 1 -e signed-integer"

# One note as a sox pipe input: tone DURATION FREQ [WAVE] [FADE_OUT]
tone() {
  local d=$1 fr=$2 w=${3:-sine} fo=${4:-$1}
  echo "|sox -R -D -r $R -c 1 -n -p synth $d $w $fr fade q 0.003 $d $fo"
}
# A stretch of silence as a pipe input: rest DURATION
rest() { echo "|sox -R -D -r $R -c 1 -n -p trim 0 $1"; }

# coin9: the coin ding (B5 then a ringing E6), soft square filtered round
$SOX "$(tone 0.07 988 square 0.02)" "$(tone 0.40 1319 square 0.36)" $FMT "$OUT/coin9.wav" gain -6 lowpass 3500 norm -3

# coin8: coin variant (C6 then G6), triangle
$SOX "$(tone 0.06 1047 triangle 0.02)" "$(tone 0.34 1568 triangle 0.30)" $FMT "$OUT/coin8.wav" gain -3 lowpass 5000 norm -3

# power: power-up sweep, rising with a warble
$SOX -r $R -c 1 -n $FMT "$OUT/power.wav" synth 0.6 square 260:1300 gain -6 tremolo 16 55 lowpass 3000 fade q 0.01 0.6 0.15 norm -3

# sfx_exp_various3: apple burst pop (noise crack over a falling thump)
$SOX -m "|sox -R -D -r $R -c 1 -n -p synth 0.22 pinknoise bandpass 1400 1.2q fade q 0.001 0.22 0.2" \
        "|sox -R -D -r $R -c 1 -n -p synth 0.16 sine 520:110 fade q 0.001 0.16 0.14" \
        $FMT "$OUT/sfx_exp_various3.wav" norm -3

# sfx_sounds_damage1: hit / damage buzz, falling and rough
$SOX -r $R -c 1 -n $FMT "$OUT/sfx_sounds_damage1.wav" synth 0.38 square 190:70 gain -6 tremolo 28 70 lowpass 1400 fade q 0.004 0.38 0.2 norm -3

# Untitled: a soft blip
$SOX -r $R -c 1 -n $FMT "$OUT/Untitled.wav" synth 0.12 sine 880:990 fade q 0.005 0.12 0.1 norm -3

# applause: three decorrelated noise streams clapping at different rates, rising and dying away
$SOX -m "|sox -R -D -r $R -c 1 -n -p synth 2.6 whitenoise trim 0.0 1.9 tremolo 11.3 95 bandpass 2200 0.9q" \
        "|sox -R -D -r $R -c 1 -n -p synth 2.6 whitenoise trim 0.35 1.9 tremolo 14.9 95 bandpass 3100 0.9q" \
        "|sox -R -D -r $R -c 1 -n -p synth 2.6 pinknoise trim 0.7 1.9 tremolo 8.7 90 bandpass 1600 0.8q" \
        $FMT "$OUT/applause.wav" fade q 0.12 1.9 0.9 norm -3

# sfx_menu_move4: a short menu click
$SOX "$(tone 0.025 1400 square 0.02)" "$(tone 0.045 2100 sine 0.04)" $FMT "$OUT/sfx_menu_move4.wav" gain -6 lowpass 6000 norm -3

# swish-5: the shot swish, very short (every tap plays it)
$SOX -m "|sox -R -D -r $R -c 1 -n -p synth 0.15 whitenoise gain -6 highpass 1800 fade q 0.02 0.15 0.12" \
        "|sox -R -D -r $R -c 1 -n -p synth 0.15 sine 1900:600 fade q 0.005 0.15 0.12" \
        $FMT "$OUT/swish-5.wav" norm -3

# falling: falling whistle, descending pitch with a slight wobble
$SOX -r $R -c 1 -n $FMT "$OUT/falling.wav" synth 1.0 sine 1500:260 tremolo 7 25 fade q 0.01 1.0 0.3 norm -3

# slide: a slide / whoosh that swells and fades
$SOX -r $R -c 1 -n $FMT "$OUT/slide.wav" synth 0.45 pinknoise bandpass 900 0.6q tremolo 4 30 fade q 0.18 0.45 0.26 norm -3

# item: item jingle, three rising notes (C6 E6 G6)
$SOX "$(tone 0.09 1047 triangle 0.03)" "$(tone 0.09 1319 triangle 0.03)" "$(tone 0.34 1568 triangle 0.3)" \
     $FMT "$OUT/item.wav" gain -3 lowpass 6000 norm -3

# sfx_sounds_error4: error / refusal buzz, two low falling tones
$SOX "$(tone 0.12 220 square 0.03)" "$(rest 0.04)" "$(tone 0.2 165 square 0.08)" $FMT "$OUT/sfx_sounds_error4.wav" gain -6 lowpass 1600 norm -3
