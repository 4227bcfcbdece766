#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU use of a program in its own window and of the same program in the
# tour's one window (scrollkit-tour plus the program's process on the tour's
# host), side by side: both run at the same time, each with an X server of
# its own (Xvfb, the software path that tests and CI take) on a core of its
# own, so that whatever the machine does meanwhile falls on both alike.
#
#   bench/tour_cpu.sh [BUILD_DIR] [SECONDS] [PROGRAM] [ROUNDS]
#
# Defaults: build, 10 seconds, simple, 1 round. The two cores are the first
# two this script may run on (taskset -c 13,14 bench/tour_cpu.sh ... picks
# them); the rounds swap them between the two ways, so a difference between
# the cores falls on both too. Each line gives the processes' CPU time over
# the measured seconds (for the tour also the program's process alone, the
# rest being the window's) and their X server's: the scheduler's run time of
# every thread (/proc/PID/task/*/schedstat, in nanoseconds), not the 100 Hz
# ticks of /proc/PID/stat, whose 0.1-point steps over 10 s are as large as
# the difference looked for. With more than one round the medians follow,
# and the median of each round's difference (tour minus own window).
set -euo pipefail

build=$(realpath "${1:-build}")
seconds=${2:-10}
program=${3:-simple}
rounds=${4:-1}

mapfile -t cores < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -n2)
if ((${#cores[@]} < 2)); then
  echo "bench/tour_cpu.sh: needs two cores to run on side by side" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export SDL_AUDIODRIVER=dummy HOME="$work" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"

# Starts an X server on core $1; sets server (its pid) and display.
start_x() {
  local file="$work/display.$RANDOM"
  exec 3>"$file"
  taskset -c "$1" Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
  server=$!
  pids+=("$server")
  exec 3>&-
  for _ in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
  display=":$(head -n1 "$file")"
}

# Nanoseconds on a core so far, of every thread of the processes given.
run_time() {
  local pid
  for pid in "$@"; do cat "/proc/$pid/task/"*/schedstat; done | awk '{ ns += $1 } END { printf "%d\n", ns }'
}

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

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

percent() { awk -v n="$1" -v t="$2" 'BEGIN { printf "%5.2f", 100 * n / t }'; }

cd "$build"

# One round: the program in its own window on core $1, in the tour on $2.
round() {
  local own_core=$1 tour_core=$2
  start_x "$own_core"
  local own_x=$server
  DISPLAY=$display taskset -c "$own_core" "./$program" >/dev/null 2>&1 &
  local own=$!
  pids+=("$own")
  start_x "$tour_core"
  local tour_x=$server
  DISPLAY=$display taskset -c "$tour_core" ./scrollkit play "$program" >/dev/null 2>&1 &
  local play=$!
  pids+=("$play")
  local tour shown
  tour=$(child_of "$play") || exit 1
  shown=$(child_of "$tour") || exit 1
  sleep 1
  local o0 ox0 w0 p0 tx0 t0 o1 ox1 w1 p1 tx1 t1
  o0=$(run_time "$own") ox0=$(run_time "$own_x") w0=$(run_time "$tour") p0=$(run_time "$shown")
  tx0=$(run_time "$tour_x") t0=$(date +%s%N)
  sleep "$seconds"
  o1=$(run_time "$own") ox1=$(run_time "$own_x") w1=$(run_time "$tour") p1=$(run_time "$shown")
  tx1=$(run_time "$tour_x") t1=$(date +%s%N)
  local t=$((t1 - t0))
  printf '%-40s %s %% of a core, X server %s %% (%d s, core %s)\n' "$program in its own window:" \
    "$(percent $((o1 - o0)) $t)" "$(percent $((ox1 - ox0)) $t)" "$seconds" "$own_core" | tee -a "$work/figures"
  printf '%-40s %s %% of a core, X server %s %% (%d s, core %s)\n' "$program in the tour (both processes):" \
    "$(percent $((w1 - w0 + p1 - p0)) $t)" "$(percent $((tx1 - tx0)) $t)" "$seconds" "$tour_core" |
    tee -a "$work/figures"
  printf "  of which the program's process:        %s %% of a core\n" "$(percent $((p1 - p0)) $t)" |
    tee -a "$work/figures"
  kill "$own" "$play" "$tour" 2>/dev/null || true
  wait "$own" "$play" 2>/dev/null || true
  kill "$own_x" "$tour_x" 2>/dev/null || true
  wait "$own_x" "$tour_x" 2>/dev/null || true
}

for n in $(seq "$rounds"); do
  if ((n % 2 == 1)); then round "${cores[0]}" "${cores[1]}"; else round "${cores[1]}" "${cores[0]}"; fi
done
if ((rounds > 1)); then
  figure() { grep -F "$1" "$work/figures" | awk '{ print $(NF - 12) }'; }
  x_figure() { grep -F "$1" "$work/figures" | awk '{ print $(NF - 5) }'; }
  for way in "in its own window" "in the tour"; do
    printf '%-40s %5.2f %% of a core, X server %5.2f %% (median of %d)\n' "$program $way:" \
      "$(figure "$program $way" | median)" "$(x_figure "$program $way" | median)" "$rounds"
  done
  printf "  of which the program's process:        %5.2f %% of a core (median of %d)\n" \
    "$(grep -F "of which the program's process" "$work/figures" | awk '{ print $(NF - 4) }' | median)" "$rounds"
  difference=$(paste <(figure "$program in the tour") <(figure "$program in its own window") |
    awk '{ print $1 - $2 }' | median)
  printf '%-40s %+5.2f points (median of the %d rounds'"'"' differences)\n' \
    "the tour minus its own window:" "$difference" "$rounds"
fi
