#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A demo's CPU use in the native window and in its page in headless
# Chromium, side by side in one run, at the same picture size (960 x 720).
#
#   bench/web_cpu.sh [BUILD_DIR] [SITE_DIR] [SECONDS] [PROGRAM]
#
# Defaults: build, build-web/site, 10 seconds, simple. The window runs under
# Xvfb on the software path (bench/window_cpu.sh); Chromium runs headless
# with --disable-gpu, so both draw without a GPU. Needs ./setup web.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
site=$(realpath "${2:-build-web/site}")
seconds=${3:-10}
program=${4:-simple}

echo "== native window (960x720)"
"$here/window_cpu.sh" "$build" "$seconds" "$program"
echo "== page in Chromium"
node "$here/web_page_cpu.mjs" "$site" "$seconds" "$program" 960
