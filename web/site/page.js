// SPDX-License-Identifier: MIT
// One program of the pack in a page: the canvas, the keys, the sound, the
// files and the runs of the program, which the browser host
// (vpc/hosts/web/browser_host.cpp) reaches through `Module.page`
// (page_contract.js). The last of the page's scripts: it starts the page.

// A program's end unwinds its stack with an ExitStatus, which is no error.
const isExit = (error) => error && error.name === 'ExitStatus';
window.addEventListener('error', (event) => { if (isExit(event.error)) event.preventDefault(); });
window.addEventListener('unhandledrejection', (event) => {
  if (isExit(event.reason)) event.preventDefault();
});

// Starting: a gesture unlocks the sound, the program's clock starts.
function start() {
  if (started) return;
  started = true;
  unlockSound();
  cover.hidden = true;
  state.phase = state.phase === 'cover' ? 'running' : state.phase;
  if (run) {
    run.page.started = true;
    // A showtext show on the test switch gets the Space that
    // `scrollkit run --headless --frames N SHOW` gives it as its key list.
    if (testFrames && show && program === 'showtext') deliver('Space', kKeyFlag.down);
    if (run.page.wake) run.page.wake();
  }
  canvas.focus();
}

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

function showTheShow() {
  document.title = show.name + ' · scrollkit';
  document.querySelector('#bar .name').textContent = show.name;
  canvas.setAttribute('aria-label', show.name + ' screen');
  status.textContent = 'a show on ' + program + ': ' + status.textContent;
}

function listenToThePointer() {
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
}

// "Open font…" only where a font is used: glyedit, a show, a demo that
// plays one of the pack's fonts (the roster's font); linked and pingpong
// carry theirs inside the program.
function takesFonts() {
  return config.editor || Boolean(substitution) || Boolean(config.font);
}

function listenForFonts() {
  if (config.editor) {
    fontList.hidden = false;
    fontList.addEventListener('change', chooseListedFont);
  }
  byId('open').hidden = !takesFonts();
  byId('open').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => { takeFonts(picker.files); picker.value = ''; });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) {
      start();
      takeFonts(event.dataTransfer.files);
    }
  });
}

// The link to the site's index only where there is one beside the page:
// the site writes index.js next to its index.html, and a page passed on by
// itself finds none and keeps its name as plain text.
function linkTheIndex() {
  const probe = document.createElement('script');
  probe.src = 'index.js';
  probe.onload = () => {
    const link = byId('home');
    link.href = 'index.html';
    link.title = 'all programs';
    probe.remove();
  };
  probe.onerror = () => probe.remove();
  document.head.appendChild(probe);
}

if (show) showTheShow();
if (still) {
  cover.classList.add('still');
  cover.style.backgroundImage = `linear-gradient(rgba(0, 0, 0, 0.55), rgba(0, 0, 0, 0.55)), url("${still}")`;
}
linkTheIndex();
new ResizeObserver(layout).observe(screen);
window.addEventListener('resize', layout);
layout();
// Leaving or reloading the page while glyedit has changes not saved asks first.
window.addEventListener('beforeunload', (event) => {
  if (!config.editor || !state.unsaved || !run || run.page.dead) return;
  event.preventDefault();
  event.returnValue = '';
});
againButton.addEventListener('click', () => { startRun(); canvas.focus(); });
document.addEventListener('keydown', onKeyDown);
document.addEventListener('keyup', onKeyUp);
listenToThePointer();
canvas.focus();
byId('break').addEventListener('click', () => {
  deliver('Pause', kKeyFlag.down | kKeyFlag.ctrl);
  canvas.focus();
});
if (config.editor) addEditorButtons();
byId('fullscreen').addEventListener('click', toggleFullscreen);
document.addEventListener('fullscreenchange', layout);
screen.addEventListener('dblclick', () => screen.classList.contains('filled') && toggleFullscreen());
listenForFonts();
filesReady = unpackFiles();
filesReady.then(() => { if (config.editor) refillFontList(); },
  (error) => say('This browser cannot unpack the page\'s files: ' + error, true));
startRun();
