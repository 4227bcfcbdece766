#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU use of a program in its own window and of the same program in the
# tour's one window (scrollkit-tour plus the program's process on the tour's
# host), side by side, in an X server of their own (Xvfb) on the software
# path that tests and CI take.
#
#   bench/tour_cpu.sh [BUILD_DIR] [SECONDS] [PROGRAM] [ROUNDS]
#
# Defaults: build, 10 seconds, simple, 1 round. Each line gives the
# processes' CPU time (user + system, from /proc/PID/stat) over the measured
# seconds and the X server's. Rounds alternate the two ways (own window
# first in odd rounds, the tour first in even ones), so a drift of the
# machine's load falls on both; with more than one round the medians
# follow.
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-10}
program=${3:-simple}
rounds=${4:-1}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=dummy HOME="$work" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"

ticks() {
  local sum=0
  for pid in "$@"; do sum=$((sum + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done
  echo "$sum"
}
hz=$(getconf CLK_TCK)
child_of() {
  for _ in $(seq 100); do
    local child
    child=$(pgrep -P "$1" | head -n1 || true)
    [ -n "$child" ] && { echo "$child"; return; }
    sleep 0.05
  done
  echo "bench/tour_cpu.sh: process $1 started no program" >&2
  exit 1
}

# Measures the processes given for SECONDS after a second of start-up.
measure() {
  local label=$1
  shift
  sleep 1
  local a0 x0 a1 x1
  a0=$(ticks "$@") x0=$(ticks "$xvfb")
  sleep "$seconds"
  a1=$(ticks "$@") x1=$(ticks "$xvfb")
  awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v s="$seconds" -v hz="$hz" -v l="$label" \
    'BEGIN { printf "%-40s %5.2f %% of a core, X server %5.2f %% (%d s)\n", l, 100 * a / hz / s, 100 * x / hz / s, s }' |
    tee -a "$work/figures"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

cd "$build"

own_window() {
  "./$program" >/dev/null 2>&1 &
  own=$!
  pids+=("$own")
  measure "$program in its own window:" "$own"
  kill "$own"; wait "$own" 2>/dev/null || true
}

in_the_tour() {
  "./scrollkit" play "$program" >/dev/null 2>&1 &
  play=$!
  pids+=("$play")
  tour=$(child_of "$play") || exit 1
  shown=$(child_of "$tour") || exit 1
  measure "$program in the tour (both processes):" "$tour" "$shown"
  kill "$play" "$tour" 2>/dev/null || true
  wait "$play" 2>/dev/null || true
}

for round in $(seq "$rounds"); do
  if ((round % 2 == 1)); then own_window; in_the_tour; else in_the_tour; own_window; fi
done
if ((rounds > 1)); then
  for way in "in its own window" "in the tour"; do
    cpu=$(grep -F "$program $way" "$work/figures" | awk '{ print $(NF - 10) }' | median)
    x=$(grep -F "$program $way" "$work/figures" | awk '{ print $(NF - 3) }' | median)
    printf '%-40s %5.2f %% of a core, X server %5.2f %% (median of %d)\n' "$program $way:" "$cpu" "$x" "$rounds"
  done
fi
