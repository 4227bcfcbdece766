#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A demo's CPU use in the native window and in its page in Chromium, side by
# side in one run, at the same picture size (960 x 720), with Chromium's own
# floors on this machine: a page that does nothing (empty), a
# requestAnimationFrame loop (raf), and the loop drawing a changing 320x200
# picture onto a 960x720 canvas (raf-draw).
#
#   bench/web_cpu.sh [BUILD_DIR] [SITE_DIR] [SECONDS] [PROGRAM]
#
# Defaults: build, build-web/site, 10 seconds, simple. The window runs under
# Xvfb on the software path (bench/window_cpu.sh). Chromium runs three ways:
# headed in an Xvfb of its own with a user's flags (what a user sees; with
# no GPU here it composites in software anyway), headed with --disable-gpu,
# and headless with --disable-gpu (as the browser test runs). The last line
# compares the headed page with the window, each with its X server. Needs
# ./setup web.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
site=$(realpath "${2:-build-web/site}")
seconds=${3:-10}
program=${4:-simple}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The editor's page opens the pack's first font; in the window it is named.
native=("$program")
[ "$program" = glyedit ] && native=(glyedit FONT000)
echo "== native window (960x720)"
"$here/window_cpu.sh" "$build" "$seconds" "${native[@]}" | tee "$work/window"
for mode in "--headed --gpu" "--headed" "--headless"; do
  echo "== Chromium $mode"
  for page in "$program" empty raf raf-draw; do
    # shellcheck disable=SC2086  # the mode is two flags or one
    node "$here/web_page_cpu.mjs" "$site" "$seconds" "$page" 960 $mode | tee "$work/$page$mode"
  done
done
share() { sed -n "s/^$2 page: \([0-9.]*\) %.*/\1/p" "$1"; }
xserver() { sed -n 's/^  X server \([0-9.]*\) %.*/\1/p' "$1"; }
window=$(sed -n 's/^[^ ]*: \([0-9.]*\) % of a core, X server \([0-9.]*\) %.*/\1 \2/p' "$work/window")
page=$(share "$work/$program--headed --gpu" "$program") x=$(xserver "$work/$program--headed --gpu")
floor=$(share "$work/raf-draw--headed --gpu" raf-draw) fx=$(xserver "$work/raf-draw--headed --gpu")
raf=$(share "$work/raf--headed --gpu" raf)
echo "$window" | awk -v p="$page" -v x="$x" -v f="$floor" -v fx="$fx" -v r="$raf" '{
  w = $1 + $2
  printf "page (headed, a user'"'"'s flags) + X server %.1f %% against window + X server %.1f %%: %.1f x (goal 1.5 x)\n", p + x, w, (p + x) / w
  printf "Chromium floors here: raf-draw + X server %.1f %% (%.1f x the window), an empty raf loop %.1f %% (%.1f x)\n", f + fx, (f + fx) / w, r, r / w
}'
