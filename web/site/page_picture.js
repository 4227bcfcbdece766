// SPDX-License-Identifier: MIT
// The picture: the program's newest one, drawn at the canvas's exact size
// in device pixels at most once an animation frame; the canvas's pixels
// are the 4:3 screenshot's at every size and pixel density (the scaling
// itself: page_scaling.js).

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

// The canvas: the largest 4:3 box of device pixels in its place, never
// less than 1 x 1 (a collapsed frame or window still has a canvas to draw
// into, so the program runs on and shows again once it has room).
function layout() {
  const ratio = window.devicePixelRatio || 1;
  const areaW = Math.max(1, Math.floor(screen.clientWidth * ratio));
  const areaH = Math.max(1, Math.floor(screen.clientHeight * ratio));
  let w = areaW;
  let h = Math.max(1, Math.floor(w * 3 / 4));
  if (h > areaH) {
    h = areaH;
    w = Math.max(1, Math.floor(h * 4 / 3));
  }
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  canvas.style.width = (w / ratio) + 'px';
  canvas.style.height = (h / ratio) + 'px';
  if (still) cover.style.backgroundSize = `100% 100%, ${w / ratio}px ${h / ratio}px`;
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
// A failure to draw is reported and never reaches the program's wait: the
// next frame draws the whole picture again.
function draw() {
  if (!picture) return;
  const { width, height } = picture;
  viewPicture();
  const [first, last] = changedRows(width, height);
  frameShown = true;
  if (first > last) return;
  try {
    drawScaled(words, width, height, first, last);
  } catch (error) {
    shownWords = null;
    frameShown = false;
    state.drawFailures += 1;
    say('The page could not draw the picture: ' + error.message, true);
    return;
  }
  shownWords.set(words.subarray(first * width, (last + 1) * width), first * width);
  state.drawn += 1;
  if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
}

function rowDiffers(y, width) {
  for (let i = y * width, end = i + width; i < end; ++i) {
    if (words[i] !== shownWords[i]) return true;
  }
  return false;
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

