#!/usr/bin/env python3
"""Writes every sound of the game from tools/sounds/sounds.json: effects as 16-bit mono PCM WAV, music as
Ogg Vorbis through oggenc. Our own synthesizer: waves with pitch sweeps, seeded noise through a one-pole
filter, envelopes, and note patterns for the music. The same description always gives the same samples.

  python3 tools/sounds/synth.py [content-dir]

A looping sound is made a little longer than its length and its tail is faded into its head, so the
last sample leads into the first without a click."""
import json
import math
import operator
import os
import struct
import subprocess
import sys
import tempfile

RATE = 22050
PEAK = 0.89  # -1 dBTP: nothing clips, not even between the samples once the mixer resamples
OVERSAMPLE = 8  # points a sample where the true peak is looked for
HALF_TAPS = 16  # samples each side of a point the interpolator reads


def samples_of(seconds):
    """Half a sample rounds up, as the tests count it."""
    return int(math.floor(seconds * RATE + 0.5))


class Noise:
    """A 32-bit linear congruential source, so noise is the same on every machine."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def wave(kind, phase):
    p = phase - math.floor(phase)
    if kind == "sine":
        return math.sin(2 * math.pi * p)
    if kind == "square":
        return 1.0 if p < 0.5 else -1.0
    if kind == "saw":
        return 2.0 * p - 1.0
    if kind == "triangle":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    raise ValueError("unknown wave " + kind)


def envelope(t, length, attack, release):
    if t < 0 or t >= length:
        return 0.0
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return a * r


def layer(out, spec, offset=0.0):
    """Adds one layer: {"wave", "from", "to", "start", "length", "attack", "release", "gain", "cutoff",
    "seed", "vibrato": [rate, depth]}"""
    kind = spec.get("wave", "sine")
    start = offset + spec.get("start", 0.0)
    length = spec["length"]
    f0 = spec.get("from", 440.0)
    f1 = spec.get("to", f0)
    gain = spec.get("gain", 0.5)
    attack = spec.get("attack", 0.005)
    release = spec.get("release", length * 0.5)
    cutoff = spec.get("cutoff", 0.0)
    vib_rate, vib_depth = spec.get("vibrato", [0.0, 0.0])
    noise = Noise(spec.get("seed", 1))
    alpha = 1.0 - math.exp(-2 * math.pi * cutoff / RATE) if cutoff > 0 else 1.0
    first = samples_of(start)
    count = samples_of(length)
    phase = 0.0
    low = 0.0
    for i in range(count):
        n = first + i
        if n < 0 or n >= len(out):
            continue
        t = i / RATE
        k = t / length
        freq = f0 * (f1 / f0) ** k if f0 > 0 and f1 > 0 else f0 + (f1 - f0) * k
        if vib_depth:
            freq *= 1.0 + vib_depth * math.sin(2 * math.pi * vib_rate * t)
        if kind == "noise":
            s = noise.next()
        else:
            s = wave(kind, phase)
            phase += freq / RATE
        low += alpha * (s - low)
        out[n] += gain * envelope(t, length, attack, release) * low


NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note_freq(name):
    """'A4', 'C#5', 'Eb3' to hertz."""
    letter, rest = name[0], name[1:]
    semis = NOTES[letter]
    if rest.startswith("#"):
        semis, rest = semis + 1, rest[1:]
    elif rest.startswith("b"):
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def pattern(out, spec):
    """A voice playing "notes" (names or "-" for a rest), one per step of "step" seconds, repeated to the
    sound's length; each note is a layer of the voice's wave."""
    step = spec["step"]
    notes = spec["notes"]
    total = len(out) / RATE
    i = 0
    while i * step < total:
        name = notes[i % len(notes)]
        if name != "-":
            f = note_freq(name) if name[0] != "n" else 0.0
            layer(out, {"wave": spec.get("wave", "square") if name[0] != "n" else "noise", "from": f,
                        "length": step * spec.get("hold", 0.9), "attack": spec.get("attack", 0.005),
                        "release": spec.get("release", step * 0.6), "gain": spec.get("gain", 0.2),
                        "cutoff": spec.get("cutoff", 0.0), "seed": i + 7}, i * step)
        i += 1


def render(sound):
    length = sound["seconds"]
    loop = sound.get("loop", False)
    fade = min(0.25, length * 0.2) if loop else 0.0
    out = [0.0] * samples_of((length + fade))
    for spec in sound.get("layers", []):
        layer(out, spec)
    for spec in sound.get("patterns", []):
        pattern(out, spec)
    samples = samples_of(length)
    if loop:
        # The tail past the length fades into the head: sample samples-1 then leads on into sample 0.
        f = samples_of(fade)
        head = out[:samples]
        for i in range(f):
            w = i / f
            head[i] = out[i] * w + out[samples + i] * (1.0 - w)
        out = head
    else:
        out = out[:samples]
        # A short fade at the end so a one-shot never stops on a step.
        f = min(len(out), int(0.004 * RATE))
        for i in range(f):
            out[len(out) - 1 - i] *= i / f
    peak = max(1e-9, true_peak(out))
    return [s * PEAK / peak for s in out]


# The true peak decides every sample's gain, so it must come out the same to the last bit on every
# machine: only +, -, *, / and sqrt (all correctly rounded in IEEE doubles) make the taps, no sin or exp
# from a C library whose last digit varies between machines, and each point is summed by fsum (exactly
# rounded) rather than sum, whose float summation changed between Python releases; no numpy, whose sums
# follow the CPU's vector width.
def bessel_i0(x):
    term, total = 1.0, 1.0
    for m in range(1, 40):
        term *= x / 2 / m
        total += term * term
    return total


def interpolation_taps():
    """For each point p/OVERSAMPLE past a sample, the Kaiser-windowed sinc weights of the samples from
    HALF_TAPS - 1 before it to HALF_TAPS after it. sin(pi (p/8 - k)) is +-sin(pi p/8), which sqrt gives."""
    r2 = math.sqrt(2.0)
    sines = [0.0, math.sqrt(2.0 - r2) / 2, r2 / 2, math.sqrt(2.0 + r2) / 2, 1.0]
    sines += sines[3:0:-1]
    beta = 8.0
    norm = bessel_i0(beta)
    phases = []
    for p in range(1, OVERSAMPLE):
        f = p / OVERSAMPLE
        taps = []
        for k in range(1 - HALF_TAPS, HALF_TAPS + 1):
            t = f - k
            u = t / HALF_TAPS
            sign = 1.0 if k % 2 == 0 else -1.0
            taps.append(sign * sines[p] / (math.pi * t) * bessel_i0(beta * math.sqrt(1.0 - u * u)) / norm)
        phases.append(taps)
    return phases


TAPS = interpolation_taps()
TAPS_REACH = max(math.fsum(abs(h) for h in taps) for taps in TAPS)  # what a point can reach at most


def true_peak(samples):
    """The highest magnitude of the band-limited wave through the samples (silence around them), looked
    for at OVERSAMPLE points a sample. A stretch whose samples cannot reach the highest point found so far
    is skipped, so the answer is that of looking everywhere."""
    pad = [0.0] * (HALF_TAPS + 1)
    padded = pad + samples + pad
    best = max((abs(s) for s in samples), default=0.0)
    block = 64
    count = (len(padded) + block - 1) // block
    highs = [max(abs(s) for s in padded[b * block:(b + 1) * block]) for b in range(count)]
    reach = [max(highs[max(0, b - 1):b + 2]) for b in range(count)]
    mul = operator.mul
    for b in sorted(range(count), key=lambda b: (-reach[b], b)):
        if reach[b] * TAPS_REACH * (1.0 + 1e-9) < best:
            break
        # The points after padded[i], reading padded[i - HALF_TAPS + 1] to padded[i + HALF_TAPS].
        for i in range(max(b * block, HALF_TAPS - 1), min((b + 1) * block, len(padded) - HALF_TAPS)):
            window = padded[i - HALF_TAPS + 1:i + HALF_TAPS + 1]
            for taps in TAPS:
                v = abs(math.fsum(map(mul, taps, window)))
                if v > best:
                    best = v
    return best


def wav_bytes(samples):
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + b"data" + struct.pack("<I", len(data)) + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content")
    with open(os.path.join(here, "sounds.json")) as f:
        sounds = json.load(f)["sounds"]
    for path, sound in sorted(sounds.items()):
        samples = render(sound)
        wav = wav_bytes(samples)
        target = os.path.join(content, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if sound.get("format", "wav") == "ogg":
            with tempfile.TemporaryDirectory() as tmp:
                src = os.path.join(tmp, "in.wav")
                with open(src, "wb") as f:
                    f.write(wav)
                subprocess.run(["oggenc", "-Q", "-q", "3", "--serial", "2001",
                                "-o", target + ".ogg", src], check=True)
        else:
            with open(target + ".wav", "wb") as f:
                f.write(wav)


if __name__ == "__main__":
    main()
