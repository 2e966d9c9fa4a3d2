"""The stage: the cave map "map01.dat" and the enemy flight patterns "zako01.pat".

The map is built from a few hand-placed key columns (how thick the ceiling and the
floor are), a seeded wobble between them, rock formations and a metal base in the
middle, and waves of enemies. Tile letters are chosen from each solid cell's open
sides, so the walls join up without a map author placing every letter by hand.
"""

import random

WIDTH = 250  # (250 * 32 + 640) / 2 frames = 72 s of map at 60 frames a second
ROWS = 15
SEED = 20240611

# Rock tiles: letters "A".."P" are rock with open (lit) sides given by a bit mask.
OPEN_UP, OPEN_RIGHT, OPEN_DOWN, OPEN_LEFT = 1, 2, 4, 8
ROCK_BY_MASK = "ABCDEFGHIJKLMNOP"
ROCK_INTERIOR_VARIANTS = "QRS"  # deep rock with crystals, veins, fossils
ROCK_CEILING_DRIPS = "T"  # underside of a ceiling, with drips
ROCK_FLOOR_MOSS = "U"  # top of a floor, with moss
METAL_INTERIOR = "V"
METAL_SURFACE = "W"  # open above or below
METAL_GIRDER = "X"  # open left or right
METAL_LAMP = "Y"  # a surface with a warning lamp, now and then
METAL_HAZARD = "Z"  # the end of a pillar, open on three sides

# (column, ceiling rows, floor rows); in between the thickness runs linearly.
KEYS = [
    (0, 0, 0),
    (18, 0, 0),
    (24, 1, 1),
    (34, 2, 2),
    (44, 3, 1),
    (54, 1, 3),
    (64, 3, 2),
    (72, 2, 4),
    (80, 4, 4),
    (86, 6, 4),
    (94, 3, 7),
    (102, 7, 3),
    (108, 5, 4),
    (113, 1, 1),
    (137, 1, 1),
    (141, 2, 2),
    (176, 2, 2),
    (180, 3, 3),
    (188, 6, 2),
    (196, 2, 6),
    (204, 6, 3),
    (212, 3, 6),
    (220, 4, 4),
    (228, 2, 2),
    (238, 1, 1),
    (WIDTH - 1, 0, 0),
]

# Stretches where the walls keep to their key line, with no wobble.
STEADY = [(0, 24), (84, 110), (140, 178), (238, WIDTH)]
MIN_GAP = 4  # open rows left by the wobble

METAL_FROM, METAL_TO = 140, 178  # the base: its walls are metal

# Rock formations in the big cavern and a few stalactites: (column, row, columns, rows).
ROCKS = [
    (58, 3, 1, 2),
    (67, 9, 2, 2),
    (118, 5, 3, 4),
    (125, 1, 2, 4),
    (131, 9, 3, 5),
    (192, 9, 1, 2),
]
# The base's pillars: (column, first open row, last open row); metal everywhere
# else in that column between ceiling and floor.
GATES = [
    (150, 7, 11),
    (151, 7, 11),
    (158, 3, 7),
    (159, 3, 7),
    (166, 5, 9),
    (167, 5, 9),
]

# Waves: (first column, enemy type 0..7, rows, columns between enemies, count).
# Each enemy enters as its column reaches the right edge of the screen.
WAVES = [
    (26, 0, [5], 2, 5),
    (36, 0, [9], 2, 5),
    (48, 1, [4, 10], 0, 1),
    (52, 1, [7], 0, 1),
    (60, 2, [5, 8, 11], 0, 1),
    (66, 0, [6], 2, 4),
    (74, 1, [5, 9], 2, 3),
    (88, 3, [6], 6, 3),
    (106, 2, [6, 8], 0, 1),
    (114, 4, [2], 3, 4),
    (122, 5, [10], 0, 1),
    (124, 5, [11], 0, 1),
    (129, 4, [4], 2, 3),
    (136, 6, [3, 11], 0, 1),
    (144, 7, [6], 0, 1),
    (148, 3, [4], 0, 1),
    (154, 6, [9], 3, 2),
    (162, 7, [9], 0, 1),
    (170, 6, [4, 10], 2, 2),
    (174, 7, [7], 0, 1),
    (182, 0, [6], 2, 4),
    (190, 1, [5], 3, 3),
    (198, 2, [4, 6, 8], 0, 1),
    (206, 5, [8], 4, 2),
    (214, 4, [7], 3, 3),
    (222, 3, [6, 9], 0, 1),
    (226, 6, [5, 9], 0, 1),
    (230, 0, [3], 2, 4),
    (231, 0, [11], 2, 4),
]


def _wobble(rng):
    """A slow wobble of -1, 0 or +1 rows, held for a few columns at a time."""
    out = []
    while len(out) < WIDTH:
        out += [rng.choice((-1, 0, 0, 1))] * rng.randint(3, 6)
    return out[:WIDTH]


def _wall_thickness():
    rng = random.Random(SEED)
    ceiling, floor = [], []
    for (c0, t0, b0), (c1, t1, b1) in zip(KEYS, KEYS[1:]):
        for c in range(c0, c1):
            f = (c - c0) / (c1 - c0)
            ceiling.append(round(t0 + (t1 - t0) * f))
            floor.append(round(b0 + (b1 - b0) * f))
    ceiling.append(KEYS[-1][1])
    floor.append(KEYS[-1][2])
    ceiling_wobble, floor_wobble = _wobble(rng), _wobble(rng)
    for c in range(WIDTH):
        if any(a <= c < b for a, b in STEADY):
            continue
        t = ceiling[c] + ceiling_wobble[c]
        b = floor[c] + floor_wobble[c]
        t, b = max(t, 0), max(b, 0)
        if ROWS - t - b >= MIN_GAP:
            ceiling[c], floor[c] = t, b
    return ceiling, floor


def _solid_cells(ceiling, floor):
    """Which cells are solid, and of which material ('r' rock, 'm' metal)."""
    cells = [[None] * WIDTH for _ in range(ROWS)]
    for c in range(WIDTH):
        material = "m" if METAL_FROM <= c < METAL_TO else "r"
        for r in range(ROWS):
            if r < ceiling[c] or r >= ROWS - floor[c]:
                cells[r][c] = material
    for c0, r0, w, h in ROCKS:
        for c in range(c0, c0 + w):
            for r in range(r0, r0 + h):
                cells[r][c] = "r"
    for c, top, bottom in GATES:
        for r in range(ceiling[c], ROWS - floor[c]):
            if not top <= r <= bottom:
                cells[r][c] = "m"
    return cells


def _open_sides(cells, r, c):
    """Sides of a solid cell that face an empty cell (the map's edges count as rock)."""
    mask = 0
    sides = ((OPEN_UP, -1, 0), (OPEN_RIGHT, 0, 1), (OPEN_DOWN, 1, 0), (OPEN_LEFT, 0, -1))
    for bit, dr, dc in sides:
        rr, cc = r + dr, c + dc
        if 0 <= rr < ROWS and 0 <= cc < WIDTH and cells[rr][cc] is None:
            mask |= bit
    return mask


def _tile_letter(cells, r, c, rng):
    mask = _open_sides(cells, r, c)
    if cells[r][c] == "m":
        if mask == 0:
            return METAL_INTERIOR
        if bin(mask).count("1") >= 3:
            return METAL_HAZARD
        if mask & (OPEN_LEFT | OPEN_RIGHT):
            return METAL_GIRDER
        return METAL_LAMP if c % 4 == 0 else METAL_SURFACE
    if mask == 0 and rng.random() < 0.18:
        return rng.choice(ROCK_INTERIOR_VARIANTS)
    if mask == OPEN_DOWN and rng.random() < 0.3:
        return ROCK_CEILING_DRIPS
    if mask == OPEN_UP and rng.random() < 0.3:
        return ROCK_FLOOR_MOSS
    return ROCK_BY_MASK[mask]


def build_map():
    """The 15 rows of the map as strings of WIDTH characters, and the enemies that
    would stand in a wall (as text)."""
    ceiling, floor = _wall_thickness()
    cells = _solid_cells(ceiling, floor)
    rng = random.Random(SEED + 1)
    rows = [
        [_tile_letter(cells, r, c, rng) if cells[r][c] else "." for c in range(WIDTH)]
        for r in range(ROWS)
    ]
    problems = []
    for first, kind, wave_rows, spacing, count in WAVES:
        for i in range(count):
            c = first + i * spacing
            for r in wave_rows:
                if rows[r][c] != ".":
                    problems.append(f"enemy of type {kind} at column {c}, row {r} is in a wall")
                rows[r][c] = str(kind + 1)
    return ["".join(row) for row in rows], problems


def map_text(rows):
    return "\r\n".join([str(len(rows[0]))] + rows) + "\r\n"


# Enemy flight patterns, one list of (frames, speedX, speedY) a type. A step lasts
# frames + 1 frames; speed codes -19..19 fly at that speed-table entry, codes of 20
# and more home in on the ship at entry code / 100. Every type enters leftward and
# ends in a long fixed flight that takes it off the screen.
PATTERNS = [
    # 0 drifter: a wave line leftward
    [(12, -3, -2), (12, -3, 2), (12, -3, 2), (12, -3, -2)],
    # 1 dart: rushes in, brakes, dives at the ship, then streaks away
    [(30, -5, 0), (16, -1, 0), (40, 600, 0), (300, -7, 0)],
    # 2 jelly: bobs along at the scroll's pace, like something living in the cave
    [(30, -2, 1), (30, -2, -1)],
    # 3 mine: slides in, stops, creeps after the ship, then drops away
    [(24, -4, 0), (30, 0, 0), (90, 200, 0), (300, -5, 1)],
    # 4 beetle: swoops down and back up while crossing
    [(20, -4, 0), (24, -3, 4), (10, -4, 0), (24, -3, -4)],
    # 5 spinner: flies in and loops once, then leaves
    [(26, -5, 0), (8, -4, -2), (8, -2, -3), (8, 0, -2), (8, 1, 0),
     (8, 0, 2), (8, -2, 3), (8, -4, 2), (8, -5, 0), (300, -6, 0)],
    # 6 bat: a quick swoop straight at the ship, then away
    [(20, -6, 0), (50, 400, 0), (10, -2, -3), (300, -8, 0)],
    # 7 gunship: slows to hover by the right edge, sways, then pulls out leftward
    [(40, -3, 0), (60, -1, 0), (40, -1, -1), (40, -1, 1),
     (40, -1, 1), (40, -1, -1), (300, -4, 0)],
]


def patterns_text():
    lines = [str(len(PATTERNS))]
    for steps in PATTERNS:
        lines.append(str(len(steps)))
        lines.extend(f"{f},{sx},{sy}" for f, sx, sy in steps)
    return "\r\n".join(lines) + "\r\n"
