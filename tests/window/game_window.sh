#!/usr/bin/env bash
# The game itself in a real window under Xvfb: one case of game_window.py.
# Usage: SANITIZER_REPORT=... game_window.sh CASE PATH/TO/tilewing MEDIA_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"
trap xvfb_stop EXIT
xvfb_start
# Debian's Python, which has numpy and PIL from scripts/install-deps.
timeout 120 /usr/bin/python3 "$here/game_window.py" "$@"
