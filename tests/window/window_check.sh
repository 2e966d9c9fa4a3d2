#!/usr/bin/env bash
# The desktop host in a real window under Xvfb: 30 paced presents, a short
# sound played into SDL's disk audio driver and keys held down through X. Then the
# same program without a display must refuse to start.
# A sanitizer's report (SANITIZER_REPORT, set by CTest, matches one) fails the check
# whatever the program's status.
# Usage: SANITIZER_REPORT=... window_check.sh PATH/TO/window-check
set -euo pipefail
: "${SANITIZER_REPORT:?matches a sanitizer report; CTest sets it}"
check=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"

work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
cd "$work"  # the kit's log lands here
timeout 10 sox -n -r 22050 -c 1 -b 16 tone.wav synth 0.3 sine 440 vol 0.5

xvfb_start
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  timeout 60 "$check" tone.wav >out.txt 2>err.txt &
pid=$!
# Waits for the program to print the line "$1: KEY...".
asked() {
  timeout 20 bash -c 'until grep -q "^$1:" out.txt; do sleep 0.05; done' _ "$1"
}
# Does $2 (keydown or keyup) to the keys of the line "$1: KEY...".
press() {
  read -r -a keys < <(sed -n "s/^$1: //p" out.txt)
  timeout 10 xdotool "$2" "${keys[@]}"
}
# SDL makes and destroys a small window of its own while it sets up OpenGL, and
# xdotool fails on a window that vanishes while it looks at it: the window is looked
# for once the program asks for keys, and again until one takes the focus.
focus_window() {
  timeout 20 bash -c 'until xdotool search --onlyvisible --name "^Tilewing$" \
    windowfocus --sync 2>/dev/null; do sleep 0.1; done'
}
if asked "hold keys" && focus_window; then
  press "hold keys" keydown
  asked "release keys" && press "release keys" keyup
fi
status=0
wait "$pid" || status=$?
cat out.txt
cat err.txt >&2
if grep -qE "$SANITIZER_REPORT" err.txt; then
  echo "a sanitizer reported" >&2
  exit 1
fi
[ "$status" -eq 0 ] || exit "$status"

# SDL quietly falls back to an invisible driver when there is no screen.
if env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
  SDL_DISKAUDIOFILE=/dev/null timeout 20 "$check" tone.wav 2>err.txt; then
  echo "window-check started without a display" >&2
  exit 1
fi
if grep -qE "$SANITIZER_REPORT" err.txt || ! grep -q "no display" err.txt; then
  cat err.txt >&2
  exit 1
fi
echo "without a display: $(grep -m1 'no display' err.txt)"
