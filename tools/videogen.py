#!/usr/bin/env python3
"""Makes the test videos of the cross-promotion player from frames and tones drawn here, encoded by the
ffmpeg tool as H.264 with AAC sound in MP4, the format the cross-promotion server serves. The output is
checked in; run this again after changing what a video shows:

    tools/videogen.py [--plain-cpu] [out-dir]        (default: tests/data/video)

What each video shows is what the player's tests look for, so keep the two in step:
  - 160x96 at 15 frames a second, 2 s long, on a dark blue ground;
  - the block at (8, 8)-(40, 40) is red in the first second and green in the second;
  - a white 16x16 square at x = 8 + 4 n, y = 56 (frame n) moves right;
  - the block at (120, 8)-(152, 40) is yellow in "pattern.mp4", magenta in "two_tracks.mp4";
  - "pattern.mp4" has one sound track, a 440 Hz tone; "two_tracks.mp4" has two, 440 Hz and 1000 Hz;
    "tone_96k.mp4" is "pattern.mp4" with its tone sampled at 96 kHz.

The encoders are told to leave out everything that changes between runs or versions (creation times,
encoder names, x264's settings message), so the same ffmpeg gives the same bytes. The frames reach the
encoder as the yuv420p planes it codes, converted here in integers: ffmpeg's scaler picks CPU-specific code
whose planes differ from machine to machine, and with no conversion to do it never runs. x264's macroblock
tree is off: its CPU code sums costs in floats through approximate reciprocals, not as its plain code does,
and moved the bytes of "two_tracks.mp4". What is left of x264's and the AAC encoder's CPU code gives the
bytes their plain code gives; the check proves it by running this once more with both turned off
(--plain-cpu: ffmpeg's -cpuflags 0 and x264's asm=0) for the same bytes.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

WIDTH, HEIGHT, FPS, SECONDS = 160, 96, 15, 2
RATE = 44100
GROUND = (20, 30, 90)


def luma(r, g, b):
    return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16


def chroma(r, g, b):
    """Cb and Cr of one 2x2 block from the sums of its four pixels' channels."""
    return (((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128, ((112 * r - 94 * g - 18 * b + 512) >> 10) + 128)


def frames(corner):
    """Each frame's Y, Cb and Cr planes: studio-swing BT.601, the chroma of each 2x2 block from its mean."""
    out = bytearray()
    for n in range(FPS * SECONDS):
        rows = [[GROUND] * WIDTH for _ in range(HEIGHT)]

        def fill(x0, y0, x1, y1, colour):
            for y in range(y0, y1):
                rows[y][x0:x1] = [colour] * (x1 - x0)

        fill(8, 8, 40, 40, (220, 40, 40) if n < FPS else (40, 200, 60))
        fill(120, 8, 152, 40, corner)
        x = 8 + 4 * n
        fill(x, 56, min(WIDTH, x + 16), 72, (255, 255, 255))
        out += bytes(luma(*rgb) for row in rows for rgb in row)
        blocks = [[chroma(*(sum(rows[y + dy][x + dx][c] for dy in (0, 1) for dx in (0, 1)) for c in range(3)))
                   for x in range(0, WIDTH, 2)] for y in range(0, HEIGHT, 2)]
        out += bytes(cb for row in blocks for cb, _ in row)
        out += bytes(cr for row in blocks for _, cr in row)
    return bytes(out)


def tone(path, hz, rate):
    samples = [int(round(0.5 * 32767 * math.sin(2 * math.pi * hz * i / rate))) for i in range(rate * SECONDS)]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def encode(out, corner, tones, tmp, plain_cpu, rate=RATE):
    raw = os.path.join(tmp, "frames.yuv")
    with open(raw, "wb") as f:
        f.write(frames(corner))
    cmd = ["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-threads", "1"]
    if plain_cpu:
        cmd += ["-cpuflags", "0"]
    cmd += ["-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "%dx%d" % (WIDTH, HEIGHT), "-r", str(FPS), "-i", raw]
    for i, hz in enumerate(tones):
        wav = os.path.join(tmp, "tone%d.wav" % i)
        tone(wav, hz, rate)
        cmd += ["-i", wav]
    cmd += ["-map", "0:v"]
    for i in range(len(tones)):
        cmd += ["-map", "%d:a" % (i + 1)]
    cmd += ["-c:v", "libx264", "-preset", "medium", "-crf", "26", "-pix_fmt", "yuv420p", "-g", str(FPS),
            "-x264-params", "mbtree=0:asm=0" if plain_cpu else "mbtree=0",
            "-bsf:v", "filter_units=remove_types=6",  # x264's version and settings message
            "-c:a", "aac", "-b:a", "48k", "-ac", "1",
            "-threads", "1", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
            "-metadata", "creation_time=", out]
    subprocess.run(cmd, check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    plain_cpu = "--plain-cpu" in args
    args = [a for a in args if a != "--plain-cpu"]
    out = args[0] if args else os.path.join(here, "..", "tests", "data", "video")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        encode(os.path.join(out, "pattern.mp4"), (230, 210, 40), [440], tmp, plain_cpu)
        encode(os.path.join(out, "two_tracks.mp4"), (220, 40, 220), [440, 1000], tmp, plain_cpu)
        encode(os.path.join(out, "tone_96k.mp4"), (230, 210, 40), [440], tmp, plain_cpu, rate=96000)


if __name__ == "__main__":
    main()
