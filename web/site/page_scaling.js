// SPDX-License-Identifier: MIT
// The picture's scaling to the canvas, the same at every size as the 4:3
// screenshot's (ScaleSharp, vpc/capture/screenshot.cpp): along each axis
// every picture pixel covers whole canvas pixels, and only the one canvas
// column or row where two of them meet is blended, by the share of it
// each covers; columns first, then rows.
//
// Made in two steps, both only for the picture rows that changed: each
// picture row scaled to the canvas's width (its columns), then the canvas
// rows from those (a copy of one, or two blended where they meet).
let scaled = null;  // { image, out, wide, columns, rows, from: [width, height] }

function scalerFor(width, height, w, h) {
  if (!scaled || scaled.image.width !== w || scaled.image.height !== h ||
      scaled.from[0] !== width || scaled.from[1] !== height) {
    const image = new ImageData(w, h);
    scaled = { image, out: new Uint32Array(image.data.buffer), wide: new Uint32Array(height * w),
      columns: axisTaps(width, w), rows: axisTaps(height, h), from: [width, height] };
  }
  return scaled;
}

// Draws picture rows first .. last (and the canvas rows that take colour
// from them) into the canvas; `words` is the picture, width x height.
function drawScaled(words, width, height, first, last) {
  const w = canvas.width;
  const h = canvas.height;
  const { image, out, wide, columns, rows } = scalerFor(width, height, w, h);
  const { first: columnFrom, weight: columnWeight } = columns;
  for (let y = first; y <= last; ++y) {
    const row = y * width;
    for (let x = 0, at = y * w; x < w; ++x, ++at) {
      const c = row + columnFrom[x];
      const k = columnWeight[x];
      wide[at] = k === 0 ? words[c] : blend(words[c], words[c + 1], k);
    }
  }
  const { first: rowFrom, weight: rowWeight } = rows;
  const [top, count] = rowRange(rows, h, first, last);
  for (let o = top; o < top + count; ++o) {
    const a = rowFrom[o] * w;
    const k = rowWeight[o];
    if (k === 0) {
      out.set(wide.subarray(a, a + w), o * w);
      continue;
    }
    const b = a + w;
    for (let x = 0, at = o * w; x < w; ++x, ++at) out[at] = blend(wide[a + x], wide[b + x], k);
  }
  if (count > 0) context.putImageData(image, 0, 0, 0, top, w, count);
}

// p and q (ImageData's 0xAABBGGRR) mixed by k / 256, each channel rounded as
// the screenshot's Blend rounds it, opaque.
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

// Where each of `output` pixels of an axis takes its colour from: source
// pixel first[o], blended with the next by weight[o] / 256 where it
// straddles two (an area average), as the screenshot's Taps.
function axisTaps(source, output) {
  const first = new Int32Array(output);
  const weight = new Uint32Array(output);
  for (let o = 0; o < output; ++o) {
    const start = o * source;
    const pixel = Math.floor(start / output);
    const boundary = (pixel + 1) * output;
    first[o] = pixel;
    if (start + source > boundary && pixel + 1 < source) {
      weight[o] = Math.floor((start + source - boundary) * 256 / source);
    }
  }
  return { first, weight };
}
