#!/bin/bash
# SPDX-License-Identifier: MIT
# The libraries the dynamic loader brings in with each file, as its ELF
# header names them: the programs and the scrollkit tool need neither SDL
# nor libav* (only the window and video modules do, and only when a run
# asks for a window or a video); the video module does need libavcodec.
# Run as: check_needed.sh VIDEO_MODULE FILE...
set -euo pipefail
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
faults=0
video=$1
shift
needed "$video" | grep -q '^libavcodec\.' ||
  { echo "FAIL: $video does not need libavcodec"; faults=1; }
for file in "$@"; do
  if bad=$(needed "$file" | grep -E '^(libav|libsw|libSDL)'); then
    echo "FAIL: $file needs $(echo $bad)"
    faults=1
  fi
done
[[ $faults == 0 ]] && echo "$# files need no SDL and no libav*"
exit $faults
