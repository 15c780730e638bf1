#!/usr/bin/env python3
"""The headless start, from launch to the log line "'GameScene' shown", in wall and CPU time.

Usage: tools/startup_time.py [build/release/motocombat] [runs]

Each run starts the game with --headless in a fresh, empty data folder, reads its log until the home
page is shown, takes the process's CPU time so far (/proc/PID/schedstat) and ends it. Wall time moves
with the load of the machine; CPU time much less. Prints every run, then the medians.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SHOWN = "'GameScene' shown"


def one_run(exe):
    with tempfile.TemporaryDirectory() as data:
        start = time.monotonic()
        game = subprocess.Popen([exe, "--headless", "--ticks", "100000", "--data-dir", data],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            for line in game.stderr:
                if SHOWN in line:
                    wall = time.monotonic() - start
                    with open(f"/proc/{game.pid}/schedstat") as stat:
                        cpu = int(stat.read().split()[0]) / 1e9
                    return wall, cpu
            raise SystemExit(f"{exe} ended without {SHOWN!r}")
        finally:
            game.kill()
            game.wait()


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/motocombat"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    if not os.access(exe, os.X_OK):
        raise SystemExit(f"no game at {exe}; build the target motocombat first")
    walls, cpus = [], []
    for _ in range(runs):
        wall, cpu = one_run(exe)
        walls.append(wall * 1000)
        cpus.append(cpu * 1000)
    print("wall ms:", " ".join(f"{w:.0f}" for w in walls), f"(median {statistics.median(walls):.0f})")
    print("cpu ms: ", " ".join(f"{c:.0f}" for c in cpus), f"(median {statistics.median(cpus):.0f})")


if __name__ == "__main__":
    main()
