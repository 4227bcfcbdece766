// SPDX-License-Identifier: MIT
// One program of the pack in a page: the canvas, the keys, the sound, the
// files and the runs of the program, which the browser host
// (vpc/hosts/web/browser_host.cpp) reaches through `Module.page`.
'use strict';
(() => {
  const config = SCROLLKIT_PAGE;
  const program = config.program;
  // A show: the effect's program with the show's text and files
  // (`scrollkit page NAME.show`), as `scrollkit run NAME.show` runs it.
  const show = typeof SCROLLKIT_SHOW === 'undefined' ? null : SCROLLKIT_SHOW;
  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const canvas = $('canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const cover = $('cover');
  const status = $('status');
  const againButton = $('again');
  const fontList = $('fontlist');
  const picker = $('picker');
  const query = new URLSearchParams(location.search);
  const testFrames = Number(query.get('frames')) || 0;

  // The page's files: name -> bytes. A run starts from these; a font that
  // the program saved comes back into them when it ends.
  const files = {};
  async function unpackFiles() {
    for (const [name, text] of Object.entries(config.files)) {
      const stream = new Blob([fromBase64(text)]).stream().pipeThrough(new DecompressionStream('gzip'));
      files[name] = new Uint8Array(await new Response(stream).arrayBuffer());
    }
    // A show's files are kept as they are (base64 only).
    for (const [name, text] of Object.entries(show ? show.files : {})) files[name] = fromBase64(text);
  }
  let args = config.args.slice();
  // What the browser host hands the kit in place of the program's own text,
  // font and palette (vpc/hosts/web/browser_show.cpp).
  const substitution = show ? { hasText: show.hasText, lines: show.lines.map(fromBase64),
    font: show.font, palette: show.palette } : null;
  if (show) {
    document.title = show.name + ' · scrollkit';
    document.querySelector('#bar .name').textContent = show.name;
    canvas.setAttribute('aria-label', show.name + ' screen');
    status.textContent = 'a show on ' + program + ': ' + status.textContent;
  }

  // What tests and people can read of the page.
  // clockMs: the program's clock at its last picture; pictures: how many it
  // handed over, drawn: how many the page drew; retraces: the retraces the
  // running program has passed.
  const state = { phase: 'cover', exitCode: null, endLine: '', snapshots: [], runs: 0,
    downloads: [], firstFrameMs: null, clockMs: 0, pictures: 0, drawn: 0, retraces: 0, tones: [] };
  window.scrollkit = state;
  // A program's end unwinds its stack with an ExitStatus, which is no error.
  const isExit = (error) => error && error.name === 'ExitStatus';
  window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
  window.addEventListener('unhandledrejection', (event) => {
    if (isExit(event.reason)) event.preventDefault();
  });

  function fromBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function say(text, isError = false) {
    status.textContent = text;
    status.classList.toggle('error', isError);
  }

  // ---- Picture -----------------------------------------------------------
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

  // Only the picture's rows that differ from what the canvas shows are
  // scaled and drawn again (all of them after a new size or layout), so a
  // blinking cursor costs its own few rows and an unchanged picture nothing.
  function draw() {
    if (!picture) return;
    const { width, height } = picture;
    const heap = picture.memory();
    if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== picture.pointer ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, picture.pointer, width * height * 4),
        width, height);
      words = new Uint32Array(heap.buffer, picture.pointer, width * height);
    }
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
    frameShown = true;
    if (first > last) return;
    shownWords.set(words.subarray(first * width, (last + 1) * width), first * width);
    state.drawn += 1;
    if (state.firstFrameMs === null) state.firstFrameMs = performance.now();
    const kx = Math.ceil(w / width);
    if (width >= kBlendColumnsFrom && kx * width !== w) return drawBlended(width, height, w, h, first, last);
    const ky = Math.ceil(h / height);
    let top;  // the canvas rows drawn: top .. top + count - 1
    let count;
    let sourceTop;  // where they are in `source`, and how many rows that is
    let sourceCount;
    let shownImage;
    if (ky * height === h) {
      shownImage = image;
      sourceTop = first;
      sourceCount = last - first + 1;
      top = first * ky;
      count = sourceCount * ky;
    } else {
      [top, count] = scaleRows(width, height, h, first, last);
      shownImage = rows.image;
      sourceTop = top;
      sourceCount = count;
    }
    if (source.width !== shownImage.width || source.height !== shownImage.height) {
      source.width = shownImage.width;
      source.height = shownImage.height;
    }
    sourceContext.putImageData(shownImage, 0, 0, 0, sourceTop, width, sourceCount);
    if (kx * width === w) {
      smoothing(context, false);
      context.drawImage(source, 0, sourceTop, width, sourceCount, 0, top, w, count);
    } else {
      if (wide.width !== kx * width || wide.height !== h) {
        wide.width = kx * width;
        wide.height = h;
      }
      smoothing(wideContext, false);
      wideContext.drawImage(source, 0, sourceTop, width, sourceCount, 0, top, wide.width, count);
      smoothing(context, true);
      context.drawImage(wide, 0, top, wide.width, count, 0, top, w, count);
    }
  }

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

  new ResizeObserver(layout).observe(screen);
  window.addEventListener('resize', layout);
  layout();
  // glyedit's saves are looked for a few times a second.
  if (config.editor) setInterval(() => run && run.watchSaves(), 250);

  // ---- Sound: the speaker as a square wave -----------------------------------
  let audio = null;
  let oscillator = null;
  let gain = null;

  function unlockSound() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      if (!audio) {
        audio = new AudioContext();
        oscillator = audio.createOscillator();
        oscillator.type = 'square';
        gain = audio.createGain();
        gain.gain.value = 0;
        oscillator.connect(gain).connect(audio.destination);
        oscillator.start();
      }
      if (audio.state === 'suspended') audio.resume();
      // Silent until the first tone: a running context costs CPU even silent.
      audio.suspend();
    } catch (error) {
      audio = null;
    }
  }

  // The context runs only while the speaker sounds.
  function tone(hertz) {
    if (state.tones.length < 100) state.tones.push(hertz);
    if (!audio) return;
    const now = audio.currentTime;
    if (hertz > 0 && hertz * 2 < audio.sampleRate) {
      oscillator.frequency.setValueAtTime(hertz, now);
      gain.gain.setValueAtTime(0.08, now);
      audio.resume().catch(() => {});
    } else {
      gain.gain.setValueAtTime(0, now);
      audio.suspend().catch(() => {});
    }
  }

  // ---- Downloads -------------------------------------------------------------
  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.className = 'download';
    link.textContent = 'Download ' + name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    state.downloads.push(name);
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ---- Runs of the program -------------------------------------------------
  // Each run is a fresh instance of the program's module. One that is given
  // up (a new font, run again) is left waiting for ever and then collected.
  let run = null;
  let started = false;

  function startRun() {
    if (run) run.dead = true;
    if (audio) tone(0);
    state.phase = started ? 'running' : 'cover';
    state.exitCode = null;
    state.endLine = '';
    state.snapshots = [];
    state.retraces = 0;
    state.runs += 1;
    againButton.hidden = true;
    const output = [];
    const saved = {};
    const page = {
      dead: false,
      started,
      testFrames,
      substitution,
      keys: [],
      wake: null,
      memory: null,
      inFrame: false,  // an animation frame woke the run last
      set retraces(n) { if (!page.dead) state.retraces = n; },
      show(pointer, width, height, clockMs) {
        if (page.dead) return;
        takePicture(page.memory, pointer, width, height);
        state.clockMs = clockMs;
        state.pictures += 1;
      },
      // The program's one wait: ms milliseconds on a timer, or (ms < 0)
      // until the next animation frame; a key event cuts it short.
      wait(ms) {
        flushPicture(page.inFrame);
        page.inFrame = false;
        return new Promise((resolve) => {
          if (page.dead) return;
          let timer = null;
          const done = (inFrame) => {
            if (page.dead || page.wake !== done) return;
            if (timer !== null) clearTimeout(timer);
            if (frameWaiter === onFrame) frameWaiter = null;
            page.wake = null;
            page.inFrame = inFrame;
            resolve();
          };
          const onFrame = () => done(true);
          page.wake = done;
          if (ms >= 0) {
            timer = setTimeout(() => done(false), ms);
          } else {
            frameWaiter = onFrame;
            requestFrame();
          }
        });
      },
      tone(hertz) { if (!page.dead) tone(hertz); },
      caption(text) {
        const name = show ? show.name : program;
        document.title = (text ? name + ' - ' + text : name) + ' · scrollkit';
      },
      canvasSize() { return [canvas.width, canvas.height]; },
      offer(name, bytes) { download(name, bytes); },
      snapshot(kind, n, bytes) { state.snapshots.push({ kind, n, bytes }); },
      // glyedit's Alt+S: the saved font is offered as a download.
      // The font file's stamp, from the start of the run on.
      fontStamp() {
        try {
          const info = instance.FS.stat('/pack/' + args[0] + '.GLY');
          return info.ino + ':' + info.mtime.getTime() + ':' + info.size;
        } catch (error) {
          return '';
        }
      },
      watchSaves() {
        if (page.dead || !instance || !config.editor || state.phase !== 'running') return;
        const name = args[0] + '.GLY';
        const stamp = page.fontStamp();
        if (stamp === saved[name]) return;
        saved[name] = stamp;
        files[name] = instance.FS.readFile('/pack/' + name);
        say('Saved ' + name + ' in the page: it comes to you as a download.');
        download(name, files[name]);
      },
    };
    page.watchSaves = page.watchSaves.bind(page);
    run = page;
    let instance = null;
    const end = (line, code) => {
      if (page.dead) return;
      page.dead = true;
      tone(0);
      state.phase = 'ended';
      state.exitCode = code;
      state.endLine = line;
      say(line, code !== 0);
      againButton.hidden = false;
      // The program's last picture, handed over as it ended.
      if (!frameShown) requestFrame();
    };
    createScrollkitProgram({
      page,
      thisProgram: program,
      arguments: args.slice(),
      print: (line) => output.push(line),
      printErr: (line) => { output.push(line); if (!page.dead) say(line); },
      preRun: [(module) => {
        instance = module;
        // The program starts once the page's files are in its file system;
        // its wasm is compiled meanwhile.
        module.addRunDependency('page files');
        filesReady.then(() => {
          module.FS.mkdir('/pack');
          for (const [name, bytes] of Object.entries(files)) module.FS.writeFile('/pack/' + name, bytes);
          module.FS.chdir('/pack');
          if (config.editor) saved[args[0] + '.GLY'] = page.fontStamp();
          module.removeRunDependency('page files');
        });
      }],
      onExit: (code) => {
        if (config.editor) {
          const name = args[0] + '.GLY';
          try { files[name] = instance.FS.readFile('/pack/' + name); } catch (error) { /* gone */ }
        }
        const error = output.slice().reverse().find((line) => line.startsWith('Runtime error'));
        let line = program + ' ended with exit code ' + code + '.';
        if (code === 255) line = program + ' was stopped by Ctrl+Break (exit code 255).';
        else if (error) line = program + ' stopped: ' + error + ' (exit code ' + code + ')';
        end(line, code);
      },
      onAbort: (what) => end(program + ' failed: ' + what, -1),
    }).then((module) => { instance = module; });
  }

  againButton.addEventListener('click', () => { startRun(); canvas.focus(); });

  // ---- Starting: a gesture unlocks the sound, the program's clock starts ---
  function start() {
    if (started) return;
    started = true;
    unlockSound();
    cover.hidden = true;
    state.phase = state.phase === 'cover' ? 'running' : state.phase;
    if (run) {
      run.started = true;
      if (run.wake) run.wake();
    }
    canvas.focus();
  }

  // ---- Keys ------------------------------------------------------------------
  const FLAG = { down: 1, repeat: 2, shift: 4, ctrl: 8, alt: 16, caps: 32, num: 64 };

  function flagsOf(event, down) {
    let flags = down ? FLAG.down : 0;
    if (event.repeat) flags |= FLAG.repeat;
    if (event.shiftKey) flags |= FLAG.shift;
    if (event.ctrlKey) flags |= FLAG.ctrl;
    if (event.altKey) flags |= FLAG.alt;
    if (event.getModifierState && event.getModifierState('CapsLock')) flags |= FLAG.caps;
    if (event.getModifierState && event.getModifierState('NumLock')) flags |= FLAG.num;
    return flags;
  }

  function deliver(code, flags) {
    if (!run || run.dead) return;
    run.keys.push({ code, flags });
    if (run.wake) run.wake();
  }

  // Keys that stay the browser's (see the key policy on the page).
  function browserKeeps(event) {
    if (event.metaKey) return true;
    const code = event.code;
    if (code === 'F11') return true;
    if (event.altKey && !event.ctrlKey && (code === 'ArrowLeft' || code === 'ArrowRight')) return true;
    if (event.ctrlKey && !event.altKey) {
      if (/^(Key[A-Z]|Digit[0-9]|Tab|PageUp|PageDown)$/.test(code)) return true;
    }
    return false;
  }

  document.addEventListener('keydown', (event) => {
    if (!started) {
      if (!event.metaKey && !event.ctrlKey) event.preventDefault();
      start();
      return;
    }
    const code = event.code;
    if (event.altKey && !event.ctrlKey && (code === 'Enter' || code === 'NumpadEnter')) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (code === 'F12' && (event.ctrlKey || event.shiftKey)) {
      // The second bindings: Ctrl+F12 is Ctrl+Break, Shift+F12 is Esc. (F12
      // alone is the recording switch, as in the window.)
      event.preventDefault();
      if (event.ctrlKey) deliver('Pause', FLAG.down | FLAG.ctrl);
      else deliver('Escape', FLAG.down);
      return;
    }
    if (browserKeeps(event)) {
      if (event.ctrlKey && !event.metaKey) deliver(code, flagsOf(event, true));
      return;
    }
    event.preventDefault();
    deliver(code, flagsOf(event, true));
  });
  document.addEventListener('keyup', (event) => {
    if (started) deliver(event.code, flagsOf(event, false));
  });

  // A tap is a key for the programs that wait for any key.
  function tapKey() {
    deliver('Space', FLAG.down);
  }

  cover.addEventListener('mousedown', (event) => { event.preventDefault(); start(); });
  cover.addEventListener('touchstart', (event) => { event.preventDefault(); start(); },
    { passive: false });
  document.addEventListener('mousedown', () => start());
  canvas.addEventListener('mousedown', () => canvas.focus());
  canvas.addEventListener('touchstart', (event) => {
    event.preventDefault();
    if (!started) return start();
    canvas.focus();
    if (!config.editor && state.phase === 'running') tapKey();
  }, { passive: false });
  window.addEventListener('load', () => canvas.focus());
  canvas.focus();

  $('break').addEventListener('click', () => { deliver('Pause', FLAG.down | FLAG.ctrl); canvas.focus(); });

  // glyedit's keys as buttons, for touch screens.
  if (config.editor) {
    const row = $('keyrow');
    const keys = [
      ['←', 'ArrowLeft'], ['↑', 'ArrowUp'], ['↓', 'ArrowDown'], ['→', 'ArrowRight'],
      ['PgUp', 'PageUp'], ['PgDn', 'PageDown'], ['Home', 'Home'],
      ['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F5', 'F5'], ['F6', 'F6'],
      ['F7', 'F7'], ['F8', 'F8'], ['F9', 'F9'], ['Ins', 'Insert'], ['Del', 'Delete'],
      ['+', 'NumpadAdd'], ['−', 'NumpadSubtract'], ['Alt+S', 'KeyS', FLAG.alt], ['Esc', 'Escape'],
    ];
    for (const [label, code, mods = 0] of keys) {
      const button = document.createElement('button');
      button.textContent = label;
      button.dataset.code = code;
      const press = (event) => {
        event.preventDefault();
        start();
        deliver(code, FLAG.down | mods);
        if (mods & FLAG.alt) deliver('AltLeft', 0);
      };
      button.addEventListener('touchstart', press, { passive: false });
      button.addEventListener('mousedown', press);
      row.appendChild(button);
    }
    row.hidden = !(window.matchMedia && window.matchMedia('(pointer: coarse)').matches) &&
      !query.has('keyrow');
    window.addEventListener('touchstart', () => { row.hidden = false; }, { once: true });
  }

  // ---- Fullscreen ------------------------------------------------------------
  function toggleFullscreen() {
    const full = document.fullscreenElement || document.webkitFullscreenElement;
    if (full) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (screen.requestFullscreen || screen.webkitRequestFullscreen) {
      const request = (screen.requestFullscreen || screen.webkitRequestFullscreen).call(screen);
      if (request && request.then) {
        request.then(() => {
          // Where the browser lets it, Esc stays the program's in fullscreen.
          if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
        }).catch(() => screen.classList.toggle('filled'));
      }
    } else {
      // No Fullscreen API (iPhone): the picture fills the viewport instead.
      screen.classList.toggle('filled');
    }
    layout();
    canvas.focus();
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', layout);
  screen.addEventListener('dblclick', () => screen.classList.contains('filled') && toggleFullscreen());

  // ---- Fonts: a list (glyedit), a drop or the file picker ----------------
  if (config.editor) {
    fontList.hidden = false;
    const refill = () => {
      fontList.textContent = '';
      for (const name of Object.keys(files).filter((n) => n.endsWith('.GLY')).sort()) {
        const option = document.createElement('option');
        option.value = option.textContent = name.slice(0, -4);
        fontList.appendChild(option);
      }
      fontList.value = args[0];
    };
    fontList.addEventListener('change', () => {
      args = [fontList.value];
      say('Editing ' + args[0] + '.GLY');
      startRun();
      canvas.focus();
    });
    fontList.refill = refill;
  }

  // The names a show page keeps its font and palette under.
  const kShowFont = 'SHOW';

  async function takeFonts(list) {
    const all = Array.from(list);
    const gly = all.find((file) => /\.gly$/i.test(file.name));
    const pal = all.find((file) => /\.pal$/i.test(file.name));
    if (!gly) {
      say('Drop a .GLY font file (with its .PAL) to use it here.', true);
      return;
    }
    const glyBytes = new Uint8Array(await gly.arrayBuffer());
    const palBytes = pal ? new Uint8Array(await pal.arrayBuffer()) : null;
    const given = gly.name + (pal ? ' and ' + pal.name : '');
    if (config.editor) {
      const stem = gly.name.replace(/\.gly$/i, '').toUpperCase();
      files[stem + '.GLY'] = glyBytes;
      if (palBytes) files[stem + '.PAL'] = palBytes;
      else if (!files[stem + '.PAL']) files[stem + '.PAL'] = files[args[0] + '.PAL'];
      args = [stem];
      fontList.refill();
      say('Editing ' + given + (palBytes ? '' : ' with the colours of the last font') + '.');
    } else if (substitution) {
      // A show plays a dropped font in place of its own.
      files[kShowFont + '.GLY'] = glyBytes;
      substitution.font = '/pack/' + kShowFont + '.GLY';
      if (palBytes) {
        files[kShowFont + '.PAL'] = palBytes;
        substitution.palette = '/pack/' + kShowFont + '.PAL';
      }
      say(show.name + ' plays ' + given + ' in place of its font.');
    } else if (config.font) {
      files[config.font + '.GLY'] = glyBytes;
      if (palBytes) files[config.font + '.PAL'] = palBytes;
      say(program + ' plays ' + given + ' in place of ' + config.font + '.');
    } else {
      say(program + ' carries its font inside the program: a dropped font is not used.', true);
      return;
    }
    startRun();
    canvas.focus();
  }

  $('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => { takeFonts(picker.files); picker.value = ''; });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) {
      start();
      takeFonts(event.dataTransfer.files);
    }
  });

  const filesReady = unpackFiles();
  filesReady.then(() => { if (config.editor) fontList.refill(); },
    (error) => say('This browser cannot unpack the page\'s files: ' + error, true));
  startRun();
})();
