"""The two music loops, composed here as note lists and synthesised.

Each song is rendered on a circle of exactly one loop's length: a note or an echo
that rings past the loop's end is added back at its start, so the last sample leads
into the first as any two neighbouring samples do and the loop joins without a
click. Nothing is faded at either end.
"""

import math
import subprocess
import tempfile
from pathlib import Path

import numpy as np

from sounds import RATE, highpass, lowpass, write_wav

SEED = 909
PREROLL = 0.012  # seconds of the loop's end heard before its first downbeat


def hz(note):
    """Equal-tempered frequency of a MIDI note number (69 is A 440)."""
    return 440.0 * 2 ** ((note - 69) / 12)


def envelope(n, attack, decay_per_s, release, hold):
    """Attack, exponential decay while held, then a short release; n samples."""
    t = np.arange(n) / RATE
    env = np.exp(-t * decay_per_s)
    a = max(1, int(attack * RATE))
    env[:a] *= np.linspace(0, 1, a)
    h = int(hold * RATE)
    if h < n:
        env[h:] *= np.exp(-(t[h:] - t[h]) / release)
    return env


def additive(freq, n, harmonics, vibrato=0.0):
    """Sum of sines: harmonics maps harmonic number to (amplitude, decay per second)."""
    t = np.arange(n) / RATE
    f = freq * (1 + vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip(t * 4 - 0.6, 0, 1))
    phase = 2 * np.pi * np.cumsum(f) / RATE
    out = np.zeros(n)
    for k, (amp, decay) in harmonics.items():
        if freq * k < 12000:
            out += amp * np.exp(-t * decay) * np.sin(k * phase)
    return out


# --- instruments: each returns a mono note of `hold` seconds plus its release -------


def bass(note, hold):
    n = int((hold + 0.08) * RATE)
    saw = {k: (1 / k, 2 + 2.2 * k) for k in range(1, 16)}
    return 0.55 * additive(hz(note), n, saw) * envelope(n, 0.004, 1.5, 0.03, hold)


def electric_piano(note, hold):
    n = int((hold + 0.4) * RATE)
    t = np.arange(n) / RATE
    f = hz(note)
    index = 1.6 * np.exp(-t * 4)
    tone = np.sin(2 * np.pi * f * t + index * np.sin(2 * np.pi * f * t))
    return 0.22 * tone * envelope(n, 0.003, 1.6, 0.15, hold)


def clav(note, hold):
    n = int((hold + 0.05) * RATE)
    pulse = {k: (1 / k if k % 3 else 0.1 / k, 6 + 3 * k) for k in range(1, 20)}
    return 0.12 * additive(hz(note), n, pulse) * envelope(n, 0.002, 7, 0.02, hold)


def pad(note, hold):
    n = int((hold + 0.5) * RATE)
    saw = {k: (1 / k, 0.3 * k) for k in range(1, 9)}
    voices = sum(additive(hz(note) * d, n, saw) for d in (0.996, 1.0, 1.004))
    return 0.035 * voices * envelope(n, 0.25, 0.0, 0.25, hold)


def lead(note, hold):
    n = int((hold + 0.12) * RATE)
    square = {k: (1 / k, 1.0 + 0.4 * k) for k in range(1, 14, 2)}
    square[2] = (0.2, 2.0)
    return 0.2 * additive(hz(note), n, square, vibrato=0.006) * envelope(n, 0.01, 0.6, 0.06, hold)


def pluck(note, hold):
    n = int((hold + 0.15) * RATE)
    saw = {k: (1 / k, 5 + 5 * k) for k in range(1, 12)}
    return 0.13 * additive(hz(note), n, saw) * envelope(n, 0.002, 4, 0.05, hold)


class Drums:
    def __init__(self, rng):
        t = np.arange(int(0.4 * RATE)) / RATE
        freq = 48 + 120 * np.exp(-t * 28)
        self.kick = 0.9 * np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-t * 7)
        self.kick[: int(0.003 * RATE)] += 0.3 * rng.standard_normal(int(0.003 * RATE))
        t = np.arange(int(0.25 * RATE)) / RATE
        noise = lowpass(highpass(rng.standard_normal(len(t)), 900), 7000)
        self.snare = (0.35 * np.sin(2 * np.pi * 185 * t) * np.exp(-t * 22)
                      + 0.3 * noise / np.std(noise) * np.exp(-t * 16))
        t = np.arange(int(0.06 * RATE)) / RATE
        self.hat = 0.14 * highpass(rng.standard_normal(len(t)), 7000) * np.exp(-t * 70)
        t = np.arange(int(0.3 * RATE)) / RATE
        self.open_hat = 0.12 * highpass(rng.standard_normal(len(t)), 6000) * np.exp(-t * 11)


# --- the loop ---------------------------------------------------------------------


class Loop:
    """Stereo buses on a circle of `bars` bars of 16 steps."""

    def __init__(self, step_samples, bars):
        self.step = step_samples
        self.length = step_samples * 16 * bars
        self.buses = {}

    def add(self, bus, step, sound, pan=0.0, gain=1.0):
        """Adds a mono sound at a step (fractions allowed), wrapping past the end."""
        out = self.buses.setdefault(bus, np.zeros((self.length, 2)))
        start = int(round(step * self.step)) % self.length
        left, right = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        stereo = np.stack([sound * left * gain, sound * right * gain], axis=1)
        pos = 0
        while pos < len(sound):
            at = (start + pos) % self.length
            take = min(len(sound) - pos, self.length - at)
            out[at : at + take] += stereo[pos : pos + take]
            pos += take

    def echo(self, bus, delay_steps, feedback, repeats, cross=True):
        """Echoes of a bus, on the circle, alternating sides when `cross`."""
        dry = self.buses[bus]
        wet = np.zeros_like(dry)
        tap = dry
        for _ in range(repeats):
            tap = np.roll(tap, int(delay_steps * self.step), axis=0) * feedback
            if cross:
                tap = tap[:, ::-1]
            wet += tap
        self.buses[bus] = dry + wet

    def mix(self, gains):
        out = sum(self.buses[name] * g for name, g in gains.items())
        out = np.tanh(1.3 * out / np.max(np.abs(out))) / math.tanh(1.3)
        # The loop's first sample lies a moment before the first downbeat, so the join
        # falls in the ringing of the last bar and not on the attack of a drum.
        return np.roll(out, int(PREROLL * RATE), axis=0)


def play_part(loop, bar, part, instrument, bus, transpose=0, pan=0.0, gain=1.0):
    """part: (step, note, length in steps) within one bar."""
    hold_per_step = loop.step / RATE
    for step, note, length in part:
        loop.add(bus, bar * 16 + step, instrument(note + transpose, length * hold_per_step * 0.92),
                 pan, gain)


# --- "Funk Game Loop": the title, a laid-back funk groove in E dorian --------------

FUNK_CHORDS = [  # (bass root, voicing, seventh for the bass line)
    (40, (55, 59, 62, 66), 10),  # Em9
    (40, (55, 59, 62, 66), 10),
    (45, (55, 61, 66, 71), 10),  # A13
    (45, (55, 61, 66, 71), 10),
    (48, (59, 64, 67, 71), 11),  # Cmaj7
    (47, (57, 62, 66, 69), 10),  # Bm7
    (45, (55, 60, 64, 67), 10),  # Am7
    (47, (57, 63, 66, 69), 10),  # B7
]
FUNK_BASS = [(0, 0, 2), (3, 0, 1), (4, 12, 1), (6, 0, 1), (8, 7, 2), (10, "7th", 1),
             (11, 12, 1), (14, 0, 1), (15, "7th", 1)]
FUNK_STABS = [(2, 1), (6, 1), (10, 1), (13, 2)]
FUNK_MELODY = [
    [(2, 71, 2), (4, 74, 2), (6, 76, 3), (10, 74, 2), (12, 71, 4)],
    [(0, 69, 2), (2, 71, 2), (4, 67, 6), (12, 64, 2), (14, 67, 2)],
    [(0, 69, 3), (4, 73, 2), (6, 76, 2), (8, 78, 4), (12, 76, 2), (14, 73, 2)],
    [(0, 76, 6), (8, 74, 2), (10, 73, 2), (12, 71, 4)],
    [(0, 67, 2), (2, 71, 2), (4, 76, 4), (8, 74, 2), (10, 76, 2), (12, 79, 4)],
    [(0, 78, 6), (8, 74, 2), (10, 71, 2), (12, 69, 4)],
    [(0, 72, 3), (4, 76, 2), (6, 81, 4), (12, 79, 2), (14, 76, 2)],
    [(0, 78, 4), (4, 75, 4), (8, 71, 6)],
    [(0, 76, 1), (1, 74, 1), (2, 71, 2), (4, 74, 1), (6, 76, 2), (8, 79, 2), (10, 76, 2),
     (12, 74, 1), (13, 71, 3)],
    [(0, 69, 2), (2, 71, 1), (3, 74, 3), (8, 71, 2), (10, 69, 2), (12, 67, 2), (14, 69, 2)],
    [(0, 76, 2), (2, 78, 2), (4, 76, 1), (5, 73, 3), (8, 69, 2), (10, 73, 2), (12, 76, 4)],
    [(0, 79, 4), (4, 78, 2), (6, 76, 2), (8, 73, 6)],
    [(0, 71, 2), (2, 72, 2), (4, 76, 2), (6, 79, 2), (8, 83, 4), (12, 81, 2), (14, 79, 2)],
    [(0, 78, 3), (4, 74, 2), (6, 78, 2), (8, 81, 4), (12, 78, 4)],
    [(0, 76, 2), (2, 72, 2), (4, 69, 2), (6, 72, 2), (8, 76, 2), (10, 79, 2), (12, 81, 4)],
    [(0, 78, 2), (2, 75, 2), (4, 71, 2), (6, 69, 2), (8, 66, 4), (12, 75, 2), (14, 78, 2)],
]


def funk_game_loop(rng):
    loop = Loop(6000, 16)  # 110.25 beats a minute
    drums = Drums(rng)
    for bar in range(16):
        root, voicing, seventh = FUNK_CHORDS[bar % 8]
        at = bar * 16
        for s in (0, 6, 10):
            loop.add("drums", at + s, drums.kick)
        for s in (4, 12):
            loop.add("drums", at + s, drums.snare, 0.05)
        for s in (7, 9, 15):
            loop.add("drums", at + s, drums.snare, 0.05, 0.22)
        for s in range(16):
            if s == 14:
                loop.add("drums", at + s, drums.open_hat, 0.3)
            else:
                swing = 0.06 * (s % 2)  # off-beat sixteenths fall a little late
                loop.add("drums", at + s + swing, drums.hat, 0.3, 0.8 if s % 2 == 0 else 0.4)
        line = [(s, root + (seventh if d == "7th" else d), n) for s, d, n in FUNK_BASS]
        play_part(loop, bar, line, bass, "bass")
        for s, n in FUNK_STABS:
            for note in voicing:
                play_part(loop, bar, [(s, note, n)], clav, "keys", pan=-0.35)
        for note in voicing:
            play_part(loop, bar, [(0, note, 2)], electric_piano, "keys", pan=0.3, gain=0.7)
            play_part(loop, bar, [(0, note - 12, 16)], pad, "pad")
        play_part(loop, bar, FUNK_MELODY[bar], lead, "lead", pan=0.1)
    loop.echo("lead", 3, 0.3, 3)
    loop.echo("keys", 6, 0.18, 2)
    return loop.mix({"drums": 1.0, "bass": 1.0, "keys": 0.8, "pad": 0.7, "lead": 0.85})


# --- "Movement Proposition": the stage, a driving run in A minor -------------------

DRIVE_CHORDS = [  # (bass root, triad)
    (45, (57, 60, 64)),  # Am
    (41, (57, 60, 65)),  # F
    (48, (55, 60, 64)),  # C
    (43, (55, 59, 62)),  # G
    (45, (57, 60, 64)),  # Am
    (41, (57, 60, 65)),  # F
    (38, (57, 62, 65)),  # Dm
    (40, (56, 59, 64)),  # E
]
DRIVE_BASS = [(s, 12 if s % 4 == 2 else 0, 1) for s in range(0, 16, 2)] + [(15, 7, 1)]
ARPEGGIO = [0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3]  # chord tones, 3+ an octave up
DRIVE_MELODY_A = [
    [(0, 76, 4), (4, 81, 4), (8, 79, 2), (10, 76, 2), (12, 72, 4)],
    [(0, 69, 2), (2, 72, 2), (4, 77, 6), (10, 76, 2), (12, 72, 4)],
    [(0, 67, 2), (2, 72, 2), (4, 76, 4), (8, 79, 4), (12, 76, 2), (14, 74, 2)],
    [(0, 74, 6), (6, 71, 2), (8, 67, 4), (12, 71, 2), (14, 74, 2)],
    [(0, 76, 2), (2, 81, 2), (4, 84, 4), (8, 83, 2), (10, 81, 2), (12, 76, 4)],
    [(0, 77, 4), (4, 81, 4), (8, 79, 2), (10, 77, 2), (12, 76, 2), (14, 72, 2)],
    [(0, 74, 4), (4, 77, 4), (8, 81, 4), (12, 77, 2), (14, 74, 2)],
    [(0, 76, 6), (6, 80, 2), (8, 83, 4), (12, 80, 4)],
]
DRIVE_MELODY_B = [
    [(0, 81, 2), (2, 81, 1), (3, 79, 1), (4, 76, 2), (6, 72, 2), (8, 76, 1), (9, 79, 1),
     (10, 81, 2), (12, 83, 2), (14, 84, 2)],
    [(0, 84, 4), (4, 81, 2), (6, 77, 2), (8, 81, 4), (12, 79, 2), (14, 77, 2)],
    [(0, 76, 2), (2, 79, 2), (4, 84, 2), (6, 79, 2), (8, 76, 2), (10, 79, 2), (12, 84, 2),
     (14, 86, 2)],
    [(0, 83, 6), (6, 81, 2), (8, 79, 4), (12, 74, 4)],
    [(0, 84, 3), (3, 83, 1), (4, 81, 4), (8, 76, 2), (10, 81, 2), (12, 84, 4)],
    [(0, 81, 2), (2, 84, 2), (4, 84, 4), (8, 81, 2), (10, 79, 2), (12, 77, 4)],
    [(0, 77, 2), (2, 81, 2), (4, 86, 4), (8, 84, 2), (10, 81, 2), (12, 77, 4)],
    [(0, 80, 4), (4, 83, 4), (8, 88, 4), (12, 86, 2), (14, 83, 2)],
]


def movement_proposition(rng):
    loop = Loop(4725, 32)  # 140 beats a minute
    drums = Drums(rng)
    for bar in range(32):
        root, triad = DRIVE_CHORDS[bar % 8]
        section = bar // 8
        at = bar * 16
        for s in (0, 4, 8, 12):
            loop.add("drums", at + s, drums.kick)
        for s in (4, 12):
            loop.add("drums", at + s, drums.snare, -0.05)
        if bar % 8 == 7:
            for s, g in ((13, 0.5), (14, 0.7), (15, 0.9)):
                loop.add("drums", at + s, drums.snare, -0.05, g)
        for s in range(16):
            hat = drums.open_hat if s % 4 == 2 else drums.hat
            loop.add("drums", at + s, hat, 0.35, 0.9 if s % 4 == 2 else 0.35)
        line = [(s, root + d, n) for s, d, n in DRIVE_BASS]
        play_part(loop, bar, line, bass, "bass")
        tones = list(triad) + [n + 12 for n in triad]
        arp = [(s, tones[i] + 12, 1) for s, i in enumerate(ARPEGGIO)]
        play_part(loop, bar, arp, pluck, "arp", pan=-0.4 if section % 2 else 0.4)
        for note in triad:
            play_part(loop, bar, [(0, note, 16)], pad, "pad")
        if section == 1:
            play_part(loop, bar, DRIVE_MELODY_A[bar % 8], lead, "lead")
        elif section == 2:
            play_part(loop, bar, DRIVE_MELODY_B[bar % 8], lead, "lead")
        elif section == 3:
            play_part(loop, bar, DRIVE_MELODY_A[bar % 8], lead, "lead", pan=-0.2)
            play_part(loop, bar, DRIVE_MELODY_A[bar % 8], lead, "lead", -12, 0.3, 0.6)
    loop.echo("arp", 3, 0.35, 3)
    loop.echo("lead", 3, 0.25, 2)
    return loop.mix({"drums": 1.0, "bass": 0.95, "arp": 0.7, "pad": 0.8, "lead": 0.9})


def encode_mp3(samples, path):
    """MP3 with its LAME/Xing header, so decoders can trim the encoder's delay and
    padding and play the loop sample-exact."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "loop.wav"
        write_wav(wav, samples, channels=2)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-V", "2", "-q", "2",
                        str(wav), str(path)], check=True)


def all_music():
    """File name and stereo samples of each loop."""
    rng = np.random.default_rng(SEED)
    return [
        ("Funk Game Loop.mp3", funk_game_loop(rng)),
        ("Movement Proposition.mp3", movement_proposition(rng)),
    ]
