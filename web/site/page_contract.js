// SPDX-License-Identifier: MIT
// The page's contract with the program. The browser host reaches the object
// that makeProgramPage makes as `Module.page`; the EM_JS lists of
// vpc/hosts/web/browser_host.cpp and browser_show.cpp name the same entries:
//
//   entry          the host's call  what it is
//   started        web_started      the cover is gone: the program's clock may run
//   testFrames     web_test_frames  the test switch ?frames=N, else 0
//   substitution   web_show_*       a show's { hasText, lines, font, palette }, or null
//   memory         web_attach       set by the program: () => its memory (HEAPU8)
//   keys           web_next_key     key events { code, flags } (kKeyFlag), taken from the front
//   retraces       web_retrace      set by the program: the retraces it has passed
//   show()         web_show         its newest picture: where it lies in its memory, its
//                                   size and the program's clock
//   wait()         web_wait         its one wait (a promise)
//   tone()         web_tone         the speaker's tone in hertz, 0 for none
//   caption()      web_caption      the program's caption
//   canvasSize()   web_canvas_*     the canvas in device pixels, [width, height]
//   offer()        web_offer        a capture file for the user, as a download
//   snapshot()     web_snapshot     the test switch's snapshot of the machine
//
// The page's own entries: dead (a run given up: its calls do nothing and its
// wait never ends), wake (ends the wait now, for a key or the start) and
// inFrame (an animation frame ended the last wait).

// The entries above, which make_site.mjs checks against both sides.
const kPageEntries = ['started', 'testFrames', 'substitution', 'memory', 'keys', 'retraces',
  'show', 'wait', 'tone', 'caption', 'canvasSize', 'offer', 'snapshot'];

// The flags of a key event, as browser_host.cpp's KeyFlag unpacks them
// (make_site.mjs checks that the two agree).
const kKeyFlag = { down: 1, repeat: 2, shift: 4, ctrl: 8, alt: 16, capsLock: 32, numLock: 64 };

// `host` is the page's side of each entry: started, testFrames,
// substitution, and retraces(n), show(memory, pointer, width, height,
// clockMs), flushPicture(inFrame), waited(), awaitFrame(callback), forgetFrame(callback),
// tone(hertz), caption(text), canvasSize(), offer(name, bytes),
// snapshot(kind, n, bytes).
function makeProgramPage(host) {
  const page = {
    dead: false,
    started: host.started,
    testFrames: host.testFrames,
    substitution: host.substitution,
    keys: [],
    wake: null,
    memory: null,
    inFrame: false,
    set retraces(n) { if (!page.dead) host.retraces(n); },
    show(pointer, width, height, clockMs) {
      if (!page.dead) host.show(page.memory, pointer, width, height, clockMs);
    },
    wait(ms) { return waitForPage(page, host, ms); },
    tone(hertz) { if (!page.dead) host.tone(hertz); },
    caption(text) { host.caption(text); },
    canvasSize() { return host.canvasSize(); },
    offer(name, bytes) { host.offer(name, bytes); },
    snapshot(kind, n, bytes) { host.snapshot(kind, n, bytes); },
  };
  return page;
}

// The program's one wait: ms milliseconds on a timer, or (ms < 0) until the
// next animation frame; a key event cuts it short (page.wake).
function waitForPage(page, host, ms) {
  if (!page.dead) host.waited();
  host.flushPicture(page.inFrame);
  page.inFrame = false;
  return new Promise((resolve) => {
    if (page.dead) return;
    let timer = null;
    const done = (inFrame) => {
      if (page.dead || page.wake !== done) return;
      if (timer !== null) clearTimeout(timer);
      host.forgetFrame(onFrame);
      page.wake = null;
      page.inFrame = inFrame;
      resolve();
    };
    const onFrame = () => done(true);
    page.wake = done;
    if (ms >= 0) {
      timer = setTimeout(() => done(false), ms);
    } else {
      host.awaitFrame(onFrame);
    }
  });
}
