#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU use and retrace rate of a program in the window host, in an X server
# of its own (Xvfb) on the software path that tests and CI take.
#
#   bench/window_cpu.sh [BUILD_DIR] [SECONDS] [PROGRAM [ARGS...]]
#
# Defaults: build, 10 seconds, simple. Prints the program's CPU time (user +
# system, from /proc/PID/stat) and the X server's over the measured seconds,
# then runs the program again through `scrollkit run --dump` to count the
# retraces it passed in the same time.
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
program=("${@:-simple}")
[ ${#program[@]} -gt 0 ] || program=(simple)

work=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=dummy HOME="$work" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

cd "$build"
"./${program[0]}" "${program[@]:1}" >/dev/null 2>&1 &
app=$!
sleep 1  # start-up and the window's first frames are not measured
a0=$(ticks "$app") x0=$(ticks "$xvfb")
sleep "$seconds"
a1=$(ticks "$app") x1=$(ticks "$xvfb")
kill "$app"; wait "$app" 2>/dev/null || true; app=
awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s="$seconds" -v hz="$hz" -v p="${program[0]}" \
  'BEGIN { printf "%s: %.1f %% of a core, X server %.1f %% (%d s)\n", p, 100 * a / hz / s, 100 * x / hz / s, s }'

# The retraces the machine passed while the window ran: events.log of a run
# in the window host, ended by Escape after the same time (retraces are
# counted up to the key, so the rate takes in the start-up).
start=$(date +%s.%N)
"./scrollkit" run --dump "$work/dump" "${program[@]}" >/dev/null 2>&1 &
app=$!
sleep "$seconds"
end=$(date +%s.%N)
xdotool key Escape 2>/dev/null || true
for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; app=
# A program that waits for a key passes none and may leave no log.
retraces=0
[ -f "$work/dump/events.log" ] && retraces=$(grep -c '^retrace ' "$work/dump/events.log" || true)
awk -v r="$retraces" -v a="$start" -v b="$end" \
  'BEGIN { printf "retraces: %d in %.2f s, %.2f per second (the VGA gives 70.086)\n", r, b - a, r / (b - a) }'
