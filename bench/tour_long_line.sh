#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tour's memory while a program writes one endless line: a stand-in
# program writes MEGABYTES MiB without a newline and then waits; the peak
# resident size (VmHWM) of scrollkit-tour is read while it still waits.
# The tour keeps only the start of a program's last line, so the peak stays
# the tour's own size however long the line is. Runs in an X server of its
# own (Xvfb).
#   bench/tour_long_line.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
megabytes=${2:-300}
work=$(mktemp -d)
server=
tour=
cleanup() {
  if [[ -n $tour ]]; then kill "$tour" 2>/dev/null; wait "$tour" 2>/dev/null || true; fi
  if [[ -n $server ]]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

mkdir "$work/programs"
cat >"$work/programs/simple" <<SCRIPT
#!/bin/sh
head -c ${megabytes}M /dev/zero | tr '\\0' a
touch "$work/written"
exec sleep 600
SCRIPT
chmod +x "$work/programs/simple"

DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$build/scrollkit-tour" --programs "$work/programs" --data "$work" -- simple >/dev/null 2>&1 &
tour=$!
for _ in $(seq 1200); do [[ -e $work/written ]] && break; sleep 0.1; done
[[ -e $work/written ]] || { echo "the line was not written" >&2; exit 1; }
sleep 0.5 # the tour reads the last of the pipe
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$tour/status")
awk -v m="$megabytes" -v k="$peak" \
  'BEGIN { printf "one line of %d MiB: scrollkit-tour peaks at %.1f MiB resident\n", m, k / 1024 }'
