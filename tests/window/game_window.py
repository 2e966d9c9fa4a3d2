"""The real game in a real X server, played through xdotool, seen by screenshots
and heard through SDL's disk audio driver.

Run by game_window.sh, which starts Xvfb and exports DISPLAY:
    SANITIZER_REPORT=... game_window.py CASE TILEWING MEDIA_DIR
with CASE one of play, close, destroyed, killed, missing-map and screen (the title on
a screen of any size, with or without a window manager: XVFB_WINDOW_MANAGER).
SANITIZER_REPORT (set by CTest) matches a sanitizer's report, which fails every case
whatever the game's exit status.

Every wait has a deadline, so a game that hangs fails the test instead of stalling it.
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

RATE = 44100  # the kit's audio device: 44100 Hz, stereo, signed 16-bit
FRAME_BYTES = 4
SHIP_START = (0, 200)  # the ship's top-left corner when a stage begins
SHIP_SIZE = 64
PIXEL_TOLERANCE = 24  # per channel: the JPEG background decodes a little differently
SAME_SHARE = 0.99  # share of pixels within tolerance for two pictures to be the same
MUSIC_MATCH = 0.9  # normalized correlation of the captured audio with a decoded file
STEP_SECONDS = 10
ESCAPE_SECONDS = 2.0
REPEAT_DELAY_MS = 2000  # a key held through a step never auto-repeats
MAP_ERROR = "map.dat読み込みエラー"
SCREEN_WIDTH, SCREEN_HEIGHT = 640, 480  # the kit's frame
# A picture in its scaled place matches the crisply scaled frame on this share of its
# pixels within PIXEL_TOLERANCE, however it was scaled: other methods put the edges of
# its pixels elsewhere, and edges are few.
PLACED_SHARE = 0.95
# Scaled crisply, as the host scales it, it matches on this share within this
# tolerance per channel: the GPU's linear filter rounds a little differently from
# numpy's.
CRISP_TOLERANCE = 4
CRISP_SHARE = 0.999
# Sizes the game's window is given by another X client, by the screen it is on: x1.25
# with bars above and below, and a whole factor (x2), which must be plain
# nearest-neighbour.
RESIZED_TO = {(1280, 720): (800, 700), (1920, 1080): (1280, 1000)}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_until(what, test, seconds=STEP_SECONDS, period=0.1, why=lambda: None):
    """The first result of test() that is neither None nor False. Past the deadline the
    test fails, saying why() the last result was not it, when why() knows."""
    deadline = time.monotonic() + seconds
    while True:
        result = test()
        if result is not None and result is not False:
            return result
        if time.monotonic() > deadline:
            reason = why()
            fail("timed out waiting for " + what + (": " + reason if reason else ""))
        time.sleep(period)


def run(*command, seconds=STEP_SECONDS):
    return subprocess.run(command, check=True, timeout=seconds, capture_output=True,
                          text=True).stdout


# --- X: what xdotool does not offer --------------------------------------------------

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class CreateNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("override_redirect", ctypes.c_int)]


class MapNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("create", CreateNotify),
                ("map", MapNotify), ("pad", ctypes.c_long * 24)]


X_CLIENT_MESSAGE = 33
X_CW_OVERRIDE_REDIRECT = 1 << 9
X_CREATE_NOTIFY = 16
X_MAP_NOTIFY = 19
X_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XKB_USE_CORE_KEYBOARD = 0x100
REPEAT_INTERVAL_MS = 100

xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(XEvent)]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
xlib.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.POINTER(WindowAttributes)]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
xlib.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_uint]
for name in ("XDestroyWindow", "XKillClient", "XMapRaised"):
    getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
for name in ("XFlush", "XCloseDisplay", "XPending", "XSync"):
    getattr(xlib, name).argtypes = [ctypes.c_void_p]


def with_display(action):
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    try:
        action(display)
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


def set_long_repeat_delay():
    with_display(lambda d: xlib.XkbSetAutoRepeatRate(d, XKB_USE_CORE_KEYBOARD, REPEAT_DELAY_MS,
                                                     REPEAT_INTERVAL_MS))


def ask_window_to_close(window):
    """What a window manager's close button sends: WM_DELETE_WINDOW."""
    def send(display):
        event = XEvent()
        event.client.type = X_CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    with_display(send)


def destroy_window(window):
    """What another X client can do to the game's window: destroy it."""
    with_display(lambda d: xlib.XDestroyWindow(d, window))


def kill_client(window):
    """What a window manager's "force quit" and xkill do: cut the connection of the
    client that made the window, which destroys the window with it."""
    with_display(lambda d: xlib.XKillClient(d, window))


def cover_for_a_moment(width, height):
    """A white window over the middle of the screen for half a second, as a menu or
    another program's window may be: what it covered must be drawn again."""
    def cover(display):
        window = xlib.XCreateSimpleWindow(display, xlib.XDefaultRootWindow(display),
                                          width // 4, height // 4, width // 2, height // 2,
                                          0, 0, 0xffffff)
        attributes = WindowAttributes(override_redirect=1)
        xlib.XChangeWindowAttributes(display, window, X_CW_OVERRIDE_REDIRECT,
                                     ctypes.byref(attributes))
        xlib.XMapRaised(display, window)
        xlib.XSync(display, 0)
        time.sleep(0.5)
        xlib.XDestroyWindow(display, window)
    with_display(cover)


class TopLevelWindows:
    """Counts the top-level windows made and mapped on the screen from now on, leaving
    out menus and the like (override-redirect windows). A window manager maps the frame
    it puts a window in instead of the window, so a mapped one is what the desktop
    shows: a window, or its frame."""

    def __init__(self):
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the X display")
        xlib.XSelectInput(self.display, xlib.XDefaultRootWindow(self.display),
                          X_SUBSTRUCTURE_NOTIFY_MASK)
        xlib.XSync(self.display, 0)
        self.made = []  # the size each was made at
        self.mapped = 0

    def look(self):
        event = XEvent()
        while xlib.XPending(self.display):
            xlib.XNextEvent(self.display, ctypes.byref(event))
            if event.type == X_CREATE_NOTIFY and not event.create.override_redirect:
                self.made.append((event.create.width, event.create.height))
            if event.type == X_MAP_NOTIFY and not event.map.override_redirect:
                self.mapped += 1

    def close(self):
        xlib.XCloseDisplay(self.display)


def xdotool(*args):
    return run("xdotool", *args)


def tap(key):
    xdotool("keydown", key)
    time.sleep(0.15)
    xdotool("keyup", key)


def hold(keys, seconds):
    xdotool("keydown", *keys)
    time.sleep(seconds)
    xdotool("keyup", *keys)


# --- pictures -------------------------------------------------------------------------

def screenshot(folder):
    path = os.path.join(folder, "screen.png")
    run("import", "-window", "root", "png:" + path)
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def picture(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def differs(a, b):
    """Per pixel: True where the two pictures differ beyond the tolerance."""
    return np.abs(a - b).max(axis=2) > PIXEL_TOLERANCE


def same_share(a, b, ignore=None):
    mask = differs(a, b)
    if ignore is not None:
        x, y, w, h = ignore
        mask[y:y + h, x:x + w] = False
    return 1.0 - mask.mean()


def box(mask):
    """Left, top, right and bottom of the pixels set in the mask, or None."""
    ys, xs = np.nonzero(mask)
    if len(xs) == 0:
        return None
    return xs.min(), ys.min(), xs.max(), ys.max()


def scaled_place(width, height):
    """Where the 640 x 480 frame goes in a window of this size: as large as fits, in
    proportion, centred (left, top, width, height)."""
    if width * SCREEN_HEIGHT <= height * SCREEN_WIDTH:
        w, h = width, width * SCREEN_HEIGHT // SCREEN_WIDTH
    else:
        w, h = height * SCREEN_WIDTH // SCREEN_HEIGHT, height
    return (width - w) // 2, (height - h) // 2, w, h


def linear_taps(source, target):
    """Per target pixel along one axis: the two source pixels a linear filter blends,
    sampled at pixel centres and held at the edges, and the second one's weight."""
    at = (np.arange(target) + 0.5) * source / target - 0.5
    first = np.floor(at).astype(int)
    return (np.clip(first, 0, source - 1), np.clip(first + 1, 0, source - 1),
            at - first)


def crisply_scaled(frame, w, h):
    """The frame scaled to w x h with pixels of even widths: up with nearest-neighbour
    by the smallest whole factor that reaches w x h, then down to it with a linear
    filter."""
    factor = max(1, -(-w // SCREEN_WIDTH), -(-h // SCREEN_HEIGHT))
    whole = np.repeat(np.repeat(frame.astype(np.float64), factor, 0), factor, 1)
    if whole.shape[:2] == (h, w):
        return whole
    a, b, t = linear_taps(whole.shape[1], w)
    across = whole[:, a] * (1 - t)[None, :, None] + whole[:, b] * t[None, :, None]
    a, b, t = linear_taps(whole.shape[0], h)
    return across[a] * (1 - t)[:, None, None] + across[b] * t[:, None, None]


def fills_its_place(shot, window, frame):
    """Why the frame is not in its scaled place in the window (left, top, width, height)
    of the screenshot, or None when it is: black bars round the picture, and the
    picture the frame scaled as the host scales it."""
    wx, wy, ww, wh = window
    inside = shot[wy:wy + wh, wx:wx + ww]
    x, y, w, h = scaled_place(ww, wh)
    bars = inside.copy()
    bars[y:y + h, x:x + w] = 0
    if bars.max() > 0:
        return "the bars round the picture are not black"
    placed = inside[y:y + h, x:x + w]
    expected = crisply_scaled(frame, w, h)
    if same_share(placed, expected) < PLACED_SHARE:
        return "the picture is not the frame at %d x %d" % (w, h)
    crisp = 1.0 - (np.abs(placed - expected).max(axis=2) > CRISP_TOLERANCE).mean()
    if crisp < CRISP_SHARE:
        return ("the picture is the frame at %d x %d, but scaled otherwise: %.4f of its "
                "pixels within %d" % (w, h, crisp, CRISP_TOLERANCE))
    return None


def keep(folder, shot, name):
    """Keeps a screenshot where the test's log points to, for a person to look at."""
    Image.fromarray(shot.astype(np.uint8)).save(os.path.join(folder, name + ".png"))


# --- sound ----------------------------------------------------------------------------

def decoded(path, seconds):
    raw = subprocess.run(["mpg123", "-q", "-s", "-r", str(RATE), "--stereo", path],
                         check=True, timeout=STEP_SECONDS, capture_output=True).stdout
    samples = np.frombuffer(raw, dtype="<i2").reshape(-1, 2)
    return samples[:int(seconds * RATE), 0].astype(np.float64)


def captured(path, from_byte=0):
    with open(path, "rb") as f:
        f.seek(from_byte - from_byte % FRAME_BYTES)
        raw = f.read()
    raw = raw[:len(raw) - len(raw) % FRAME_BYTES]
    return np.frombuffer(raw, dtype="<i2").reshape(-1, 2)[:, 0].astype(np.float64)


def best_match(audio, reference):
    """The highest normalized correlation of the reference with a stretch of the audio,
    and where that stretch begins."""
    n = len(reference)
    if len(audio) < n:
        return 0.0, 0
    size = 1 << int(np.ceil(np.log2(len(audio) + n)))
    products = np.fft.irfft(np.fft.rfft(audio, size) * np.conj(np.fft.rfft(reference, size)),
                            size)[:len(audio) - n + 1]
    energy = np.concatenate(([0.0], np.cumsum(audio * audio)))
    windows = energy[n:] - energy[:-n]
    norms = np.sqrt(np.maximum(windows, 1e-9) * np.dot(reference, reference))
    scores = products / norms
    scores[windows < 1e-3 * np.dot(reference, reference)] = 0.0  # silence matches nothing
    at = int(np.argmax(scores))
    return float(scores[at]), at


def audio_seconds(path, from_byte=0):
    return max(os.path.getsize(path) - from_byte, 0) / (RATE * FRAME_BYTES) \
        if os.path.exists(path) else 0.0


# --- the game -------------------------------------------------------------------------

class Game:
    def __init__(self, tilewing, folder):
        self.folder = folder
        self.audio = os.path.join(folder, "audio.raw")
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=self.audio)
        self.stderr_path = os.path.join(folder, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")
        self.process = subprocess.Popen([tilewing], cwd=folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def window(self):
        """The game's window, focused. Ask for it once the title is on screen, when the
        window is surely mapped."""
        def focused():
            if self.process.poll() is not None:
                fail("the game ended before its window showed; its stderr:\n" + self.errors())
            # xdotool exits with status 1 both when nothing matches and when a window
            # vanishes while it is being looked at: either way, look again.
            try:
                found = run("xdotool", "search", "--onlyvisible", "--name", "^Tilewing$").split()
                xdotool("windowfocus", "--sync", found[0])
            except subprocess.CalledProcessError:
                return None
            return int(found[0])
        return wait_until("the game's window", focused)

    def wait_exit(self, seconds):
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail("the game did not end within %.1f s" % seconds)
        self.stderr.close()
        if re.search(os.environ["SANITIZER_REPORT"], self.errors()):
            fail("a sanitizer reported, status %d, stderr:\n%s" % (status, self.errors()))
        return status

    def errors(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def linked_media(media):
    folder = tempfile.mkdtemp(prefix="tilewing-window-")
    os.symlink(media, os.path.join(folder, "media"))
    return folder


def wait_for_picture(what, folder, expected, ignore=None):
    """The first screenshot that shows the expected picture."""
    def shows():
        shot = screenshot(folder)
        return shot if same_share(shot, expected, ignore) >= SAME_SHARE else None
    shot = wait_until(what + " on screen", shows)
    print(what + " on screen")
    return shot


def wait_for_title(game, media):
    wait_for_picture("the title picture", game.folder,
                     picture(os.path.join(media, "gametitle.bmp")))


def check_music(audio, music, what):
    score, _ = best_match(audio, music)
    if score < MUSIC_MATCH:
        fail("%s not found in the audio (best match %.2f)" % (what, score))
    print("%s heard (match %.2f)" % (what, score))


def play(tilewing, media):
    folder = linked_media(media)
    game = Game(tilewing, folder)
    try:
        wait_for_title(game, media)
        game.window()

        # The title music starts just before the title is first shown; its first half
        # second must be in the audio as the decoder gives it.
        title_shown = os.path.getsize(game.audio)
        title_music = decoded(os.path.join(media, "Funk Game Loop.mp3"), 0.5)
        wait_until("a second of audio at the title",
                   lambda: audio_seconds(game.audio, title_shown) >= 1.0)
        heard = captured(game.audio)
        if np.abs(heard).max() == 0:
            fail("the title plays silence")
        check_music(heard, title_music, "the title music")

        # A key press and release starts the stage over the background. The rock comes
        # in after about six seconds; until then only the ship and its shots are drawn.
        before_key = os.path.getsize(game.audio)
        tap("space")
        background = picture(os.path.join(media, "back01.jpg"))
        ship_box = SHIP_START + (SHIP_SIZE, SHIP_SIZE)
        start = wait_for_picture("the stage's background", folder, background, ship_box)
        keep(folder, start, "stage-start")

        # Down and right held: the ship leaves its start, and nothing else is drawn.
        hold(["Down", "Right"], 0.4)
        moved = screenshot(folder)
        keep(folder, moved, "moved")
        x, y, w, h = ship_box
        if differs(moved, background)[y:y + h, x:x + w].mean() > 1 - SAME_SHARE:
            fail("the ship is still at its start")
        ship = box(differs(moved, background))
        if ship is None or ship[0] <= x or ship[1] <= y or ship[2] - ship[0] > SHIP_SIZE + 8:
            fail("after down and right the ship is not alone, right of and below its start: "
                 + str(ship))
        print("ship moved to", ship[:2])

        # Fire held: shots fly out to the right of the ship, which stays put.
        xdotool("keydown", "z")
        time.sleep(0.5)
        fired = screenshot(folder)
        xdotool("keyup", "z")
        keep(folder, fired, "fired")
        drawn = box(differs(fired, background))
        if drawn is None or abs(drawn[0] - ship[0]) > 4 or drawn[2] - ship[2] < 2 * SHIP_SIZE:
            fail("no shots to the right of the ship: ship %s, drawn %s" % (ship, drawn))
        print("shots fired, drawn as far as x", drawn[2])

        # The stage music replaces the title music: a stretch matching the stage
        # music alone this closely leaves no room for the title music beside it.
        stage_music = decoded(os.path.join(media, "Movement Proposition.mp3"), 0.5)
        wait_until("audio after the key",
                   lambda: audio_seconds(game.audio, before_key) >= 2.0)
        check_music(captured(game.audio, before_key), stage_music, "the stage music")

        # Escape held ends the program at the start of the next frame.
        xdotool("keydown", "Escape")
        held_at = time.monotonic()
        status = game.wait_exit(ESCAPE_SECONDS + 1)
        took = time.monotonic() - held_at
        xdotool("keyup", "Escape")
        if status != 0 or took > ESCAPE_SECONDS:
            fail("Escape held: status %d after %.2f s, stderr:\n%s" % (status, took, game.errors()))
        print("Escape held: status 0 after %.2f s" % took)
    finally:
        game.stop()
    shutil.rmtree(folder)


def close(tilewing, media):
    folder = linked_media(media)
    game = Game(tilewing, folder)
    try:
        wait_for_title(game, media)
        window = game.window()
        ask_window_to_close(window)
        status = game.wait_exit(STEP_SECONDS)
        if status != 0:
            fail("closing the window at the title: status %d, stderr:\n%s" % (status, game.errors()))
        print("window closed at the title: status 0")
    finally:
        game.stop()
    shutil.rmtree(folder)


def window_geometry(window):
    """The window's left, top, width and height on the screen."""
    info = run("xwininfo", "-id", str(window))
    value = lambda label: int(re.search(label + r":\s*(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def wait_for_place(what, folder, window, frame):
    """The first screenshot that shows the frame in its scaled place in the window."""
    last = {}

    def placed():
        last["shot"] = screenshot(folder)
        last["why"] = fills_its_place(last["shot"], window, frame)
        return last["shot"] if last["why"] is None else None

    def why():
        keep(folder, last["shot"], "not-in-place")
        return "%s (the last screenshot is kept in %s)" % (last["why"], folder)
    shot = wait_until(what, placed, why=why)
    print(what)
    return shot


def screen(tilewing, media):
    """On a screen of any size the game makes one window of the screen's size and maps
    it, and the title picture fills its scaled place there, its pixels crisp and even,
    and is drawn again where another window covered it; the picture follows the window
    when another X client resizes it (where no window manager stands in the way)."""
    folder = linked_media(media)
    title = picture(os.path.join(media, "gametitle.bmp"))
    windows = TopLevelWindows()
    game = Game(tilewing, folder)
    try:
        width, height = screenshot(folder).shape[1::-1]
        wait_for_place("the title fills the %d x %d screen" % (width, height), folder,
                       (0, 0, width, height), title)
        window = game.window()
        windows.look()
        if windows.mapped != 1:
            fail("%d top-level windows were mapped, not one" % windows.mapped)
        if windows.made.count((width, height)) != 1:
            fail("the top-level windows made were of sizes %s: not one of the screen's"
                 % windows.made)
        print("one window made and mapped")

        cover_for_a_moment(width, height)
        wait_for_place("the title drawn again where a window covered it", folder,
                       (0, 0, width, height), title)

        if os.environ.get("XVFB_WINDOW_MANAGER", "none") == "none":
            xdotool("windowsize", "--sync", str(window), *map(str, RESIZED_TO[width, height]))
            resized = window_geometry(window)
            wait_for_place("the title fills the window resized to %d x %d" % resized[2:],
                           folder, resized, title)

        ask_window_to_close(window)
        status = game.wait_exit(STEP_SECONDS)
        if status != 0:
            fail("closing the window: status %d, stderr:\n%s" % (status, game.errors()))
    finally:
        game.stop()
        windows.close()
    shutil.rmtree(folder)


def window_gone(tilewing, media, what, how, in_play, reason):
    """A window that goes away without a close ends the game as a close does, and the
    log says why."""
    folder = linked_media(media)
    game = Game(tilewing, folder)
    try:
        wait_for_title(game, media)
        window = game.window()
        if in_play:
            tap("space")
            wait_for_picture("the stage's background", folder,
                             picture(os.path.join(media, "back01.jpg")),
                             SHIP_START + (SHIP_SIZE, SHIP_SIZE))
        how(window)
        status = game.wait_exit(STEP_SECONDS)
        errors = game.errors()
        if status != 0 or reason not in errors:
            fail("%s: status %d, stderr:\n%s" % (what, status, errors))
        print("%s: status 0, and on stderr:" % what,
              next(line for line in errors.splitlines() if reason in line))
    finally:
        game.stop()
    shutil.rmtree(folder)


def destroyed(tilewing, media):
    window_gone(tilewing, media, "the window destroyed in play", destroy_window, True,
                "destroyed the window")


def killed(tilewing, media):
    window_gone(tilewing, media, "the game's X connection cut at the title", kill_client, False,
                "connection to the X server was cut")


def missing_map(tilewing, media):
    folder = tempfile.mkdtemp(prefix="tilewing-window-")
    shutil.copytree(media, os.path.join(folder, "media"))
    os.remove(os.path.join(folder, "media", "map01.dat"))
    game = Game(tilewing, folder)
    try:
        # Until it ends, the screen stays black: the window never shows a frame.
        looks = 0
        while game.process.poll() is None:
            if screenshot(folder).max() > 0:
                fail("something was presented without a map")
            looks += 1
        status = game.wait_exit(STEP_SECONDS)
    finally:
        game.stop()
    errors = game.errors()
    if status != 1 or MAP_ERROR not in errors:
        fail("without map01.dat: status %d, stderr:\n%s" % (status, errors))
    if os.path.exists(game.audio) and np.abs(captured(game.audio)).max() > 0:
        fail("something was played without a map")
    print("without map01.dat: status 1, the screen black in %d screenshots, and on stderr:"
          % looks, next(line for line in errors.splitlines() if MAP_ERROR in line))
    shutil.rmtree(folder)


CASES = {"play": play, "close": close, "destroyed": destroyed, "killed": killed,
         "missing-map": missing_map, "screen": screen}

if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in CASES or "SANITIZER_REPORT" not in os.environ:
        fail("usage: SANITIZER_REPORT=... game_window.py %s TILEWING MEDIA_DIR" % "|".join(CASES))
    set_long_repeat_delay()
    CASES[sys.argv[1]](os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3]))
