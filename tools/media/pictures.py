"""Every picture of the game, drawn from code.

Sprites are drawn four times larger on a transparent canvas and scaled down, then
flattened onto the game's colour key: pure black (0, 0, 0) wherever the sprite is
transparent, and never pure black where it shows (a dark pixel becomes (1, 1, 1)).
Tiles and the formation's armour are drawn opaque, so what looks solid is solid.
"""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SCALE = 4  # sprites are drawn at this many times their size, then scaled down
MIN_ALPHA = 40  # coverage below this (of 255) is left transparent
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SCREEN = (640, 480)
SEED = 7031


# --- helpers ---------------------------------------------------------------------


class Sprite:
    """A transparent canvas measured in the sprite's own pixels."""

    def __init__(self, width, height):
        self.size = (width, height)
        self.image = Image.new("RGBA", (width * SCALE, height * SCALE), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def _pts(points):
        return [(x * SCALE, y * SCALE) for x, y in points]

    def polygon(self, points, fill, outline=None, width=1):
        self.draw.polygon(self._pts(points), fill=fill)
        if outline:
            pts = self._pts(points)
            self.draw.line(pts + pts[:1], fill=outline, width=int(width * SCALE), joint="curve")

    def ellipse(self, box, fill, outline=None, width=1):
        x0, y0, x1, y1 = box
        self.draw.ellipse(
            [x0 * SCALE, y0 * SCALE, x1 * SCALE, y1 * SCALE],
            fill=fill,
            outline=outline,
            width=int(width * SCALE),
        )

    def circle(self, cx, cy, r, fill, outline=None, width=1):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def rect(self, box, fill, outline=None, width=1):
        x0, y0, x1, y1 = box
        self.draw.rectangle(
            [x0 * SCALE, y0 * SCALE, x1 * SCALE - 1, y1 * SCALE - 1],
            fill=fill,
            outline=outline,
            width=int(width * SCALE),
        )

    def line(self, points, fill, width=1):
        self.draw.line(self._pts(points), fill=fill, width=max(1, int(width * SCALE)))

    def glow(self, cx, cy, r, base, colour, steps=6):
        """Soft round light on `base`: rings ever closer to `colour` toward the centre."""
        for i in range(steps):
            f = (i + 1) / steps
            ring = tuple(round(b + (c - b) * f) for b, c in zip(base, colour))
            self.circle(cx, cy, r * (1 - i / steps), ring + (255,))

    def flat(self):
        """The sprite at its own size on the colour key."""
        return key_out(self.image.resize(self.size, Image.BOX))


def key_out(rgba):
    """RGB on the colour key: transparent pixels pure black, visible ones never."""
    out = Image.new("RGB", rgba.size)
    src, dst = rgba.load(), out.load()
    for y in range(rgba.size[1]):
        for x in range(rgba.size[0]):
            r, g, b, a = src[x, y]
            if a < MIN_ALPHA:
                dst[x, y] = (0, 0, 0)
            else:
                # Faint edges darken toward the (dark) scenery behind them.
                f = a / 255
                c = (round(r * f), round(g * f), round(b * f))
                dst[x, y] = c if c != (0, 0, 0) else (1, 1, 1)
    return out


def no_black(rgb):
    """An opaque picture with every pure black pixel lifted to (1, 1, 1)."""
    px = rgb.load()
    for y in range(rgb.size[1]):
        for x in range(rgb.size[0]):
            if px[x, y] == (0, 0, 0):
                px[x, y] = (1, 1, 1)
    return rgb


def strip(frames):
    """Pictures of one size side by side, in one row."""
    w, h = frames[0].size
    out = Image.new("RGB", (w * len(frames), h))
    for i, f in enumerate(frames):
        out.paste(f, (i * w, 0))
    return out


def shade(colour, f):
    return tuple(max(0, min(255, round(c * f))) for c in colour[:3])


def font(name, size):
    return ImageFont.truetype(FONT_DIR + name, size)


# --- the ship and its shot ---------------------------------------------------------

HULL = (196, 206, 226)
HULL_DARK = (84, 96, 130)
TRIM = (242, 146, 44)
CANOPY = (96, 224, 255)


def ship_frame(frame):
    """64 x 64, nose to the right; the 32 x 20 hit box is x 16..48, y 22..42."""
    s = Sprite(64, 64)
    flame = 7 if frame == 0 else 11
    s.polygon([(14, 28), (14 - flame, 32), (14, 36)], (255, 120, 40, 255))
    s.polygon([(14, 30), (14 - flame * 0.6, 32), (14, 34)], (255, 240, 170, 255))
    # wings, swept back above and below the body
    s.polygon([(22, 27), (14, 15), (21, 15), (38, 27)], HULL_DARK, (150, 165, 200), 0.7)
    s.polygon([(22, 37), (14, 49), (21, 49), (38, 37)], HULL_DARK, (150, 165, 200), 0.7)
    s.rect((14, 15, 21, 17), TRIM)
    s.rect((14, 47, 21, 49), TRIM)
    # body and nose
    s.polygon([(12, 26), (40, 24), (56, 30), (58, 32), (56, 35), (40, 40), (12, 38)],
              HULL, (120, 134, 170), 0.8)
    s.polygon([(12, 33), (40, 33), (56, 33), (40, 40), (12, 38)], shade(HULL, 0.78))
    s.polygon([(32, 26), (42, 25), (50, 30), (34, 31)], CANOPY, (30, 90, 140), 0.6)
    s.line([(35, 27), (42, 27)], (220, 250, 255, 255), 0.8)
    s.rect((12, 29, 16, 35), (110, 120, 150))
    s.line([(20, 32), (30, 32)], TRIM, 1.2)
    # the gun under the nose, where the shots leave
    s.rect((40, 38, 58, 41), (150, 160, 185), (70, 80, 110), 0.5)
    return s.flat()


def shot_picture():
    """64 x 16; its 48 x 12 hit box is x 8..56, y 2..14."""
    s = Sprite(64, 16)
    s.ellipse((6, 3, 60, 13), (30, 110, 255, 150))
    s.ellipse((10, 4.5, 59, 11.5), (110, 210, 255, 230))
    s.ellipse((18, 6.2, 57, 9.8), (255, 255, 255, 255))
    return s.flat()


# --- explosions ------------------------------------------------------------------


def explosion_frames(size, seed):
    """Four pictures: a flash, the fireball, its break-up and the last smoke."""
    rng = random.Random(seed)
    frames = []
    c = size / 2
    for i in range(4):
        s = Sprite(size, size)
        grow = (0.45, 0.75, 0.92, 1.0)[i] * size / 2
        puffs = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.2, 0.6)) for _ in range(7)]
        outer = ((255, 230, 120), (255, 150, 40), (200, 70, 30), (110, 60, 50))[i]
        inner = ((255, 255, 255), (255, 240, 170), (255, 170, 60), (170, 90, 60))[i]
        for angle, dist in puffs:
            px = c + math.cos(angle) * dist * grow
            py = c + math.sin(angle) * dist * grow
            r = grow * (0.55 - 0.08 * i) * rng.uniform(0.8, 1.1)
            s.circle(px, py, r, outer + (255,))
        s.circle(c, c, grow * (0.6 - 0.12 * i), inner + (255,))
        if i >= 1:
            for _ in range(4 + 2 * i):
                a = rng.uniform(0, 2 * math.pi)
                d = grow * rng.uniform(0.75, 0.98)
                s.circle(c + math.cos(a) * d, c + math.sin(a) * d, size / 40 + 0.6,
                         (255, 220, 140, 255))
        if i == 3:
            for angle, dist in puffs[:4]:
                s.circle(c + math.cos(angle) * dist * grow, c + math.sin(angle) * dist * grow,
                         grow * 0.25, (60, 52, 58, 255))
        frames.append(s.flat())
    return strip(frames)


# --- cave tiles -------------------------------------------------------------------

ROCK = (92, 70, 88)
ROCK_DARK = (58, 42, 60)
ROCK_LIGHT = (168, 132, 150)
ROCK_RIM = (214, 180, 170)
METAL = (78, 92, 110)
METAL_LIGHT = (150, 170, 190)
METAL_DARK = (40, 48, 62)


def rock_base(rng):
    img = Image.new("RGB", (32, 32), ROCK)
    d = ImageDraw.Draw(img)
    for _ in range(14):
        x, y = rng.randrange(32), rng.randrange(32)
        r = rng.randint(2, 5)
        col = shade(ROCK, rng.uniform(0.7, 1.2))
        d.ellipse([x - r, y - r, x + r, y + r], fill=col)
    for _ in range(3):
        x, y = rng.randrange(32), rng.randrange(32)
        d.line([x, y, x + rng.randint(-8, 8), y + rng.randint(-8, 8)], fill=ROCK_DARK)
    return img, d


def rock_tile(mask, rng, extra=None):
    """A rock cell, its open sides (bit 1 up, 2 right, 4 down, 8 left) lit as rims."""
    img, d = rock_base(rng)
    band = 5
    if mask & 1:  # floor top
        d.rectangle([0, 0, 31, band], fill=ROCK_LIGHT)
        d.line([0, 0, 31, 0], fill=ROCK_RIM)
        for x in range(0, 32, 4):
            d.line([x, band, x + 2, band + rng.randint(1, 3)], fill=ROCK_LIGHT)
    if mask & 4:  # ceiling underside
        d.rectangle([0, 31 - band, 31, 31], fill=shade(ROCK_LIGHT, 0.8))
        d.line([0, 31, 31, 31], fill=ROCK_RIM)
    if mask & 8:  # facing left
        d.rectangle([0, 0, band, 31], fill=shade(ROCK_LIGHT, 0.9))
        d.line([0, 0, 0, 31], fill=ROCK_RIM)
    if mask & 2:  # facing right
        d.rectangle([31 - band, 0, 31, 31], fill=shade(ROCK_LIGHT, 0.7))
        d.line([31, 0, 31, 31], fill=ROCK_RIM)
    if extra == "crystals":
        for _ in range(3):
            x, y = rng.randint(5, 26), rng.randint(5, 26)
            d.polygon([(x, y - 5), (x + 3, y), (x, y + 5), (x - 3, y)], fill=(90, 220, 230))
            d.line([x, y - 4, x, y + 3], fill=(200, 255, 255))
    elif extra == "veins":
        for _ in range(2):
            x = rng.randint(0, 31)
            pts = [(x, 0)]
            for y in range(4, 33, 4):
                x = max(0, min(31, x + rng.randint(-3, 3)))
                pts.append((x, y))
            d.line(pts, fill=(200, 120, 60), width=1)
    elif extra == "fossil":
        d.arc([9, 9, 23, 23], 0, 300, fill=(190, 170, 140))
        d.arc([12, 12, 20, 20], 60, 360, fill=(190, 170, 140))
    elif extra == "drips":
        for x in (5, 14, 24):
            d.polygon([(x - 2, 26), (x + 2, 26), (x, 31)], fill=(120, 200, 220))
    elif extra == "moss":
        for x in range(1, 31, 3):
            d.line([x, 0, x + rng.randint(-1, 1), rng.randint(2, 5)], fill=(80, 190, 90))
    return no_black(img)


def metal_tile(kind):
    img = Image.new("RGB", (32, 32), METAL)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 31], outline=METAL_DARK)
    d.line([1, 1, 30, 1], fill=METAL_LIGHT)
    d.line([1, 1, 1, 30], fill=METAL_LIGHT)
    for x, y in ((4, 4), (27, 4), (4, 27), (27, 27)):
        d.rectangle([x - 1, y - 1, x, y], fill=METAL_LIGHT)
    if kind == "surface":
        d.rectangle([0, 12, 31, 19], fill=METAL_DARK)
        d.line([0, 13, 31, 13], fill=METAL_LIGHT)
    elif kind == "girder":
        d.rectangle([8, 0, 23, 31], fill=shade(METAL, 0.8), outline=METAL_DARK)
        for y in range(0, 32, 8):
            d.line([8, y, 23, y + 8], fill=METAL_LIGHT)
            d.line([23, y, 8, y + 8], fill=METAL_LIGHT)
    elif kind == "lamp":
        d.rectangle([0, 12, 31, 19], fill=METAL_DARK)
        d.ellipse([11, 10, 20, 21], fill=(255, 80, 60), outline=(255, 200, 160))
    elif kind == "hazard":
        for x in range(-32, 32, 8):
            d.polygon([(x, 31), (x + 4, 31), (x + 36, 0), (x + 32, 0)], fill=(230, 190, 40))
        d.rectangle([0, 0, 31, 31], outline=METAL_DARK)
    return no_black(img)


def tile_picture():
    """256 x 128: the 26 tiles "A".."Z" in rows of 8, the last 6 pieces unused."""
    rng = random.Random(SEED)
    tiles = [rock_tile(mask, rng) for mask in range(16)]  # "A".."P"
    tiles += [rock_tile(0, rng, "crystals"), rock_tile(0, rng, "veins"),
              rock_tile(0, rng, "fossil")]  # "Q" "R" "S"
    tiles += [rock_tile(4, rng, "drips"), rock_tile(1, rng, "moss")]  # "T" "U"
    tiles += [metal_tile(k) for k in ("plate", "surface", "girder", "lamp", "hazard")]
    out = Image.new("RGB", (256, 128))
    for k, t in enumerate(tiles):
        out.paste(t, ((k % 8) * 32, (k // 8) * 32))
    return out


# --- small enemies ----------------------------------------------------------------


def enemy_drifter(s, f):  # red saucer
    s.ellipse((3, 12, 29, 22), (200, 50, 50, 255), (255, 140, 120, 255), 0.8)
    s.ellipse((10, 7, 22, 17), (255, 180, 160, 255), (120, 30, 30, 255), 0.6)
    for i in range(4):
        x = 6 + i * 6.5
        on = (i + f) % 2 == 0
        s.circle(x, 18, 1.4, (255, 240, 120, 255) if on else (120, 60, 40, 255))


def enemy_dart(s, f):  # green arrow
    s.polygon([(2, 16), (24, 6), (20, 16), (24, 26)], (70, 190, 90, 255), (190, 255, 170, 255), 0.7)
    s.polygon([(12, 16), (26, 12), (26, 20)], (40, 120, 60, 255))
    flame = 5 if f == 0 else 3
    s.polygon([(25, 13), (25 + flame, 16), (25, 19)], (255, 200, 80, 255))
    s.circle(10, 16, 2, (255, 255, 200, 255))


def enemy_jelly(s, f):  # violet floating orb
    s.ellipse((6, 4, 26, 20), (150, 70, 210, 255), (220, 170, 255, 255), 0.8)
    s.ellipse((10, 7, 17, 12), (230, 200, 255, 255))
    for i, x in enumerate((9, 14, 19, 24)):
        sway = 2 if (i + f) % 2 else -2
        s.line([(x, 19), (x + sway, 24), (x, 29)], (190, 120, 240, 255), 1.3)


def enemy_mine(s, f):  # orange spiked mine
    for i in range(8):
        a = i * math.pi / 4 + (math.pi / 8 if f else 0)
        s.polygon([(16 + math.cos(a - 0.25) * 8, 16 + math.sin(a - 0.25) * 8),
                   (16 + math.cos(a) * 14, 16 + math.sin(a) * 14),
                   (16 + math.cos(a + 0.25) * 8, 16 + math.sin(a + 0.25) * 8)],
                  (255, 170, 60, 255))
    s.circle(16, 16, 8.5, (220, 110, 30, 255), (255, 210, 140, 255), 0.8)
    s.circle(16, 16, 3, (255, 60, 40, 255) if f == 0 else (255, 230, 120, 255))


def enemy_beetle(s, f):  # teal armoured beetle
    wing = 4 if f == 0 else 9
    s.ellipse((12, 16 - wing, 28, 16), (140, 240, 230, 200))
    s.ellipse((12, 16, 28, 16 + wing), (140, 240, 230, 200))
    s.ellipse((4, 9, 26, 23), (40, 150, 150, 255), (160, 255, 240, 255), 0.8)
    s.line([(15, 10), (15, 22)], (20, 80, 90, 255), 0.8)
    s.circle(6, 16, 3.5, (20, 90, 100, 255))
    s.circle(5, 14.5, 1.1, (255, 255, 255, 255))
    s.line([(4, 12), (1, 8)], (160, 255, 240, 255), 0.8)
    s.line([(4, 20), (1, 24)], (160, 255, 240, 255), 0.8)


def enemy_spinner(s, f):  # yellow ring
    s.circle(16, 16, 12, (240, 210, 50, 255), (255, 250, 190, 255), 0.8)
    s.circle(16, 16, 6, (0, 0, 0, 0))
    for i in range(4):
        a = i * math.pi / 2 + (math.pi / 4 if f else 0)
        s.circle(16 + math.cos(a) * 9, 16 + math.sin(a) * 9, 2, (200, 90, 20, 255))
    s.circle(16, 16, 2.5, (255, 255, 255, 255))


def enemy_bat(s, f):  # magenta bat
    tip = 4 if f == 0 else 26
    rim = (255, 150, 220, 255)
    s.polygon([(14, 15), (26, tip), (28, 14), (22, 17)], (210, 60, 160, 255), rim, 0.6)
    s.polygon([(14, 17), (26, 32 - tip), (28, 18), (22, 15)], (170, 40, 130, 255), rim, 0.6)
    s.ellipse((5, 11, 19, 21), (230, 90, 180, 255), (255, 190, 230, 255), 0.6)
    s.circle(9, 15, 1.5, (255, 255, 120, 255))
    s.circle(9, 18, 1.5, (255, 255, 120, 255))


def enemy_gunship(s, f):  # steel-blue heavy gunship
    s.polygon([(2, 12), (8, 6), (28, 6), (30, 10), (30, 22), (28, 26), (8, 26), (2, 20)],
              (90, 110, 160, 255), (180, 200, 240, 255), 0.8)
    s.rect((8, 13, 30, 19), (50, 64, 100, 255))
    s.rect((0, 14.5, 8, 17.5), (170, 180, 200, 255))
    s.rect((12, 8, 22, 11), (140, 200, 255, 255))
    s.circle(25, 22, 2, (255, 60, 60, 255) if f == 0 else (110, 30, 30, 255))
    s.circle(25, 10, 2, (110, 30, 30, 255) if f == 0 else (255, 60, 60, 255))


ENEMIES = [enemy_drifter, enemy_dart, enemy_jelly, enemy_mine,
           enemy_beetle, enemy_spinner, enemy_bat, enemy_gunship]


def enemy_picture():
    """512 x 128: 64 x 64 pieces, 8 across; pieces 2t and 2t + 1 are the two pictures
    of type t, the enemy in the piece's top-left 32 x 32."""
    out = Image.new("RGB", (512, 128))
    for t, draw in enumerate(ENEMIES):
        for f in range(2):
            s = Sprite(32, 32)
            draw(s, f)
            k = 2 * t + f
            out.paste(s.flat(), ((k % 8) * 64, (k // 8) * 64))
    return out


# --- the formation ----------------------------------------------------------------

LAYOUT = ["BNNHNHN", "HNNNNNN", "SSSNNNN", "BSSSSCN", "SSSNNNN", "HNNHNHN"]
ARMOUR = (88, 98, 120)
ARMOUR_LIGHT = (160, 172, 196)
ARMOUR_DARK = (46, 52, 70)
PLATE = (180, 132, 60)
PLATE_LIGHT = (240, 200, 110)
PLATE_DARK = (110, 70, 30)


def armour_cell(s, x, y, r, c, rng):
    s.rect((x, y, x + 32, y + 32), ARMOUR + (255,))
    # the hull's outline: lit along the machine's outer edges
    if r == 0:
        s.rect((x, y, x + 32, y + 3), ARMOUR_LIGHT + (255,))
    if r == 5:
        s.rect((x, y + 29, x + 32, y + 32), ARMOUR_DARK + (255,))
    if c == 6:
        s.rect((x + 29, y, x + 32, y + 32), ARMOUR_DARK + (255,))
    s.line([(x + 1, y + 16), (x + 31, y + 16)], ARMOUR_DARK + (255,), 0.8)
    s.line([(x + 16, y + 1), (x + 16, y + 31)], ARMOUR_DARK + (255,), 0.5)
    for px, py in ((4, 4), (28, 4), (4, 28), (28, 28)):
        s.circle(x + px, y + py, 1.1, ARMOUR_LIGHT + (255,))
    if rng.random() < 0.3:
        s.rect((x + 6, y + 20, x + 13, y + 25), (60, 200, 160, 255))


def plate_cell(s, x, y):
    """A breakable plate: bright, striped and cracked, so it reads as a target."""
    s.rect((x, y, x + 32, y + 32), PLATE_DARK + (255,))
    s.rect((x + 2, y + 2, x + 30, y + 30), PLATE + (255,), PLATE_LIGHT + (255,), 1)
    for i in range(3):
        s.line([(x + 5 + 9 * i, y + 27), (x + 11 + 9 * i, y + 5)], PLATE_DARK + (255,), 1.4)
    s.line([(x + 8, y + 8), (x + 14, y + 15), (x + 12, y + 22)], (70, 40, 20, 255), 0.7)


def gun_cell(s, x, y, r, c):
    """A turret cell: a dome with its barrel pointing at the player (left)."""
    armour_cell(s, x, y, r, c, random.Random(r * 7 + c))
    s.rect((x + 1, y + 13, x + 16, y + 19), (120, 130, 150, 255), (40, 40, 50, 255), 0.6)
    s.circle(x + 18, y + 16, 10, (190, 50, 50, 255), (255, 150, 120, 255), 1)
    s.circle(x + 18, y + 16, 4.5, (255, 220, 90, 255))
    s.circle(x + 17, y + 15, 1.6, (255, 255, 230, 255))


def core_cell(s, x, y):
    """The core: the one glowing heart of the machine."""
    s.rect((x, y, x + 32, y + 32), ARMOUR_DARK + (255,))
    s.circle(x + 16, y + 16, 15, (30, 90, 140, 255), (120, 230, 255, 255), 1.2)
    s.glow(x + 16, y + 16, 12, (30, 90, 140), (140, 250, 255), 7)
    s.circle(x + 16, y + 16, 4.5, (255, 255, 255, 255))


def frame_cell(s, x, y, r):
    """Open framework that shots pass through: a girder lattice with gaps."""
    colour = (150, 160, 176, 255)
    s.rect((x, y + 2, x + 32, y + 6), colour)
    s.rect((x, y + 26, x + 32, y + 30), colour)
    for i in range(4):
        x0 = x + i * 8
        s.line([(x0, y + 6), (x0 + 8, y + 26)], colour, 1.5)
        s.line([(x0 + 8, y + 6), (x0, y + 26)], colour, 1.5)
    if r == 0:  # the top corner: an antenna mast on the frame
        s.line([(x + 24, y + 2), (x + 24, y - 0.5)], colour, 1.5)


def formation_picture():
    """224 x 192: one machine of 7 x 6 cells whose look follows its layout."""
    rng = random.Random(SEED + 3)
    s = Sprite(224, 192)
    for r, row in enumerate(LAYOUT):
        for c, letter in enumerate(row):
            x, y = c * 32, r * 32
            if letter == "N":
                armour_cell(s, x, y, r, c, rng)
            elif letter == "S":
                plate_cell(s, x, y)
            elif letter == "H":
                gun_cell(s, x, y, r, c)
            elif letter == "C":
                core_cell(s, x, y)
            else:
                frame_cell(s, x, y, r)
    return s.flat()


def bullet_picture():
    """24 x 12: two 12 x 12 bullets; the first is the one the game draws."""
    s = Sprite(24, 12)
    for i, (outer, inner) in enumerate((((255, 60, 120), (255, 200, 230)),
                                        ((80, 140, 255), (210, 230, 255)))):
        cx = 6 + 12 * i
        s.circle(cx, 6, 5.5, outer + (255,))
        s.circle(cx, 6, 3.4, inner + (255,))
        s.circle(cx, 6, 1.6, (255, 255, 255, 255))
    return s.flat()


# --- full-screen pictures -----------------------------------------------------------


def starfield(rng, top=(4, 4, 20), bottom=(22, 10, 36), stars=260):
    img = Image.new("RGB", SCREEN)
    d = ImageDraw.Draw(img)
    for y in range(SCREEN[1]):
        f = y / (SCREEN[1] - 1)
        colour = tuple(round(a + (b - a) * f) for a, b in zip(top, bottom))
        d.line([0, y, SCREEN[0], y], fill=colour)
    for _ in range(stars):
        x, y = rng.randrange(SCREEN[0]), rng.randrange(SCREEN[1])
        v = rng.randint(70, 230)
        d.point((x, y), fill=(v, v, min(255, v + 20)))
    return img


def nebula(img, rng, colours, blobs=18, blur=40, strength=0.55):
    layer = Image.new("RGB", SCREEN)
    d = ImageDraw.Draw(layer)
    for _ in range(blobs):
        x, y = rng.randrange(SCREEN[0]), rng.randrange(SCREEN[1])
        r = rng.randint(40, 120)
        d.ellipse([x - r, y - r, x + r, y + r], fill=rng.choice(colours))
    layer = layer.filter(ImageFilter.GaussianBlur(blur))
    return ImageChops.add(img, layer.point(lambda v: round(v * strength)))


GLOW_STROKE = 2  # the dark outline round glowing words, in pixels


def glow_text(img, xy, text, face, colour, glow_colour, anchor="mm"):
    glow = Image.new("RGB", img.size)
    ImageDraw.Draw(glow).text(xy, text, font=face, fill=glow_colour, anchor=anchor)
    glow = glow.filter(ImageFilter.GaussianBlur(8))
    out = Image.composite(glow, img, glow.convert("L").point(lambda v: min(255, v * 2)))
    d = ImageDraw.Draw(out)
    d.text(xy, text, font=face, fill=colour, anchor=anchor, stroke_width=GLOW_STROKE,
           stroke_fill=shade(glow_colour, 0.5))
    return out


def cave_silhouette(img, rng, colour):
    d = ImageDraw.Draw(img)
    for top in (True, False):
        pts = []
        h = 40
        for x in range(0, SCREEN[0] + 33, 32):
            h = max(16, min(70, h + rng.randint(-14, 14)))
            pts.append((x, h if top else SCREEN[1] - h))
        edge = 0 if top else SCREEN[1]
        d.polygon([(0, edge)] + pts + [(SCREEN[0], edge)], fill=colour)


def title_picture():
    rng = random.Random(SEED + 10)
    img = nebula(starfield(rng), rng, [(60, 20, 90), (20, 40, 100), (90, 30, 60)])
    cave_silhouette(img, rng, (26, 18, 32))
    ship = ship_frame(1).resize((192, 192), Image.NEAREST)
    img.paste(ship, (224, 238), ship.convert("L").point(lambda v: 255 if v else 0))
    img = glow_text(img, (320, 140), "TILEWING", font("DejaVuSans-Bold.ttf", 96),
                    (255, 236, 200), (255, 120, 40))
    d = ImageDraw.Draw(img)
    d.text((320, 214), "a cave run to the machine at its end", font=font("DejaVuSans.ttf", 20),
           fill=(180, 200, 240), anchor="mm")
    img = glow_text(img, (320, 400), "PRESS ANY KEY", font("DejaVuSans-Bold.ttf", 30),
                    (255, 255, 255), (60, 160, 255))
    d = ImageDraw.Draw(img)
    d.text((320, 440), "arrows move    Z fires    hold Esc in flight to quit",
           font=font("DejaVuSans.ttf", 16), fill=(160, 170, 200), anchor="mm")
    return img


# The clear picture's words: (where, anchor, text, face, size). They keep to the
# top-left corner, the one part of the screen that the beaten formation never
# reaches as it sinks, wherever it was when its core went (the media test checks it).
CLEAR_TITLE = ((20, 6), "lt", "STAGE CLEAR", "DejaVuSans-Bold.ttf", 36)
CLEAR_SUBTITLE = ((22, 38), "lt", "the machine is going down", "DejaVuSans.ttf", 16)


def clear_word_boxes():
    """(text, (left, top, right, bottom)) for each of the clear picture's words."""
    d = ImageDraw.Draw(Image.new("RGB", SCREEN))
    boxes = []
    for (xy, anchor, text, face, size), stroke in ((CLEAR_TITLE, GLOW_STROKE),
                                                   (CLEAR_SUBTITLE, 0)):
        boxes.append((text, d.textbbox(xy, text, font=font(face, size), anchor=anchor,
                                       stroke_width=stroke)))
    return boxes


def clear_picture():
    rng = random.Random(SEED + 11)
    img = nebula(starfield(rng, (6, 14, 30), (10, 40, 50)), rng,
                 [(20, 90, 80), (30, 60, 120), (80, 90, 30)])
    xy, anchor, text, face, size = CLEAR_TITLE
    img = glow_text(img, xy, text, font(face, size), (230, 255, 230), (40, 220, 120), anchor)
    xy, anchor, text, face, size = CLEAR_SUBTITLE
    ImageDraw.Draw(img).text(xy, text, font=font(face, size), fill=(190, 230, 210),
                             anchor=anchor)
    return img


def over_picture():
    rng = random.Random(SEED + 12)
    img = nebula(starfield(rng, (20, 4, 6), (30, 8, 16)), rng,
                 [(110, 20, 20), (80, 20, 60), (120, 50, 10)])
    img = glow_text(img, (320, 90), "GAME OVER", font("DejaVuSans-Bold.ttf", 80),
                    (255, 225, 215), (230, 40, 30))
    d = ImageDraw.Draw(img)
    d.text((320, 152), "the cave keeps its secrets", font=font("DejaVuSans.ttf", 22),
           fill=(230, 190, 190), anchor="mm")
    return img


def background_picture():
    """The stage's backdrop: deep and dark, so everything in front stands out."""
    rng = random.Random(SEED + 13)
    img = starfield(rng, (3, 3, 12), (12, 6, 20), stars=180)
    img = nebula(img, rng, [(40, 16, 60), (14, 30, 66), (50, 20, 40)], blobs=14, strength=0.45)
    return img.point(lambda v: min(v, 150))


def all_pictures():
    """File name and picture, in the order the game loads them."""
    return [
        ("gametitle.bmp", title_picture()),
        ("ClearPic.bmp", clear_picture()),
        ("OverPic.bmp", over_picture()),
        ("jiki.bmp", strip([ship_frame(0), ship_frame(1)])),
        ("tama.bmp", shot_picture()),
        ("bakuen.bmp", explosion_frames(32, SEED + 1)),
        ("bakuenj.bmp", explosion_frames(48, SEED + 2)),
        ("teki01.bmp", formation_picture()),
        ("tekitama.bmp", bullet_picture()),
        ("map01.bmp", tile_picture()),
        ("zako01.bmp", enemy_picture()),
        ("back01.jpg", background_picture()),
    ]
