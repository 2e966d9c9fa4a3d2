"""The five sound effects, synthesised: 16-bit mono PCM WAVs at 44100 Hz."""

import wave

import numpy as np

RATE = 44100
SEED = 5150


def seconds(duration):
    return np.arange(int(duration * RATE)) / RATE


def lowpass(signal, cutoff):
    """A soft low-pass done in the frequency domain (fine for one-shot sounds)."""
    spectrum = np.fft.rfft(signal)
    freqs = np.fft.rfftfreq(len(signal), 1 / RATE)
    spectrum /= 1 + (freqs / cutoff) ** 4
    return np.fft.irfft(spectrum, len(signal))


def highpass(signal, cutoff):
    return signal - lowpass(signal, cutoff)


def sweep(start_hz, end_hz, t, rate_per_s):
    """Phase of a tone gliding exponentially from start_hz toward end_hz."""
    freq = end_hz + (start_hz - end_hz) * np.exp(-t * rate_per_s)
    return 2 * np.pi * np.cumsum(freq) / RATE


def fade_edges(signal, attack=0.002, release=0.01):
    """No click at the start or end of a one-shot sound."""
    n_in, n_out = int(attack * RATE), int(release * RATE)
    signal[:n_in] *= np.linspace(0, 1, n_in)
    signal[-n_out:] *= np.linspace(1, 0, n_out)
    return signal


def explosion(rng):
    """A short, punchy blast: a thump under a burst of rumbling noise."""
    t = seconds(0.75)
    thump = np.sin(sweep(140, 38, t, 18)) * np.exp(-t * 9)
    noise = lowpass(rng.standard_normal(len(t)), 1800)
    noise *= np.exp(-t * 6.5) / np.std(noise) * 0.25
    crack = highpass(rng.standard_normal(len(t)), 3000) * np.exp(-t * 40) * 0.4
    return fade_edges(np.tanh(1.8 * (thump + noise + crack)))


def game_over(rng):
    """A long, deep boom that rolls away."""
    t = seconds(2.0)
    thump = np.sin(sweep(110, 28, t, 6)) * np.exp(-t * 2.8)
    rumble = lowpass(rng.standard_normal(len(t)), 500)
    rumble *= np.exp(-t * 1.9) / np.std(rumble) * 0.4
    hiss = lowpass(rng.standard_normal(len(t)), 4000) * np.exp(-t * 8) * 0.15
    return fade_edges(np.tanh(1.5 * (thump + rumble + hiss)), release=0.1)


def shoot():
    """A bright laser zap falling in pitch."""
    t = seconds(0.2)
    phase = sweep(1700, 260, t, 22)
    tone = np.sign(np.sin(phase)) * 0.5 + np.sin(2 * phase) * 0.3
    return fade_edges(lowpass(tone, 6000) * np.exp(-t * 14))


def hit(rng):
    """A short metallic tick: heard on every hit, so it stays small."""
    t = seconds(0.1)
    ring = (np.sin(2 * np.pi * 1870 * t) + 0.6 * np.sin(2 * np.pi * 2950 * t)
            + 0.3 * np.sin(2 * np.pi * 4410 * t)) * np.exp(-t * 45)
    click = highpass(rng.standard_normal(len(t)), 2500) * np.exp(-t * 160) * 0.8
    return fade_edges(ring + click, attack=0.0005)


def gun(rng):
    """A gunshot: a crack, a low kick and a short tail."""
    t = seconds(0.32)
    crack = highpass(rng.standard_normal(len(t)), 1200) * np.exp(-t * 35)
    kick = np.sin(sweep(220, 60, t, 30)) * np.exp(-t * 16)
    tail = lowpass(rng.standard_normal(len(t)), 900) * np.exp(-t * 12) * 0.3
    return fade_edges(np.tanh(2 * (0.6 * crack + kick + tail)))


def write_wav(path, signal, channels=1):
    """16-bit PCM; `signal` holds floats in -1..1 (frames x channels when stereo)."""
    pcm = np.clip(np.round(signal * 32767), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as f:
        f.setnchannels(channels)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(pcm.tobytes())


def all_sounds():
    """File name and samples of each effect."""
    rng = np.random.default_rng(SEED)
    return [
        ("bom35.wav", game_over(rng)),
        ("don18_c.wav", explosion(rng)),
        ("shoot22.wav", shoot()),
        ("hit_p07.wav", hit(rng)),
        ("gun11_r.wav", gun(rng)),
    ]
