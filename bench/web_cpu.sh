#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A demo's CPU use in the native window and in its page in Chromium, side by
# side in one run, at the same picture size (960 x 720), with Chromium's own
# floors on this machine: a page that does nothing, a requestAnimationFrame
# loop, and the loop putting a changing 320x200 picture on a 960x720 canvas.
#
#   bench/web_cpu.sh [BUILD_DIR] [SITE_DIR] [SECONDS] [PROGRAM]
#
# Defaults: build, build-web/site, 10 seconds, simple. The window runs under
# Xvfb on the software path (bench/window_cpu.sh). Chromium runs with
# --disable-gpu (this machine has no GPU, so both draw in software), headed
# in an Xvfb of its own (what a user sees: a window, its compositor and the
# X server) and headless (as the browser test runs). Needs ./setup web.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
site=$(realpath "${2:-build-web/site}")
seconds=${3:-10}
program=${4:-simple}

echo "== native window (960x720)"
"$here/window_cpu.sh" "$build" "$seconds" "$program"
for mode in --headed --headless; do
  echo "== Chromium ${mode#--}"
  for page in "$program" empty raf raf-draw; do
    node "$here/web_page_cpu.mjs" "$site" "$seconds" "$page" 960 $([ "$mode" = --headed ] && echo --headed)
  done
done
