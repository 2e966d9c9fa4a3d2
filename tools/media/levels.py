"""The level plan: how loud each piece of music and each sound effect is written.

Loudness here is the RMS of a sound's loudest 400 ms, in dBFS (a sound shorter than
that is measured with the silence after it); peaks are in dBFS too. The music is
the reference and everything else is placed against it.

The kit's mixer passes any sum of voices up to -3 dBFS as it is and bends only what
lies above into the last 3 dB, never reaching full scale. So every sound alone peaks
at or under -5 dBFS: it passes the mixer exactly as decoded, with 2 dB to spare for
the MP3 encoder's overshoot. Music at -17 dBFS, its peaks near -6 dBFS, leaves room
over it for the effects, so that the knee only rounds off the rare moments when
effects land on the music's own peaks.
"""

import numpy as np

from sounds import RATE

WINDOW = int(0.4 * RATE)
PEAK_CEILING = -5.0  # dBFS: what a single sound may reach, 2 dB under the mixer's knee
PEAK_TOLERANCE = 0.5  # dB between a sound's planned peak and the peak it comes out with

# name: (loudness, peak) in dBFS. Each sound is scaled to its loudness; its peak, which
# its shape decides, must come out as planned.
PLAN = {
    # The title music: the reference.
    "Funk Game Loop.mp3": (-17.0, -6.3),
    # The stage music, as loud as the title's, so that the start of a stage does not jump.
    "Movement Proposition.mp3": (-17.0, -5.8),
    # An explosion sits 4 dB under the music, so that a burst of them over the stage
    # music does not shout it down. The clear scene sounds three at once (the sound's
    # three buffers), which comes to about the music's loudness.
    "don18_c.wav": (-21.0, -12.5),
    # Game over takes the stopped stage music's place at its loudness. With the
    # explosion of the bullet that ended the stage on top, the death is the loudest
    # moment, about 1.5 dB over the music.
    "bom35.wav": (-17.0, -12.1),
    # Heard on every hit of the machine's armoured cells, so small; a bright tick of
    # 0.1 s is heard well over what the 400 ms measure gives it.
    "hit_p07.wav": (-33.0, -8.2),
    # Never played. A gun would sit under an explosion; a shot's sound would go with
    # every shot fired, so it is small.
    "gun11_r.wav": (-24.0, -13.3),
    "shoot22.wav": (-30.0, -15.8),
}


def dbfs(level):
    return 20 * np.log10(level)


def loudness(signal):
    """RMS of the loudest 400 ms, in dBFS; `signal` is mono or frames x channels."""
    power = signal ** 2 if signal.ndim == 1 else np.mean(signal ** 2, axis=1)
    power = np.concatenate([power, np.zeros(max(0, WINDOW - len(power)))])
    sums = np.concatenate([[0.0], np.cumsum(power)])
    return dbfs(np.sqrt(np.max(sums[WINDOW:] - sums[:-WINDOW]) / WINDOW))


def at_plan(name, signal):
    """The sound scaled to its planned loudness; refuses one whose peak strays."""
    planned_loudness, planned_peak = PLAN[name]
    scaled = signal * 10 ** ((planned_loudness - loudness(signal)) / 20)
    peak = dbfs(np.max(np.abs(scaled)))
    if abs(peak - planned_peak) > PEAK_TOLERANCE or peak > PEAK_CEILING:
        raise ValueError("%s peaks at %.1f dBFS, planned %.1f (at most %.1f)"
                         % (name, peak, planned_peak, PEAK_CEILING))
    return scaled
