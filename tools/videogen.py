#!/usr/bin/env python3
"""Makes the test videos of the cross-promotion player from frames and tones drawn here, encoded by the
ffmpeg tool as H.264 with AAC sound in MP4, the format the cross-promotion server serves. The output is
checked in; run this again after changing what a video shows:

    tools/videogen.py [out-dir]        (default: tests/data/video)

What each video shows is what the player's tests look for, so keep the two in step:
  - 160x96 at 15 frames a second, 2 s long, on a dark blue ground;
  - the block at (8, 8)-(40, 40) is red in the first second and green in the second;
  - a white 16x16 square at x = 8 + 4 n, y = 56 (frame n) moves right;
  - the block at (120, 8)-(152, 40) is yellow in "pattern.mp4", magenta in "two_tracks.mp4";
  - "pattern.mp4" has one sound track, a 440 Hz tone; "two_tracks.mp4" has two, 440 Hz and 1000 Hz;
    "tone_96k.mp4" is "pattern.mp4" with its tone sampled at 96 kHz.

The encoders are told to leave out everything that changes between runs or versions (creation times,
encoder names, x264's settings message), so the same ffmpeg gives the same bytes.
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


def frames(corner):
    out = bytearray()
    for n in range(FPS * SECONDS):
        rows = [bytearray(bytes(GROUND) * WIDTH) for _ in range(HEIGHT)]

        def fill(x0, y0, x1, y1, colour):
            for y in range(y0, y1):
                rows[y][x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)

        fill(8, 8, 40, 40, (220, 40, 40) if n < FPS else (40, 200, 60))
        fill(120, 8, 152, 40, corner)
        x = 8 + 4 * n
        fill(x, 56, min(WIDTH, x + 16), 72, (255, 255, 255))
        for row in rows:
            out += row
    return bytes(out)


def tone(path, hz, rate):
    samples = [int(round(0.5 * 32767 * math.sin(2 * math.pi * hz * i / rate))) for i in range(rate * SECONDS)]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def encode(out, corner, tones, tmp, rate=RATE):
    raw = os.path.join(tmp, "frames.rgb")
    with open(raw, "wb") as f:
        f.write(frames(corner))
    cmd = ["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-threads", "1",
           "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (WIDTH, HEIGHT), "-r", str(FPS), "-i", raw]
    for i, hz in enumerate(tones):
        wav = os.path.join(tmp, "tone%d.wav" % i)
        tone(wav, hz, rate)
        cmd += ["-i", wav]
    cmd += ["-map", "0:v"]
    for i in range(len(tones)):
        cmd += ["-map", "%d:a" % (i + 1)]
    cmd += ["-c:v", "libx264", "-preset", "medium", "-crf", "26", "-pix_fmt", "yuv420p", "-g", str(FPS),
            "-bsf:v", "filter_units=remove_types=6",  # x264's version and settings message
            "-c:a", "aac", "-b:a", "48k", "-ac", "1",
            "-threads", "1", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
            "-metadata", "creation_time=", out]
    subprocess.run(cmd, check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "video")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        encode(os.path.join(out, "pattern.mp4"), (230, 210, 40), [440], tmp)
        encode(os.path.join(out, "two_tracks.mp4"), (220, 40, 220), [440, 1000], tmp)
        encode(os.path.join(out, "tone_96k.mp4"), (230, 210, 40), [440], tmp, rate=96000)


if __name__ == "__main__":
    main()
