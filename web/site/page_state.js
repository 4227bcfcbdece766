// SPDX-License-Identifier: MIT
// The page's elements, its settings and what tests and people can read of
// it (window.scrollkit). The first of the page's scripts: make_site.mjs puts
// them, in the order of its list, into one function of each page.
const config = SCROLLKIT_PAGE;
const program = config.program;
// A show: the effect's program with the show's text and files
// (`scrollkit page NAME.show`), as `scrollkit run NAME.show` runs it.
const show = typeof SCROLLKIT_SHOW === 'undefined' ? null : SCROLLKIT_SHOW;
const byId = (id) => document.getElementById(id);
const screen = byId('screen');
const canvas = byId('canvas');
const context = canvas.getContext('2d', { alpha: false });
const cover = byId('cover');
const status = byId('status');
const againButton = byId('again');
const fontList = byId('fontlist');
const picker = byId('picker');
const query = new URLSearchParams(location.search);
const testFrames = Number(query.get('frames')) || 0;
// The program's still from the gallery, under the cover until the page is
// started (a show's page shows the show's own first picture instead).
const still = show ? null : config.still || null;

// What tests and people can read of the page.
// clockMs: the program's clock at its last picture; pictures: how many it
// handed over, drawn: how many the page drew; retraces: the retraces the
// running program has passed; unsaved: glyedit says it has changes not
// saved; drawFailures: pictures the canvas could not take.
const state = { phase: 'cover', exitCode: null, endLine: '', snapshots: [], runs: 0,
  downloads: [], firstFrameMs: null, clockMs: 0, pictures: 0, drawn: 0, retraces: 0, tones: [],
  unsaved: false, drawFailures: 0 };
window.scrollkit = state;

function say(text, isError = false) {
  status.textContent = text;
  status.classList.toggle('error', isError);
}
