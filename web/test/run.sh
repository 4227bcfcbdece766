#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser test: brings the site in WEB_BUILD up to date, then runs the
# page tests against the headless runner of NATIVE_BUILD.
#   web/test/run.sh WEB_BUILD NATIVE_BUILD
# Exits 77 (skipped) when WEB_BUILD is not a browser build made from
# NATIVE_BUILD (./setup web makes build-web from build).
set -euo pipefail
web_build=$(realpath -m "$1")
native_build=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)

cache=$web_build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "browser build not configured in $web_build (./setup web): skipped"
  exit 77
fi
made_from=$(sed -n 's/^SCROLLKIT_NATIVE_BUILD:PATH=//p' "$cache")
if [ "$(realpath -m "$made_from")" != "$native_build" ]; then
  echo "the browser build in $web_build is made from $made_from, not $native_build: skipped"
  exit 77
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "puppeteer-core is not installed: run npm ci in $here (./setup web does)" >&2
  exit 1
fi
if [ ! -x "${SCROLLKIT_CHROMIUM:-/usr/bin/chromium}" ]; then
  echo "no Chromium at ${SCROLLKIT_CHROMIUM:-/usr/bin/chromium} (apt-get install chromium)" >&2
  exit 1
fi

export NODE_PATH=/usr/share/nodejs
cmake --build "$web_build"
cd "$here"
SCROLLKIT_SITE=$web_build/site SCROLLKIT_NATIVE=$native_build node --test browser_test.mjs
