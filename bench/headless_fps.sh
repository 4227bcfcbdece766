#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Headless frames per second of a demo: the virtual clock runs as fast as the
# CPU allows, so this is the cost of the program's own frame loop plus the
# machine core. Best of five runs.
#   bench/headless_fps.sh [BUILD_DIR] [PROGRAM] [FRAMES]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
program=${2:-simple}
frames=${3:-100000}
cd "$build"
best=
for _ in 1 2 3 4 5; do
  start=$(date +%s.%N)
  ./scrollkit run --headless --frames "$frames" "$program"
  end=$(date +%s.%N)
  best=$(awk -v a="$start" -v b="$end" -v best="$best" \
    'BEGIN { s = b - a; if (best == "" || s < best) best = s; print best }')
done
awk -v p="$program" -v f="$frames" -v s="$best" \
  'BEGIN { printf "%s: %d frames in %.3f s = %.0f frames per second\n", p, f, s, f / s }'
