# A private X server for the real-window tests. Source this file, then:
#   xvfb_start    starts Xvfb on a free display and exports DISPLAY (and a session
#                 bus address that leads nowhere: see below), then the window
#                 manager XVFB_WINDOW_MANAGER names, if any
#   xvfb_stop     stops them (safe to call twice, or when they never started)
# The server is started under `timeout`, so it cannot outlive a test that dies.
# XVFB_SCREEN is the screen's width x height x depth; XVFB_OPTIONS, more arguments
# for Xvfb (-extension GLX, say, for a server without OpenGL); XVFB_WINDOW_MANAGER is
# openbox or none.

XVFB_LIFETIME_SECONDS=${XVFB_LIFETIME_SECONDS:-600}
XVFB_START_SECONDS=10
XVFB_SCREEN=${XVFB_SCREEN:-640x480x24}
XVFB_OPTIONS=${XVFB_OPTIONS:-}
XVFB_WINDOW_MANAGER=${XVFB_WINDOW_MANAGER:-none}

xvfb_start() {
  XVFB_DIR=$(mktemp -d)
  # -displayfd picks a free display and writes its number once the server is ready.
  # XVFB_OPTIONS is left unquoted: each of its words is an argument.
  timeout "$XVFB_LIFETIME_SECONDS" Xvfb -displayfd 3 -screen 0 "$XVFB_SCREEN" $XVFB_OPTIONS \
    -nolisten tcp \
    3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
  XVFB_PID=$!
  if ! timeout "$XVFB_START_SECONDS" bash -c 'until [ -s "$1" ]; do sleep 0.05; done' _ \
    "$XVFB_DIR/display"; then
    echo "xvfb: the server did not start:" >&2
    cat "$XVFB_DIR/log" >&2
    xvfb_stop
    return 1
  fi
  DISPLAY=":$(head -n 1 "$XVFB_DIR/display")"
  export DISPLAY
  # This desktop has no session bus. Told no address, libdbus (which SDL opens)
  # tries to autolaunch a bus over the X display, fails, and leaks its read buffer
  # and, at times, blocks that buffer happens to point at, which the sanitizer build
  # reports as leaks of the game. An address that leads nowhere makes SDL go on
  # without D-Bus at once, as on any machine without a session bus.
  DBUS_SESSION_BUS_ADDRESS="unix:path=$XVFB_DIR/no-session-bus"
  export DBUS_SESSION_BUS_ADDRESS
  case "$XVFB_WINDOW_MANAGER" in
    none) ;;
    openbox)
      timeout "$XVFB_LIFETIME_SECONDS" openbox --sm-disable >"$XVFB_DIR/wm-log" 2>&1 &
      XVFB_WM_PID=$!
      # A window manager that has taken the screen names its check window on the root.
      if ! timeout "$XVFB_START_SECONDS" bash -c \
        'until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; do sleep 0.05; done'
      then
        echo "xvfb: openbox did not take the screen:" >&2
        cat "$XVFB_DIR/wm-log" >&2
        xvfb_stop
        return 1
      fi
      ;;
    *)
      echo "xvfb: unknown window manager $XVFB_WINDOW_MANAGER" >&2
      xvfb_stop
      return 1
      ;;
  esac
}

xvfb_stop() {
  if [ -n "${XVFB_WM_PID:-}" ]; then
    kill "$XVFB_WM_PID" 2>/dev/null || true
    wait "$XVFB_WM_PID" 2>/dev/null || true
    XVFB_WM_PID=
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
  if [ -n "${XVFB_DIR:-}" ]; then
    rm -rf "$XVFB_DIR"
    XVFB_DIR=
  fi
}
