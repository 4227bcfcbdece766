// SPDX-License-Identifier: MIT
// The picture's scaling to the canvas, the same at every size as the 4:3
// screenshot's (ScaleSharp, vpc/capture/screenshot.cpp): along each axis
// every picture pixel covers whole canvas pixels, and only the one canvas
// column or row where two of them meet is blended, by the share of it
// each covers; columns first, then rows.
//
// Made in two steps, both only for the picture rows that changed: each
// picture row scaled to the canvas's width (its columns, here), then the
// canvas rows from those: a run of canvas rows that all show one picture
// row is that row stretched by the canvas (one source row drawn onto n
// rows without smoothing gives n copies of it), and a row where two meet
// is blended here.
let scaled = null;  // { wide, blended, columns, rows, blendAt, from: [width, height], size: [w, h] }

function offscreen(w, h) {
  const element = document.createElement('canvas');
  element.width = w;
  element.height = h;
  const context2d = element.getContext('2d', { alpha: false });
  const image = new ImageData(w, h);
  return { element, context: context2d, image, words: new Uint32Array(image.data.buffer) };
}

function scalerFor(width, height, w, h) {
  if (!scaled || scaled.size[0] !== w || scaled.size[1] !== h ||
      scaled.from[0] !== width || scaled.from[1] !== height) {
    const rows = axisTaps(height, h);
    // Each blended canvas row's place in `blended`.
    const blendAt = new Int32Array(h).fill(-1);
    let count = 0;
    for (let o = 0; o < h; ++o) if (rows.weight[o] !== 0) blendAt[o] = count++;
    scaled = { wide: offscreen(w, height), blended: offscreen(w, Math.max(1, count)),
      columns: axisTaps(width, w), rows, blendAt, from: [width, height], size: [w, h] };
  }
  return scaled;
}

// Draws picture rows first .. last (and the canvas rows that take colour
// from them) into the canvas; `words` is the picture, width x height.
function drawScaled(words, width, height, first, last) {
  const w = canvas.width;
  const h = canvas.height;
  const { wide, blended, columns, rows, blendAt } = scalerFor(width, height, w, h);
  const { first: columnFrom, weight: columnWeight } = columns;
  const out = wide.words;
  for (let y = first; y <= last; ++y) {
    const row = y * width;
    for (let x = 0, at = y * w; x < w; ++x, ++at) {
      const c = row + columnFrom[x];
      const k = columnWeight[x];
      out[at] = k === 0 ? words[c] : blend(words[c], words[c + 1], k);
    }
  }
  wide.context.putImageData(wide.image, 0, 0, 0, first, w, last - first + 1);
  const { first: rowFrom, weight: rowWeight } = rows;
  const [top, count] = rowRange(rows, h, first, last);
  let blendFirst = -1;
  let blendLast = -1;
  for (let o = top; o < top + count; ++o) {
    const k = rowWeight[o];
    if (k === 0) continue;
    const a = rowFrom[o] * w;
    const b = a + w;
    const at = blendAt[o];
    if (blendFirst < 0) blendFirst = at;
    blendLast = at;
    for (let x = 0, to = at * w; x < w; ++x, ++to) blended.words[to] = blend(out[a + x], out[b + x], k);
  }
  if (blendFirst >= 0) {
    blended.context.putImageData(blended.image, 0, 0, 0, blendFirst, w, blendLast - blendFirst + 1);
  }
  context.imageSmoothingEnabled = false;
  for (let o = top; o < top + count;) {
    if (rowWeight[o] !== 0) {
      context.drawImage(blended.element, 0, blendAt[o], w, 1, 0, o, w, 1);
      ++o;
      continue;
    }
    let end = o + 1;
    while (end < top + count && rowWeight[end] === 0 && rowFrom[end] === rowFrom[o]) ++end;
    context.drawImage(wide.element, 0, rowFrom[o], w, 1, 0, o, w, end - o);
    o = end;
  }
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
