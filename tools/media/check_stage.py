"""Checks of the stage that the generator runs before it writes anything.

passage_open: can the ship get through the whole map? The search keeps every ship
position the player could have reached, frame by frame, at the game's speeds (the
map scrolls 2 pixels a frame, the ship moves 4), and drops those that touch a wall.
The game itself tests only two points of the ship's hit box against walls; with
`margin` set the search is stricter and tests the whole box grown by that many
pixels, so the passage is open for a player who trusts the picture, not the points.

patterns_leave: does every enemy type fly into the screen and leave it again?
"""

import math

import numpy as np

SCROLL_START = -640
SCROLL_STEP = 2
SHIP_STEP = 4
SHIP_START = (0, 200)
SHIP_MAX_X, SHIP_MAX_Y = 608, 448
HIT_LEFT, HIT_TOP, HIT_RIGHT, HIT_BOTTOM = 16, 22, 48, 42  # the two tested points
TILE = 32
ROWS = 15


def _solid(rows):
    return np.array([[ch.isupper() for ch in row] for row in rows], dtype=bool)


def _cells_at(solid, map_x, map_y):
    """Solid test of many points, with the game's truncation toward zero."""
    width = solid.shape[1]
    col = np.trunc(map_x / TILE).astype(int)
    row = np.trunc(map_y / TILE).astype(int)
    inside = (col >= 0) & (col < width) & (row >= 0) & (row < ROWS)
    hit = np.zeros(np.broadcast(col, row).shape, dtype=bool)
    c = np.broadcast_to(col, hit.shape)[inside]
    r = np.broadcast_to(row, hit.shape)[inside]
    hit[inside] = solid[r, c]
    return hit


def _blocked(solid, scroll, xs, ys, margin):
    x = xs[:, None].astype(float)
    y = ys[None, :].astype(float)
    if margin is None:
        return _cells_at(solid, scroll + x + HIT_LEFT, y + HIT_TOP) | _cells_at(
            solid, scroll + x + HIT_RIGHT, y + HIT_BOTTOM
        )
    left, right = scroll + x + HIT_LEFT - margin, scroll + x + HIT_RIGHT - 1 + margin
    top, bottom = y + HIT_TOP - margin, y + HIT_BOTTOM - 1 + margin
    blocked = np.zeros((len(xs), len(ys)), dtype=bool)
    # The box spans at most three columns and two rows: test its corners and the
    # points between them one tile apart.
    for fx in (0.0, 0.5, 1.0):
        for fy in (0.0, 0.5, 1.0):
            px = np.floor(left + (right - left) * fx)
            py = np.floor(top + (bottom - top) * fy)
            blocked |= _cells_at(solid, np.maximum(px, 0), py) & (px >= 0)
    return blocked


def passage_open(rows, margin=None):
    """The first scroll position at which no ship position is left, or None."""
    solid = _solid(rows)
    xs = np.arange(0, SHIP_MAX_X + 1, SHIP_STEP)
    ys = np.arange(0, SHIP_MAX_Y + 1, SHIP_STEP)
    reach = np.zeros((len(xs), len(ys)), dtype=bool)
    reach[SHIP_START[0] // SHIP_STEP, SHIP_START[1] // SHIP_STEP] = True
    end = solid.shape[1] * TILE
    scroll = SCROLL_START
    while scroll < end:
        grown = reach.copy()
        grown[1:, :] |= reach[:-1, :]
        grown[:-1, :] |= reach[1:, :]
        step = grown.copy()
        step[:, 1:] |= grown[:, :-1]
        step[:, :-1] |= grown[:, 1:]
        scroll += SCROLL_STEP  # the wall test sees the scroll of after this frame's move
        reach = step & ~_blocked(solid, scroll, xs, ys, margin)
        if not reach.any():
            return scroll
    return None


def _fly(steps, start_y, ship, frames):
    """Frames until the enemy is freed, and whether it came into view."""
    x, y = 640.0, float(start_y)
    index, left = 0, steps[0][0]
    seen = False
    for frame in range(frames):
        _, sx, sy = steps[index]
        if sx >= 20:
            dx, dy = ship[0] - x, ship[1] - y
            d = math.hypot(dx, dy)
            s = sx // 100
            vx, vy = (dx / d * s, dy / d * s) if d else (0.0, 0.0)
        else:
            vx, vy = sx, sy
        x, y = x + vx, y + vy
        if left > 0:
            left -= 1
        else:
            index = (index + 1) % len(steps)
            left = steps[index][0]
        seen |= x < 640 - 32 and -32 < y < 480
        if x < -32 or x > 650 or y < -32 or y > 480:
            return frame, seen
    return None, seen


def patterns_leave(patterns, frames=1500):
    """Problems found, as text: types that never show or never leave the screen."""
    problems = []
    ships = [(0, 0), (0, 200), (300, 448), (600, 100), (600, 440)]
    for kind, steps in enumerate(patterns):
        if steps[0][1] >= 0:  # aimed codes are positive too
            problems.append(f"type {kind} does not enter leftward")
        for start_row in (1, 7, 13):
            for ship in ships:
                gone, seen = _fly(steps, start_row * TILE, ship, frames)
                if gone is None or not seen:
                    problems.append(f"type {kind} from row {start_row}, ship at {ship}: "
                                    f"{'never seen' if not seen else 'never leaves'}")
    return problems
