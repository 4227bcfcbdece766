#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Wall time and peak memory of a recorded video: `scrollkit run --headless
--frames 701 --video OUT PROGRAM` (10 s of the screen's 70.086 Hz) as MP4
and as WebM, each over several rounds under /usr/bin/time -v, pinned to the
cores named. Prints one table row per format: the goal, the median and the
spread (least and most) of wall time and of peak resident memory.

    bench/video_speed.py [--build DIR] [--cores 0-3] [--rounds 5] [--program flybar]

CPU time (user + system, all threads) varies less with the machine's other
work than wall time does. Peak memory is the largest resident set of the process tree (GNU time's
"Maximum resident set size"). On a shared machine the wall times vary with
the other work: compare medians, and read the spread.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FRAMES = 701  # 10 s at 70.086 Hz
GOALS = {"mp4": (2.0, 100.0), "webm": (4.0, 100.0)}  # seconds, MiB


def measure(build, cores, program, target):
    command = ["/usr/bin/time", "-v", str(build / "scrollkit"), "run", "--headless", "--frames",
               str(FRAMES), "--video", str(target), program]
    if cores:
        command = ["taskset", "-c", cores] + command
    done = subprocess.run(command, cwd=build, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"video_speed: {' '.join(command)} failed:\n{done.stderr}")
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", done.stderr)
    rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
    user = re.search(r"User time \(seconds\): ([\d.]+)", done.stderr)
    system = re.search(r"System time \(seconds\): ([\d.]+)", done.stderr)
    if not wall or not rss or not user or not system:
        sys.exit(f"video_speed: no figures from /usr/bin/time:\n{done.stderr}")
    seconds = int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60 + float(wall.group(3))
    cpu = float(user.group(1)) + float(system.group(1))
    return seconds, int(rss.group(1)) / 1024.0, cpu, target.stat().st_size / (1 << 20)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build")
    parser.add_argument("--cores", default="", help="taskset's list, e.g. 0-3 (default: as started)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--program", default="flybar")
    parser.add_argument("--formats", default="mp4,webm")
    args = parser.parse_args()
    build = args.build.resolve()
    cores = args.cores or ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    print(f"# {FRAMES} frames of {args.program}, {args.rounds} rounds, cores {cores}, "
          f"{os.cpu_count()} cores in the machine")
    print("| video | goal | wall s: median (least-most) | CPU s (user+sys): median "
          "| peak MiB: median (least-most) | file MiB |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(prefix="video_speed.") as folder:
        for kind in args.formats.split(","):
            runs = [measure(build, args.cores, args.program, Path(folder) / f"run.{kind}")
                    for _ in range(args.rounds)]
            walls = [r[0] for r in runs]
            peaks = [r[1] for r in runs]
            cpus = [r[2] for r in runs]
            goal_s, goal_mib = GOALS[kind]
            print(f"| {kind.upper()}, {FRAMES} frames | <= {goal_s:g} s, <= {goal_mib:g} MiB "
                  f"| {statistics.median(walls):.2f} ({min(walls):.2f}-{max(walls):.2f}) "
                  f"| {statistics.median(cpus):.2f} "
                  f"| {statistics.median(peaks):.0f} ({min(peaks):.0f}-{max(peaks):.0f}) "
                  f"| {runs[-1][3]:.1f} |", flush=True)


if __name__ == "__main__":
    main()
