#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak memory and wall time of `scrollkit font sheet` for fonts of 64 KiB,
256 KiB and 1 MiB. The fonts (glyphs of 4 to 12 x 4 to 16 pixels in varied
colours, the same every run) and their palette are made in the bench's own
temporary folder; each sheet is drawn over several rounds under
/usr/bin/time -v, pinned to the cores named. Prints a table row per font
(median and spread) and how much the peak grows per MiB of font.

    bench/font_sheet_memory.py [--build DIR] [--cores 2,3] [--rounds 5]
"""

import argparse
import os
import random
import re
import statistics
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZES_KIB = (64, 256, 1024)


def make_font(path, size):
    """A font file of about `size` bytes: the 20-byte header, then records
    of code, width, height and width x height palette indices."""
    chance = random.Random(size)
    out = bytearray(b"scrollkit bench font"[:20].ljust(20, b" "))
    count = 0
    while len(out) < size:
        width = chance.randint(4, 12)
        height = 16 if count == 0 else chance.randint(4, 16)
        out += bytes((32 + count % 62, width, height))
        out += bytes(0 if chance.random() < 0.3 else chance.randint(1, 255)
                     for _ in range(width * height))
        count += 1
    path.write_bytes(bytes(out))
    return count


def sheet_size(png):
    """Width and height from the PNG's header."""
    with open(png, "rb") as file:
        head = file.read(24)
    return struct.unpack(">II", head[16:24])


def measure(build, cores, font, palette, target):
    command = ["/usr/bin/time", "-v", str(build / "scrollkit"), "font", "sheet", str(font),
               str(palette), "-o", str(target)]
    if cores:
        command = ["taskset", "-c", cores] + command
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"font_sheet_memory: {' '.join(command)} failed:\n{done.stderr}")
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", done.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    user = re.search(r"User time \(seconds\): ([\d.]+)", done.stderr)
    system = re.search(r"System time \(seconds\): ([\d.]+)", done.stderr)
    if not wall or not rss or not user or not system:
        sys.exit(f"font_sheet_memory: no figures from /usr/bin/time:\n{done.stderr}")
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    cpu = float(user.group(1)) + float(system.group(1))
    return seconds, int(rss.group(1)) / 1024.0, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--cores", default="", help="taskset's list, e.g. 2,3 (default: as started)")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    build = args.build.resolve()
    cores = args.cores or ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    print(f"# scrollkit font sheet, {args.rounds} rounds, cores {cores}, "
          f"{os.cpu_count()} cores in the machine")
    print("| font | glyphs | sheet | wall s: median (least-most) | CPU s: median "
          "| peak MiB: median (least-most) |")
    print("|---|---|---|---|---|---|")
    peaks = {}
    with tempfile.TemporaryDirectory(prefix="font_sheet_memory.") as name:
        folder = Path(name)
        palette = folder / "BENCH.PAL"
        palette.write_bytes(bytes(i * 7 % 64 for i in range(768)))
        for kib in SIZES_KIB:
            font = folder / f"F{kib}K.GLY"
            glyphs = make_font(font, kib * 1024)
            target = folder / f"F{kib}K.png"
            runs = [measure(build, args.cores, font, palette, target) for _ in range(args.rounds)]
            walls = [r[0] for r in runs]
            rss = [r[1] for r in runs]
            cpus = [r[2] for r in runs]
            peaks[kib] = statistics.median(rss)
            width, height = sheet_size(target)
            print(f"| {kib} KiB | {glyphs} | {width} x {height} "
                  f"| {statistics.median(walls):.2f} ({min(walls):.2f}-{max(walls):.2f}) "
                  f"| {statistics.median(cpus):.2f} "
                  f"| {peaks[kib]:.1f} ({min(rss):.1f}-{max(rss):.1f}) |", flush=True)
    first, last = SIZES_KIB[0], SIZES_KIB[-1]
    growth = (peaks[last] - peaks[first]) / ((last - first) / 1024)
    print(f"# peak grows {growth:.1f} MiB per MiB of font ({first} KiB to {last} KiB); "
          f"goal: at most 2 per MiB plus a constant")


if __name__ == "__main__":
    main()
