#!/usr/bin/env bash
# The desktop host in a real window under Xvfb: 30 presents paced at 60 Hz and a
# short sound played into SDL's disk audio driver.
# Usage: window_check.sh PATH/TO/window-check
set -euo pipefail
check=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"

work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start

timeout 10 sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 0.3 sine 440 vol 0.5
cd "$work"  # the kit's log lands here
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  timeout 60 "$check" "$work/tone.wav"
