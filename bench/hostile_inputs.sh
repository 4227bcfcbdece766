#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/hostile_inputs.sh [SCROLLKIT]: the time and peak memory of the
# scrollkit tool on files made to hurt its readers (a show of a deep dotted
# key or of many tables, a BMFont descriptor of many attributes or of blank
# lines, palettes of blank lines, large pages from a small descriptor),
# each with its exit status. SCROLLKIT defaults to build/scrollkit; give an
# older build's tool to compare. SCALE (default 1) multiplies the sizes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:-$root/build/scrollkit}")
scale=${SCALE:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$scale" <<'EOF'
import struct, sys, zlib
scale = int(sys.argv[1])
def write(name, data):
    open(name, "wb").write(data if isinstance(data, bytes) else data.encode())

# A dotted key of 175,000 parts (350 KB) and a 63 MiB show of empty tables.
write("deep.show", "effect = \"simple\"\n" + "a." * 175000 + "a = 1\n")
with open("tables.show", "w") as out:
    out.write("effect = \"simple\"\n")
    i = 0
    while out.tell() < 63 * scale << 20:
        out.write("[t%d]\n" % i)
        i += 1
# An XML descriptor whose <info> has 160,000 attributes.
write("attrs.fnt", "<?xml version=\"1.0\"?>\n<font><info " +
      " ".join("a%d=\"1\"" % i for i in range(160000)) + "/></font>\n")
# Descriptors and palettes of nothing but line ends.
write("blank.fnt", "info face=\"x\"\ncommon lineHeight=8 base=8\n" + "\n" * (60 * scale << 20))
write("blank.gpl", "GIMP Palette\n" + "\n" * (32 * scale << 20))
write("blank.hex", "ffffff\n" + "\n" * (16 * scale << 20))
# Four 4096x4096 RGBA pages (65 KB each, all blank) named by one descriptor.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
row = b"\0" + b"\0" * (4096 * 4)
page = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4096, 4096, 8, 6, 0, 0, 0)) +
        chunk(b"IDAT", zlib.compress(row * 4096, 9)) + chunk(b"IEND", b""))
lines = ["info face=\"big\"", "common lineHeight=8 base=8 scaleW=4096 scaleH=4096 pages=4"]
for p in range(4):
    write("big_%d.png" % p, page)
    lines.append("page id=%d file=\"big_%d.png\"" % (p, p))
    lines.append("char id=%d x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=%d" %
                 (65 + p, p))
write("pages.fnt", "\n".join(lines) + "\n")
write("pages.show", "effect = \"simple\"\nfont = \"pages.fnt\"\n")
write("attrs.show", "effect = \"simple\"\nfont = \"attrs.fnt\"\n")
EOF

measure() {
  local name=$1
  shift
  local status=0
  /usr/bin/time -f "%e %M" -o time.txt "$tool" "$@" >out.txt 2>err.txt || status=$?
  read -r seconds kib < <(tail -n 1 time.txt)
  printf '%-22s %8s s %9s KiB  exit %3s  %s\n' "$name" "$seconds" "$kib" "$status" \
    "$(head -c 110 err.txt | tr '\n' ' ')"
}

echo "$tool"
measure "show deep key" page deep.show --site "$work"
measure "show of 63 MiB tables" page tables.show --site "$work"
measure "xml 160k attributes" page attrs.show --site "$work"
measure "fnt of blank lines" font import blank.fnt -o blank.GLY
measure "gpl of blank lines" palette convert blank.gpl blank.PAL
measure "hex of blank lines" palette convert blank.hex blank.PAL
measure "four 4096x4096 pages" page pages.show --site "$work"
