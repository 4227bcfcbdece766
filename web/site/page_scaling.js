// SPDX-License-Identifier: MIT
// The picture's scaling to the canvas: rows (and for text pictures columns)
// repeated, with one blended row or column where two of the picture's meet,
// as the 4:3 screenshot does it.

// Text pictures (640 wide) at a width that is no whole multiple of theirs
// get their columns blended here too, in the 4:3 screenshot's order
// (columns, then rows), and go straight into the canvas: the canvas's own
// smooth scaling is left out. Graphics pictures change every frame and
// keep the cheaper way.
const kBlendColumnsFrom = 640;
let blended = null;  // { image, words, rows, columns, from }

function drawBlended(width, height, w, h, first, last) {
  if (!blended || blended.image.width !== w || blended.image.height !== h ||
      blended.from[0] !== width || blended.from[1] !== height) {
    blended = { image: new ImageData(w, h), rows: rowTaps(height, h), columns: rowTaps(width, w),
      from: [width, height] };
    blended.words = new Uint32Array(blended.image.data.buffer);
  }
  const [top, count] = rowRange(blended.rows, h, first, last);
  const { first: rowFrom, weight: rowWeight } = blended.rows;
  const { first: columnFrom, weight: columnWeight } = blended.columns;
  const out = blended.words;
  for (let o = top; o < top + count; ++o) {
    const a = rowFrom[o] * width;
    const b = rowFrom[o] + 1 < height ? a + width : a;
    const k = rowWeight[o];
    for (let x = 0, at = o * w; x < w; ++x, ++at) {
      const c = columnFrom[x];
      const d = c + 1 < width ? c + 1 : c;
      const kc = columnWeight[x];
      let p = kc === 0 ? words[a + c] : blend(words[a + c], words[a + d], kc);
      if (k !== 0) p = blend(p, kc === 0 ? words[b + c] : blend(words[b + c], words[b + d], kc), k);
      out[at] = p;
    }
  }
  context.putImageData(blended.image, 0, 0, 0, top, w, count);
}

// p and q mixed by k / 256, each channel rounded, opaque.
function blend(p, q, k) {
  const rb = ((p & 0xff00ff) * (256 - k) + (q & 0xff00ff) * k + 0x800080) / 256 & 0xff00ff;
  const g = ((p & 0xff00) * (256 - k) + (q & 0xff00) * k + 0x8000) / 256 & 0xff00;
  return 0xff000000 | rb | g;
}

// The canvas rows that take colour from picture rows first .. last (a
// blended row takes from the row above the first changed one too): the
// first of them and how many.
function rowRange(taps, h, first, last) {
  const { first: from, weight } = taps;
  let top = 0;
  while (top < h && from[top] + (weight[top] > 0 ? 1 : 0) < first) ++top;
  let bottom = top;
  while (bottom < h && from[bottom] <= last) ++bottom;
  return [top, bottom - top];
}

// Where each of `output` rows takes its colour from: row first[o], blended
// with the next by weight[o] / 256 where it straddles two (an area average).
function rowTaps(source, output) {
  const first = new Int32Array(output);
  const weight = new Uint32Array(output);
  for (let o = 0; o < output; ++o) {
    const start = o * source;
    const row = Math.floor(start / output);
    const boundary = (row + 1) * output;
    first[o] = row;
    if (start + source > boundary && row + 1 < source) {
      weight[o] = Math.floor((start + source - boundary) * 256 / source);
    }
  }
  return { first, weight };
}

// Scales the rows of the canvas that take colour from picture rows
// first .. last; returns the first of them and how many there are.
function scaleRows(width, height, h, first, last) {
  if (!rows || rows.image.width !== width || rows.image.height !== h || rows.from !== height) {
    rows = { image: new ImageData(width, h), taps: rowTaps(height, h), from: height };
    rows.words = new Uint32Array(rows.image.data.buffer);
  }
  const { first: from, weight } = rows.taps;
  const [top, count] = rowRange(rows.taps, h, first, last);
  const out = rows.words;
  for (let o = top; o < top + count; ++o) {
    const a = from[o] * width;
    const k = weight[o];
    if (k === 0) {
      out.set(words.subarray(a, a + width), o * width);
      continue;
    }
    const b = a + width;
    for (let x = 0, at = o * width; x < width; ++x, ++at) out[at] = blend(words[a + x], words[b + x], k);
  }
  return [top, count];
}

