// SPDX-License-Identifier: MIT
// Keys: the browser's key events as the program's (page_contract.js's
// kKeyFlag), the keys that stay the browser's, and glyedit's key buttons.

function flagsOf(event, down) {
  let flags = down ? kKeyFlag.down : 0;
  if (event.repeat) flags |= kKeyFlag.repeat;
  if (event.shiftKey) flags |= kKeyFlag.shift;
  if (event.ctrlKey) flags |= kKeyFlag.ctrl;
  if (event.altKey) flags |= kKeyFlag.alt;
  if (event.getModifierState && event.getModifierState('CapsLock')) flags |= kKeyFlag.capsLock;
  if (event.getModifierState && event.getModifierState('NumLock')) flags |= kKeyFlag.numLock;
  return flags;
}

function deliver(code, flags) {
  if (!run || run.page.dead) return;
  run.page.keys.push({ code, flags });
  if (run.page.wake) run.page.wake();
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

function onKeyDown(event) {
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
    if (event.ctrlKey) deliver('Pause', kKeyFlag.down | kKeyFlag.ctrl);
    else deliver('Escape', kKeyFlag.down);
    return;
  }
  if (browserKeeps(event)) {
    if (event.ctrlKey && !event.metaKey) deliver(code, flagsOf(event, true));
    return;
  }
  event.preventDefault();
  deliver(code, flagsOf(event, true));
}

function onKeyUp(event) {
  if (started) deliver(event.code, flagsOf(event, false));
}

// A tap is a key for the programs that wait for any key.
function tapKey() {
  deliver('Space', kKeyFlag.down);
}

// glyedit's keys as buttons, for touch screens.
const kEditorButtons = [
  ['←', 'ArrowLeft'], ['↑', 'ArrowUp'], ['↓', 'ArrowDown'], ['→', 'ArrowRight'],
  ['PgUp', 'PageUp'], ['PgDn', 'PageDown'], ['Home', 'Home'],
  ['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F5', 'F5'], ['F6', 'F6'],
  ['F7', 'F7'], ['F8', 'F8'], ['F9', 'F9'], ['Ins', 'Insert'], ['Del', 'Delete'],
  ['+', 'NumpadAdd'], ['−', 'NumpadSubtract'], ['Alt+S', 'KeyS', kKeyFlag.alt], ['Esc', 'Escape'],
];

function addEditorButtons() {
  const row = byId('keyrow');
  for (const [label, code, mods = 0] of kEditorButtons) {
    const button = document.createElement('button');
    button.textContent = label;
    button.dataset.code = code;
    const press = (event) => {
      event.preventDefault();
      start();
      deliver(code, kKeyFlag.down | mods);
      if (mods & kKeyFlag.alt) deliver('AltLeft', 0);
    };
    button.addEventListener('touchstart', press, { passive: false });
    button.addEventListener('mousedown', press);
    row.appendChild(button);
  }
  row.hidden = !(window.matchMedia && window.matchMedia('(pointer: coarse)').matches) &&
    !query.has('keyrow');
  window.addEventListener('touchstart', () => { row.hidden = false; }, { once: true });
}
