// SPDX-License-Identifier: MIT
// The picture: the program's newest one, drawn at the canvas's exact size
// at most once an animation frame (the scaling itself: page_scaling.js).

// The picture is drawn at the canvas's exact size in device pixels: first
// repeated a whole number of times (nearest), then scaled down smoothly
// to the 4:3 size, so pixels stay crisp and evenly sized at any size and
// pixel density; only the row or column where two pixels meet is blended.
// The rows are scaled here at the picture's own width, which costs far
// less than the canvas's smooth scaling of the whole picture. Text
// pictures have their columns blended here as well (drawBlended).
const source = document.createElement('canvas');
const sourceContext = source.getContext('2d', { alpha: false });
// Columns repeated, the step before they are scaled down smoothly.
const wide = document.createElement('canvas');
const wideContext = wide.getContext('2d', { alpha: false });
// The picture with its rows at the canvas's height, made here: each row of
// the picture repeated, one blended row where two meet (as the 4:3
// screenshot does it), at the picture's own width.
let rows = null;  // { image, taps, from }
// The program's newest picture, where it lies in the program's memory;
// `image` is an ImageData over those bytes, made again only when they move.
let picture = null;
let image = null;
let words = null;  // the same bytes as 32-bit pixels
let frameShown = true;
// What the canvas shows: the picture's size, the canvas's, and a copy of
// the picture's pixels as they were drawn.
let shown = null;
let shownWords = null;
let frameRequested = false;
// The run waiting for the next animation frame, woken by it.
let frameWaiter = null;

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const areaW = Math.max(1, Math.floor(screen.clientWidth * ratio));
  const areaH = Math.max(1, Math.floor(screen.clientHeight * ratio));
  let w = areaW;
  let h = Math.floor(w * 3 / 4);
  if (h > areaH) {
    h = areaH;
    w = Math.floor(h * 4 / 3);
  }
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  canvas.style.width = (w / ratio) + 'px';
  canvas.style.height = (h / ratio) + 'px';
  shownWords = null;  // all of it again: the canvas may have been cleared
  frameShown = false;
  requestFrame();
}

// A picture from the program: only where it is. The page draws the newest
// one when the program next waits after an animation frame woke it, or at
// the next animation frame.
function takePicture(memory, pointer, width, height) {
  picture = { memory, pointer, width, height };
  frameShown = false;
}

function requestFrame() {
  if (frameRequested) return;
  frameRequested = true;
  requestAnimationFrame(animate);
}

// The ImageData over the picture's bytes in the program's memory, made
// again only when they move or the picture's size changes.
function viewPicture() {
  const { width, height } = picture;
  const heap = picture.memory();
  if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== picture.pointer ||
      image.width !== width || image.height !== height) {
    image = new ImageData(new Uint8ClampedArray(heap.buffer, picture.pointer, width * height * 4),
      width, height);
    words = new Uint32Array(heap.buffer, picture.pointer, width * height);
  }
}

// The picture rows that differ from what the canvas shows, [first, last]
// (first > last: none); all of them after a new size or layout.
function changedRows(width, height) {
  const w = canvas.width;
  const h = canvas.height;
  const whole = !shownWords || shown.width !== width || shown.height !== height ||
    shown.canvasW !== w || shown.canvasH !== h;
  let first = 0;
  let last = height - 1;
  if (whole) {
    shown = { width, height, canvasW: w, canvasH: h };
    shownWords = new Uint32Array(width * height);
  } else {
    while (first <= last && !rowDiffers(first, width)) ++first;
    while (last >= first && !rowDiffers(last, width)) --last;
  }
  return [first, last];
}

// Only the picture's rows that differ from what the canvas shows are
// scaled and drawn again (all of them after a new size or layout), so a
// blinking cursor costs its own few rows and an unchanged picture nothing.
function draw() {
  if (!picture) return;
  const { width, height } = picture;
  viewPicture();
  const [first, last] = changedRows(width, height);
  frameShown = true;
  if (first > last) return;
  shownWords.set(words.subarray(first * width, (last + 1) * width), first * width);
  state.drawn += 1;
  if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
  const w = canvas.width;
  const h = canvas.height;
  const kx = Math.ceil(w / width);
  if (width >= kBlendColumnsFrom && kx * width !== w) return drawBlended(width, height, w, h, first, last);
  const ky = Math.ceil(h / height);
  if (ky * height === h) {
    const count = last - first + 1;
    drawRows(image, width, first, count, first * ky, count * ky);
  } else {
    const [top, count] = scaleRows(width, height, h, first, last);
    drawRows(rows.image, width, top, count, top, count);
  }
}

// Draws rows sourceTop .. sourceTop + sourceCount - 1 of `from` (the
// picture, or its rows already at the canvas's height) into canvas rows
// top .. top + count - 1: columns repeated a whole number of times, then
// scaled down smoothly to the canvas's width.
function drawRows(from, width, sourceTop, sourceCount, top, count) {
  const w = canvas.width;
  const h = canvas.height;
  const kx = Math.ceil(w / width);
  if (source.width !== from.width || source.height !== from.height) {
    source.width = from.width;
    source.height = from.height;
  }
  sourceContext.putImageData(from, 0, 0, 0, sourceTop, width, sourceCount);
  if (kx * width === w) {
    smoothing(context, false);
    context.drawImage(source, 0, sourceTop, width, sourceCount, 0, top, w, count);
    return;
  }
  if (wide.width !== kx * width || wide.height !== h) {
    wide.width = kx * width;
    wide.height = h;
  }
  smoothing(wideContext, false);
  wideContext.drawImage(source, 0, sourceTop, width, sourceCount, 0, top, wide.width, count);
  smoothing(context, true);
  context.drawImage(wide, 0, top, wide.width, count, 0, top, w, count);
}

function rowDiffers(y, width) {
  for (let i = y * width, end = i + width; i < end; ++i) {
    if (words[i] !== shownWords[i]) return true;
  }
  return false;
}

function smoothing(to, smooth) {
  to.imageSmoothingEnabled = smooth;
  if (smooth) to.imageSmoothingQuality = 'low';
}

function animate() {
  frameRequested = false;
  const waiter = frameWaiter;
  frameWaiter = null;
  if (waiter) waiter();  // the run draws when it next waits
  else if (!frameShown) draw();
}

// Draws what the program showed since it last waited: at once when an
// animation frame woke it, else at the next one.
function flushPicture(inFrame) {
  if (frameShown || !picture) return;
  if (inFrame) draw();
  else requestFrame();
}

