// SPDX-License-Identifier: MIT
// The site in headless Chromium: every program's page against the headless
// runner of the native build, with real key, mouse and touch events.
//   SCROLLKIT_SITE=build-web/site SCROLLKIT_NATIVE=build node --test browser_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { KnownDevices } from 'puppeteer-core';
import { launchChromium } from '../chromium.mjs';
import { serve } from '../serve.mjs';

const site = path.resolve(process.env.SCROLLKIT_SITE || 'site');
const native = path.resolve(process.env.SCROLLKIT_NATIVE || 'build');
const scrollkit = path.join(native, 'scrollkit');
const kFrames = 60;
const kDemos = ['simple', 'sinestrip', 'bouncer', 'linked', 'pingpong', 'colwave', 'flybar', 'bars',
  'water'];
const kWait = 30000;

let browser;
let server;
let base;
let scratch;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'scrollkit-web-'));
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium({ profile: scratch });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A folder with the pack's data files, for a native run.
function dataFolder(name) {
  const folder = fs.mkdtempSync(path.join(scratch, name + '-'));
  for (const file of fs.readdirSync(native).filter((f) => /\.(GLY|PAL)$/.test(f))) {
    fs.copyFileSync(path.join(native, file), path.join(folder, file));
  }
  return folder;
}

function headlessRun(folder, args) {
  return spawnSync(scrollkit, ['run', '--headless', ...args], { cwd: folder, encoding: 'latin1' });
}

async function openPage(url, { device } = {}) {
  const page = await browser.newPage();
  if (device) await page.emulate(device);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  await page.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null,
    { timeout: kWait });
  return page;
}

async function startPage(page) {
  await page.click('#cover');
  await page.waitForFunction(() => window.scrollkit.phase !== 'cover', { timeout: kWait });
}

async function waitForEnd(page) {
  await page.waitForFunction(() => window.scrollkit.phase === 'ended', { timeout: kWait });
  return page.evaluate(() => ({ code: window.scrollkit.exitCode, line: window.scrollkit.endLine,
    status: document.getElementById('status').textContent,
    again: !document.getElementById('again').hidden }));
}

async function snapshot(page, kind, n) {
  const text = await page.evaluate((k, m) => {
    const found = window.scrollkit.snapshots.find((s) => s.kind === k && s.n === m);
    if (!found) return null;
    let binary = '';
    for (const byte of found.bytes) binary += String.fromCharCode(byte);
    return btoa(binary);
  }, kind, n);
  assert.ok(text, `the page has no ${kind} ${n} snapshot`);
  return Buffer.from(text, 'base64');
}

function sameBytes(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  const at = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(at, -1, `${what}: first different byte at offset ${at}`);
}

// The page on its virtual clock shows the same frame, byte for byte, as
// `scrollkit run --headless --frames N` dumps, and ends with its status.
const kWaitForAKey = ['showtext', 'glyedit'];
for (const name of [...kDemos, ...kWaitForAKey]) {
  test(`${name} page frame equals the headless snapshot`, async () => {
    const dump = path.join(scratch, 'dump-' + name);
    const args = name === 'glyedit' ? ['FONT000'] : [];
    const run = headlessRun(native, ['--frames', String(kFrames), '--dump', dump, name, ...args]);
    const page = await openPage(`${base}${name}.html?frames=${kFrames}`);
    await startPage(page);
    const end = await waitForEnd(page);
    assert.equal(end.code, run.status, end.line);
    if (kWaitForAKey.includes(name)) {
      // No key at its first read: it stops there with 124, as the runner does.
      assert.equal(end.code, 124, end.line);
      assert.match(end.status, /exit code 124.*keyboard read 1/);
      sameBytes(await snapshot(page, 'read', 1), fs.readFileSync(path.join(dump, 'read-000001.vga')), name);
      sameBytes(await snapshot(page, 'final', 0), fs.readFileSync(path.join(dump, 'final.vga')), name + ' final');
      assert.equal(await page.evaluate(() => window.scrollkit.retraces), 0, 'no retrace inside the read');
    } else {
      assert.equal(end.code, 0, end.line);
      const file = `frame-${String(kFrames).padStart(6, '0')}.vga`;
      sameBytes(await snapshot(page, 'retrace', kFrames), fs.readFileSync(path.join(dump, file)), name);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a key ends a demo and the page says how it ended', async () => {
  const page = await openPage(`${base}simple.html`);
  await startPage(page);
  await page.keyboard.press('KeyA');
  const end = await waitForEnd(page);
  assert.equal(end.code, 0);
  assert.match(end.status, /simple ended with exit code 0/);
  assert.ok(end.again, 'the run-again button shows');
  await page.click('#again');
  await page.waitForFunction(() => window.scrollkit.phase === 'running' && window.scrollkit.runs === 2,
    { timeout: kWait });
  await page.close();
});

test('Ctrl+Break at a keyboard read ends the program with 255', async () => {
  const page = await openPage(`${base}showtext.html`);
  await startPage(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('F12');
  await page.keyboard.up('Control');
  const end = await waitForEnd(page);
  assert.equal(end.code, 255);
  assert.match(end.status, /Ctrl\+Break/);
  await page.close();
});

test('Shift+F12 is Esc: glyedit quits on it', async () => {
  const page = await openPage(`${base}glyedit.html`);
  await startPage(page);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.title.includes('code 65'), { timeout: kWait });
  await page.keyboard.down('Shift');
  await page.keyboard.press('F12');
  await page.keyboard.up('Shift');
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

test('glyedit opens the font picked from its list', async () => {
  const page = await openPage(`${base}glyedit.html`);
  await startPage(page);
  const fonts = await page.$$eval('#fontlist option', (options) => options.map((o) => o.value));
  assert.ok(fonts.includes('FONT000') && fonts.includes('FONT099'), fonts.join(' '));
  await page.select('#fontlist', 'FONT003');
  await page.waitForFunction(() => window.scrollkit.runs === 2, { timeout: kWait });
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.title.includes('FONT003.GLY'), { timeout: kWait });
  await page.close();
});

test('glyedit saves with Alt+S the same font as the headless runner', async () => {
  const folder = dataFolder('glyedit');
  const run = headlessRun(folder, ['--keys', 'Space PgDn PgDn Right Ins F2 Down Ins Alt+S Esc',
    'glyedit', 'FONT000']);
  assert.equal(run.status, 0, run.stdout + run.stderr);
  const expected = fs.readFileSync(path.join(folder, 'FONT000.GLY'));
  assert.notDeepEqual(expected, fs.readFileSync(path.join(native, 'FONT000.GLY')));

  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const page = await openPage(`${base}glyedit.html`);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await startPage(page);
  for (const key of ['Space', 'PageDown', 'PageDown', 'ArrowRight', 'Insert', 'F2', 'ArrowDown', 'Insert']) {
    await page.keyboard.press(key);
  }
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyS');
  await page.keyboard.up('Alt');
  const saved = path.join(downloads, 'FONT000.GLY');
  await page.waitForFunction(() => window.scrollkit.downloads.includes('FONT000.GLY'), { timeout: kWait });
  const deadline = Date.now() + kWait;
  while (!(fs.existsSync(saved) && fs.statSync(saved).size === expected.length) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  sameBytes(fs.readFileSync(saved), expected, 'saved font');
  // The save's beep goes to the speaker: a tone, then silence 100 ms later.
  await page.waitForFunction(() => {
    const tones = window.scrollkit.tones;
    return tones.length >= 2 && tones.at(-2) === 10000 && tones.at(-1) === 0;
  }, { timeout: kWait });
  await page.keyboard.press('Escape');
  const end = await waitForEnd(page);
  assert.equal(end.code, 0, end.line);
  await page.close();
});

// The downloads a page has made in `folder` so far, whole ones only.
async function downloadsIn(folder, count) {
  const deadline = Date.now() + kWait;
  const whole = () => fs.readdirSync(folder).filter((file) => !file.endsWith('.crdownload'));
  while ((whole().length < count || fs.readdirSync(folder).some((f) => f.endsWith('.crdownload'))) &&
         Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return whole().sort();
}

async function allowDownloads(page, prefix) {
  const folder = fs.mkdtempSync(path.join(scratch, prefix));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  return folder;
}

test('a glyedit save reaches the user as a download also when Esc follows at once', async () => {
  const folder = dataFolder('save-esc');
  const page = await openPage(`${base}glyedit.html`);
  const downloads = await allowDownloads(page, 'save-esc-');
  await startPage(page);
  // Each run starts from the font the last one saved, natively too.
  for (let n = 0; n < 3; ++n) {
    const run = headlessRun(folder, ['--keys', 'Space Ins Alt+S Esc', 'glyedit', 'FONT000']);
    assert.equal(run.status, 0, run.stdout + run.stderr);
    if (n > 0) {
      await page.click('#again');
      await page.waitForFunction((runs) => window.scrollkit.runs === runs, { timeout: kWait }, n + 1);
    }
    await page.keyboard.press('Space');
    await page.keyboard.press('Insert');
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Alt');
    await page.keyboard.press('Escape');
    const end = await waitForEnd(page);
    assert.equal(end.code, 0, end.line);
    const offered = await page.evaluate(() => window.scrollkit.downloads);
    assert.equal(offered.length, n + 1, `the page offers the save of run ${n + 1}: ${offered}`);
    // Each save taken away once it arrived: the next comes under the same name.
    assert.deepEqual(await downloadsIn(downloads, 1), ['FONT000.GLY'], `the save of run ${n + 1} arrives`);
    sameBytes(fs.readFileSync(path.join(downloads, 'FONT000.GLY')),
      fs.readFileSync(path.join(folder, 'FONT000.GLY')), `the save of run ${n + 1}`);
    fs.renameSync(path.join(downloads, 'FONT000.GLY'), path.join(folder, `saved-${n + 1}.GLY`));
  }
  await page.close();
});

test('on the test switch a glyedit save just before the end reaches the user', async () => {
  const folder = dataFolder('save-frames');
  const run = headlessRun(folder, ['--frames', String(kFrames), '--keys', 'Space Ins Alt+S Esc',
    'glyedit', 'FONT000']);
  assert.equal(run.status, 0, run.stdout + run.stderr);
  const page = await openPage(`${base}glyedit.html?frames=${kFrames}`);
  const downloads = await allowDownloads(page, 'save-frames-');
  // Started with every key already waiting, so that no read finds none:
  // the program saves and ends within the same turn of the page.
  await page.evaluate(() => {
    document.getElementById('cover').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    const key = (type, code, altKey = false) =>
      document.dispatchEvent(new KeyboardEvent(type, { code, altKey, bubbles: true, cancelable: true }));
    for (const code of ['Space', 'Insert']) { key('keydown', code); key('keyup', code); }
    key('keydown', 'KeyS', true);
    key('keyup', 'KeyS', true);
    key('keyup', 'AltLeft');
    key('keydown', 'Escape');
  });
  const end = await waitForEnd(page);
  assert.equal(end.code, 0, end.line);
  assert.deepEqual(await downloadsIn(downloads, 1), ['FONT000.GLY']);
  sameBytes(fs.readFileSync(path.join(downloads, 'FONT000.GLY')),
    fs.readFileSync(path.join(folder, 'FONT000.GLY')), 'saved font');
  await page.close();
});

test('leaving glyedit with changes not saved asks first, and not once they are saved', async () => {
  const page = await openPage(`${base}glyedit.html`);
  await startPage(page);
  await page.keyboard.press('Space');
  await page.keyboard.press('Insert');
  await page.waitForFunction(() => window.scrollkit.unsaved && document.title.includes('.GLY *'),
    { timeout: kWait });
  const asked = [];
  page.on('dialog', async (dialog) => {
    asked.push(dialog.type());
    await dialog.dismiss();
  });
  await page.close({ runBeforeUnload: true });
  const deadline = Date.now() + kWait;
  while (asked.length === 0 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.deepEqual(asked, ['beforeunload']);
  assert.equal(page.isClosed(), false, 'the page stays when the user says so');
  assert.equal(await page.evaluate(() => window.scrollkit.phase), 'running');
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyS');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => !window.scrollkit.unsaved, { timeout: kWait });
  await page.close({ runBeforeUnload: true });
  while (!page.isClosed() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.deepEqual(asked, ['beforeunload'], 'no question once the font is saved');
  assert.ok(page.isClosed());
});

test('a dropped damaged font gets the native error and the page goes on', async () => {
  const good = fs.readFileSync(path.join(native, 'FONT000.GLY'));
  const damaged = good.subarray(0, 1000);
  const folder = dataFolder('damaged');
  fs.writeFileSync(path.join(folder, 'FONT000.GLY'), damaged);
  const run = headlessRun(folder, ['--frames', '5', 'simple']);
  const nativeError = run.stdout.split('\n').find((line) => line.startsWith('Runtime error'));
  assert.ok(nativeError, 'the native run reports a run-time error: ' + run.stdout);

  const page = await openPage(`${base}simple.html`);
  await startPage(page);
  const drop = (bytes, names) => page.evaluate((data, fileNames) => {
    const transfer = new DataTransfer();
    for (const fileName of fileNames) {
      transfer.items.add(new File([new Uint8Array(data)], fileName));
    }
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
      cancelable: true }));
  }, Array.from(bytes), names);
  await drop(damaged, ['BROKEN.GLY']);
  const end = await waitForEnd(page);
  assert.equal(end.code, run.status);
  assert.ok(end.status.includes(nativeError), `${end.status} names ${nativeError}`);
  // A good font next: the page runs the demo with it.
  await drop(fs.readFileSync(path.join(native, 'FONT005.GLY')), ['FONT005.GLY']);
  await page.waitForFunction(() => window.scrollkit.phase === 'running', { timeout: kWait });
  await page.keyboard.press('KeyQ');
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

// The width and height a PNG file declares.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('Ctrl+F5 downloads the screenshot pair and Ctrl+Alt+F5 a GIF recording', async () => {
  const downloads = fs.mkdtempSync(path.join(scratch, 'captures-'));
  const page = await openPage(`${base}colwave.html`);
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await startPage(page);
  const press = async (modifiers, key) => {
    for (const modifier of modifiers) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
  };
  await press(['Control'], 'F5');
  await press(['Control', 'Alt'], 'F5');
  // Some pictures to record.
  const pictures = await page.evaluate(() => window.scrollkit.pictures);
  await page.waitForFunction((n) => window.scrollkit.pictures > n + 10, { timeout: kWait }, pictures);
  await press(['Control', 'Alt'], 'F5');
  const wanted = ['colwave-001.png', 'colwave-001-4x3.png', 'colwave-001.gif'];
  const deadline = Date.now() + kWait;
  const whole = (name) => fs.existsSync(path.join(downloads, name)) &&
    !fs.readdirSync(downloads).some((file) => file.endsWith('.crdownload'));
  while (!wanted.every(whole) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.deepEqual(pngSize(fs.readFileSync(path.join(downloads, wanted[0]))), [320, 200]);
  // The second picture has the canvas's 4:3 size in device pixels.
  const [width, height] = pngSize(fs.readFileSync(path.join(downloads, wanted[1])));
  assert.ok(width > 320 && Math.abs(width / height - 4 / 3) < 0.01, `${width} x ${height}`);
  const gif = fs.readFileSync(path.join(downloads, wanted[2]));
  assert.equal(gif.subarray(0, 6).toString('latin1'), 'GIF89a');
  // The recording is a GIF that another decoder reads, frame after frame.
  const identify = spawnSync('identify', [path.join(downloads, wanted[2])], { encoding: 'utf8' });
  if (identify.error === undefined) {
    assert.equal(identify.status, 0, identify.stderr);
    assert.ok(identify.stdout.trim().split('\n').length > 2, identify.stdout);
  }
  // The demo never saw the keys: it still runs.
  assert.equal(await page.evaluate(() => window.scrollkit.phase), 'running');
  await page.keyboard.press('Space');
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

test('a page opened from disk runs', async () => {
  const url = pathToFileURL(path.join(site, 'simple.html')).href + `?frames=${kFrames}`;
  const page = await openPage(url);
  await startPage(page);
  const end = await waitForEnd(page);
  assert.equal(end.code, 0, end.line);
  const dump = path.join(scratch, 'dump-simple');
  if (!fs.existsSync(dump)) headlessRun(native, ['--frames', String(kFrames), '--dump', dump, 'simple']);
  sameBytes(await snapshot(page, 'retrace', kFrames),
    fs.readFileSync(path.join(dump, `frame-${String(kFrames).padStart(6, '0')}.vga`)), 'file://');
  await page.close();
});

test('on a phone a tap ends a demo', async () => {
  const page = await openPage(`${base}bars.html`, { device: KnownDevices['iPhone 13'] });
  const box = await (await page.$('#canvas')).boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, 'the picture keeps 4:3');
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => window.scrollkit.phase === 'running', { timeout: kWait });
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

test('on a phone the glyedit key row types its keys', async () => {
  const page = await openPage(`${base}glyedit.html`, { device: KnownDevices['iPhone 13'] });
  const tap = async (selector) => {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tap('#cover');
  await page.waitForFunction(() => !document.getElementById('keyrow').hidden, { timeout: kWait });
  await tap('#keyrow button[data-code="Escape"]');  // leaves the help screen
  await page.waitForFunction(() => document.title.includes('code 65'), { timeout: kWait });
  await tap('#keyrow button[data-code="PageDown"]');
  await page.waitForFunction(() => document.title.includes('code 66'), { timeout: kWait });
  await tap('#keyrow button[data-code="NumpadAdd"]');
  await page.waitForFunction(() => document.title.includes('zoom 4'), { timeout: kWait });
  await tap('#keyrow button[data-code="Escape"]');
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

test('a stalled page comes back at most a few retraces ahead', async () => {
  const page = await openPage(`${base}simple.html`);
  await startPage(page);
  await page.waitForFunction(() => window.scrollkit.clockMs > 200, { timeout: kWait });
  // The page's thread held for a second, as a hidden tab's timers would be;
  // then the program's clock and the wall clock over the same time.
  const [before, after, wall] = await page.evaluate(async () => {
    const start = performance.now();
    const clock = window.scrollkit.clockMs;
    while (performance.now() < start + 1000) { /* held */ }
    await new Promise((resolve) => setTimeout(resolve, 150));
    return [clock, window.scrollkit.clockMs, performance.now() - start];
  });
  assert.ok(after > before, 'the clock goes on');
  assert.ok(after - before < wall - 700,
    `the clock moved ${after - before} ms in ${wall} ms with a 1 s stall`);
  await page.keyboard.press('Space');
  assert.equal((await waitForEnd(page)).code, 0);
  await page.close();
});

test('the canvas has the device pixels of its 4:3 place at any size and pixel density', async () => {
  const page = await openPage(`${base}flybar.html`);
  for (const [width, height, ratio] of [[800, 600, 1], [1280, 700, 2], [500, 900, 3]]) {
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await page.waitForFunction((w, r) => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return box.width <= w && Math.abs(canvas.width - box.width * r) < 1.5 &&
        window.devicePixelRatio === r;
    }, { timeout: kWait }, width, ratio);
    const { canvas, box } = await page.evaluate(() => {
      const element = document.getElementById('canvas');
      const rect = element.getBoundingClientRect();
      return { canvas: [element.width, element.height], box: [rect.width, rect.height] };
    });
    assert.ok(Math.abs(canvas[0] / canvas[1] - 4 / 3) < 0.01, `${canvas} keeps 4:3`);
    assert.ok(Math.abs(canvas[1] - box[1] * ratio) < 1.5, `${canvas} fills ${box} at ${ratio}`);
  }
  await page.close();
});

test('every page is one file of at most 1 MB', async () => {
  for (const name of [...kDemos, 'showtext', 'glyedit']) {
    const size = fs.statSync(path.join(site, name + '.html')).size;
    assert.ok(size <= 1024 * 1024, `${name}.html is ${size} bytes`);
  }
  const page = await openPage(`${base}water.html`);
  const ms = await page.evaluate(() => window.scrollkit.firstFrameMs);
  // Reported, not asserted: bench/web_page_cpu.mjs measures it.
  console.log(`first frame of water.html ${ms.toFixed(0)} ms after the page started loading`);
  await page.close();
});


// ---- Shows: `scrollkit page NAME.show` ------------------------------------------
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');

// A show of a user's own, beside its font exported by `scrollkit font export`,
// made into a page by `scrollkit page` from the site's effect page.
function userShowPage(name, exportArgs, show) {
  const folder = fs.mkdtempSync(path.join(scratch, name + '-'));
  const font = path.basename(exportArgs[0], '.GLY');
  const exported = spawnSync(scrollkit, ['font', 'export', path.join(native, font + '.GLY'),
    path.join(native, font + '.PAL'), '-o', path.join(folder, 'mine.fnt'), ...exportArgs.slice(1)],
  { encoding: 'latin1' });
  assert.equal(exported.status, 0, exported.stderr);
  fs.writeFileSync(path.join(folder, name + '.show'), show);
  const made = spawnSync(scrollkit, ['page', name + '.show', '--site', site, '-o', name + '.html'],
    { cwd: folder, encoding: 'latin1' });
  assert.equal(made.status, 0, made.stderr);
  return { folder, show: path.join(folder, name + '.show'), page: path.join(folder, name + '.html') };
}

const kShows = [
  { name: 'the site\'s own show', url: () => `${base}scrollkit.html`,
    show: () => path.join(root, 'docs', 'shows', 'scrollkit.show'), lines: false },
  { name: 'a BMFont show matched to a named palette', lines: false, make: () => userShowPage('rgba',
    ['FONT010.GLY', '--rgba'],
    'effect = "bars"\ntext = "MY OWN BARS, MY OWN FONT!  \\u00C4  "\nfont = "mine.fnt"\npalette = "FONT003.PAL"\n') },
  { name: 'a showtext show from an XML BMFont', lines: true, make: () => userShowPage('lines',
    ['FONT018.GLY', '--xml'],
    'effect = "showtext"\nlines = ["ONE", "", "THREE 3", "FOUR!", "FIVE"]\nfont = "mine.fnt"\n') },
];

for (const show of kShows) {
  test(`${show.name}: the show page's frame equals the headless run of the show`, async () => {
    const made = show.make ? show.make() : null;
    const showFile = made ? made.show : show.show();
    const url = made ? pathToFileURL(made.page).href : show.url();
    const dump = fs.mkdtempSync(path.join(scratch, 'dump-show-'));
    const run = spawnSync(scrollkit, ['run', '--headless', '--frames', String(kFrames), '--dump', dump,
      showFile], { encoding: 'latin1' });
    assert.equal(run.status, 0, run.stderr);
    const page = await openPage(`${url}?frames=${kFrames}`);
    await startPage(page);
    const end = await waitForEnd(page);
    assert.equal(end.code, 0, end.line);
    const [kind, n, file] = show.lines
      ? ['read', 1, 'read-000001.vga'] : ['retrace', kFrames, `frame-${String(kFrames).padStart(6, '0')}.vga`];
    sameBytes(await snapshot(page, kind, n), fs.readFileSync(path.join(dump, file)), show.name);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a show page starts on a gesture, takes the keys as a page does and says how it ended', async () => {
  const page = await openPage(`${base}scrollkit.html`);
  assert.equal(await page.$eval('#cover', (cover) => cover.textContent), 'click or tap to start');
  assert.match(await page.title(), /^scrollkit( - .*)? · scrollkit$/);
  assert.equal(await page.$eval('#bar .name', (name) => name.textContent), 'scrollkit');
  await startPage(page);
  await page.keyboard.press('F5');  // the PC's key, not a reload
  const end = await waitForEnd(page);
  assert.equal(end.code, 0);
  assert.match(end.status, /colwave ended with exit code 0/);
  assert.ok(end.again, 'the run-again button shows');
  await page.close();
});

test('the site lists its shows with their pictures', async () => {
  const page = await browser.newPage();
  await page.goto(`${base}index.html`);
  const cards = await page.$$eval('a.card', (links) => links.map((link) =>
    ({ href: link.getAttribute('href'), picture: !!link.querySelector('img') })));
  assert.ok(cards.some((card) => card.href === 'scrollkit.html' && card.picture), JSON.stringify(cards));
  const size = fs.statSync(path.join(site, 'scrollkit.html')).size;
  assert.ok(size <= 1024 * 1024, `scrollkit.html is ${size} bytes`);
  await page.close();
});

// A page of another origin with a program's page in an iframe, as a site
// that embeds one would have it.
async function embeddingServer() {
  const folder = fs.mkdtempSync(path.join(scratch, 'embed-'));
  fs.writeFileSync(path.join(folder, 'index.html'), `<!doctype html><title>embed</title>
    <p id="outside">a page with a program in it</p>
    <iframe id="program" src="${base}simple.html" width="640" height="560"></iframe>`);
  return serve(folder);
}

test('the canvas takes the focus on load and on a click, also in an iframe', async () => {
  const top = await openPage(`${base}simple.html`);
  assert.equal(await top.evaluate(() => document.activeElement.id), 'canvas');
  await top.close();

  const embedding = await embeddingServer();
  const page = await browser.newPage();
  try {
    await page.goto(`http://127.0.0.1:${embedding.address().port}/`);
    const frame = await (await page.waitForSelector('#program')).contentFrame();
    await frame.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null,
      { timeout: kWait });
    assert.equal(await frame.evaluate(() => document.activeElement.id), 'canvas');
    await frame.click('#cover');
    await frame.waitForFunction(() => window.scrollkit.phase === 'running', { timeout: kWait });
    // The focus goes to the embedding page, then a click on the picture
    // brings it back: the next key reaches the program.
    await page.click('#outside');
    await page.waitForFunction(() => document.activeElement.id !== 'program', { timeout: kWait });
    await frame.click('#canvas');
    await frame.waitForFunction(() => document.hasFocus() && document.activeElement.id === 'canvas',
      { timeout: kWait });
    await page.keyboard.press('KeyA');
    await frame.waitForFunction(() => window.scrollkit.phase === 'ended', { timeout: kWait });
    assert.equal(await frame.evaluate(() => window.scrollkit.exitCode), 0);
  } finally {
    await page.close();
    embedding.close();
  }
});

test('a page survives its frame collapsed to 0 and 1 pixels and draws again when restored', async () => {
  const embedding = await embeddingServer();
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  try {
    await page.goto(`http://127.0.0.1:${embedding.address().port}/`);
    const frame = await (await page.waitForSelector('#program')).contentFrame();
    await frame.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null,
      { timeout: kWait });
    await frame.click('#cover');
    await frame.waitForFunction(() => window.scrollkit.phase === 'running', { timeout: kWait });
    const resize = (w, h) => page.evaluate((width, height) => {
      const element = document.getElementById('program');
      element.width = width;
      element.height = height;
    }, w, h);
    for (const [w, h] of [[0, 0], [1, 1], [1, 560], [640, 1], [0, 560]]) {
      await resize(w, h);
      // A few frames of the embedding page at this size (the browser may
      // hold back a collapsed frame's own).
      await page.evaluate(() => new Promise((resolve) => {
        let left = 10;
        const next = () => (--left ? requestAnimationFrame(next) : resolve());
        requestAnimationFrame(next);
      }));
      const canvas = await frame.evaluate(() => [document.getElementById('canvas').width,
        document.getElementById('canvas').height]);
      assert.ok(canvas[0] >= 1 && canvas[1] >= 1, `a canvas of ${canvas} at ${w} x ${h}`);
    }
    await resize(640, 560);
    await frame.waitForFunction(() => document.getElementById('canvas').width > 100, { timeout: kWait });
    const drawn = await frame.evaluate(() => window.scrollkit.drawn);
    await frame.waitForFunction((n) => window.scrollkit.drawn > n + 5, { timeout: kWait }, drawn);
    assert.equal(await frame.evaluate(() => window.scrollkit.drawFailures), 0);
    assert.equal(await frame.evaluate(() => window.scrollkit.phase), 'running');
    await frame.click('#canvas');
    await page.keyboard.press('KeyA');
    await frame.waitForFunction(() => window.scrollkit.phase === 'ended', { timeout: kWait });
    assert.equal(await frame.evaluate(() => window.scrollkit.exitCode), 0);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
    embedding.close();
  }
});

test('a canvas of 0 or 1 device pixels in a page of its own keeps the program running', async () => {
  const page = await openPage(`${base}simple.html`);
  await startPage(page);
  for (const [width, height] of [[1, 1], [2, 1], [1, 2], [4, 3]]) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const before = await page.evaluate(() => window.scrollkit.retraces);
    await page.waitForFunction((n) => window.scrollkit.retraces > n + 5, { timeout: kWait }, before);
  }
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const drawn = await page.evaluate(() => window.scrollkit.drawn);
  await page.waitForFunction((n) => window.scrollkit.drawn > n + 5 &&
    document.getElementById('canvas').width > 100, { timeout: kWait }, drawn);
  assert.equal(await page.evaluate(() => window.scrollkit.drawFailures), 0);
  await page.keyboard.press('KeyA');
  assert.equal((await waitForEnd(page)).code, 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The page's clock and animation frames replaced by stepped ones, as a
// display refreshing `hz` times a second would give them.
function steppedDisplay(hz) {
  let now = 0;
  let callbacks = [];
  performance.now = () => now;
  window.requestAnimationFrame = (callback) => callbacks.push(callback);
  window.display = {
    // Shows `count` frames; the page's turn after each runs to its end.
    async frames(count) {
      for (let i = 0; i < count; ++i) {
        now += 1000 / hz;
        const due = callbacks;
        callbacks = [];
        for (const callback of due) callback(now);
        await new Promise((resolve) => setTimeout(resolve, 0));
      }
    },
    // Time passing with no frames at all, as in a hidden tab.
    hide(ms) { now += ms; },
  };
}

for (const hz of [60, 120, 144]) {
  test(`the program passes 70 retraces a second on a ${hz} Hz display and catches up at most 4`, async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(steppedDisplay, hz);
    await page.goto(`${base}simple.html`);
    // Polled on a timer: the page's animation frames are the test's now.
    const until = (predicate) => page.waitForFunction(predicate, { timeout: kWait, polling: 20 });
    await until(async () => {
      await window.display.frames(1);
      return window.scrollkit.firstFrameMs !== null;
    });
    await page.click('#cover');
    await until(() => window.scrollkit.phase === 'running');
    const retraces = () => page.evaluate(() => window.scrollkit.retraces);
    await page.evaluate((n) => window.display.frames(n), hz);
    const first = await retraces();
    await page.evaluate((n) => window.display.frames(n), 3 * hz);
    const rate = (await retraces() - first) / 3;
    assert.ok(Math.abs(rate - 70.086) <= 1, `${rate} retraces a second at ${hz} Hz`);
    // Five seconds hidden: the next frame runs at most four retraces more
    // than it would have anyway.
    const before = await retraces();
    await page.evaluate(() => { window.display.hide(5000); return window.display.frames(1); });
    const caughtUp = await retraces() - before;
    assert.ok(caughtUp >= 1 && caughtUp <= 4 + Math.ceil(70.086 / hz), `${caughtUp} retraces at once`);
    await page.evaluate((n) => window.display.frames(n), hz);
    assert.equal(await page.evaluate(() => window.scrollkit.phase), 'running');
    await page.close();
  });
}

// The canvas beside the 4:3 screenshot (Ctrl+F5) taken of the same still
// picture: the same pixels at every size and pixel density, columns and rows
// each repeated whole with one blended column or row where two meet.
// [width, height of the picture's place in CSS pixels, device pixel ratio]
const kScaledSizes = [
  [960, 720, 1],    // columns three times over, rows 3.6 times
  [1000, 750, 1],
  [1366, 768, 1],
  [1920, 1080, 1],
  [640, 480, 1.5],
  [700, 500, 2],
  [333, 250, 3],
];

test('the canvas shows the picture of the 4:3 screenshot, pixel for pixel', async () => {
  const page = await openPage(`${base}glyedit.html`);
  const downloads = await allowDownloads(page, 'shown-');
  await startPage(page);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.title.includes('code 65'), { timeout: kWait });
  const bars = await page.evaluate(() => window.innerHeight - document.getElementById('screen').clientHeight);
  let last = await page.evaluate(() => document.getElementById('canvas').width);
  for (const [n, [width, height, ratio]] of kScaledSizes.entries()) {
    const what = `${width} x ${height} at ${ratio}`;
    await page.setViewport({ width, height: height + bars, deviceScaleFactor: ratio });
    await page.waitForFunction((before, r) => window.devicePixelRatio === r &&
      document.getElementById('canvas').width !== before, { timeout: kWait }, last, ratio);
    last = await page.evaluate(() => document.getElementById('canvas').width);
    // Two animation frames: the canvas has been drawn at its new size.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page.keyboard.down('Control');
    await page.keyboard.press('F5');
    await page.keyboard.up('Control');
    const name = `glyedit-${String(n + 1).padStart(3, '0')}-4x3.png`;
    await downloadsIn(downloads, 2 * (n + 1));
    const png = fs.readFileSync(path.join(downloads, name));
    const canvasSize = await page.evaluate(() => [document.getElementById('canvas').width,
      document.getElementById('canvas').height]);
    assert.deepEqual(pngSize(png), canvasSize, what);
    const difference = await page.evaluate(async (base64) => {
      const canvas = document.getElementById('canvas');
      const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const saved = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      saved.drawImage(bitmap, 0, 0);
      const expected = saved.getImageData(0, 0, bitmap.width, bitmap.height).data;
      let differ = 0;
      let first = -1;
      let most = 0;
      for (let i = 0; i < expected.length; ++i) {
        if (shown[i] !== expected[i]) {
          differ += 1;
          most = Math.max(most, Math.abs(shown[i] - expected[i]));
          if (first < 0) first = i;
        }
      }
      return { differ, most, at: first >= 0 ? [(first >> 2) % canvas.width, Math.floor((first >> 2) / canvas.width)] : null };
    }, png.toString('base64'));
    assert.equal(difference.differ, 0,
      `${what}: ${difference.differ} bytes differ, by up to ${difference.most}, first at pixel ${difference.at}`);
  }
  await page.close();
});

// ---- The page's bar, cover and icon -----------------------------------------------

test('the scrollkit link leads to the index where there is one, and is no dead link elsewhere', async () => {
  const served = await openPage(`${base}simple.html`);
  await served.waitForFunction(() => document.getElementById('home').getAttribute('href') === 'index.html',
    { timeout: kWait });
  await served.close();
  const fromDisk = await openPage(pathToFileURL(path.join(site, 'simple.html')).href);
  await fromDisk.waitForFunction(() => document.getElementById('home').getAttribute('href') === 'index.html',
    { timeout: kWait });
  await fromDisk.close();
  // Passed on by itself: its name stays, with nothing to follow.
  const alone = fs.mkdtempSync(path.join(scratch, 'alone-'));
  fs.copyFileSync(path.join(site, 'simple.html'), path.join(alone, 'simple.html'));
  const page = await openPage(pathToFileURL(path.join(alone, 'simple.html')).href);
  // The probe has answered once the page's scripts are all in.
  await page.waitForFunction(() => !document.querySelector('script[src="index.js"]'), { timeout: kWait });
  assert.equal(await page.$eval('#home', (home) => home.hasAttribute('href')), false);
  assert.equal(await page.$eval('#home', (home) => home.textContent), 'scrollkit');
  await page.close();
});

test('the bar keeps its place when Run again appears', async () => {
  const page = await openPage(`${base}simple.html`);
  await startPage(page);
  const boxes = () => page.evaluate(() => ['break', 'again', 'fullscreen', 'open'].map((id) => {
    const box = document.getElementById(id).getBoundingClientRect();
    return [id, Math.round(box.x), Math.round(box.y)];
  }).concat([['bar', document.getElementById('bar').getBoundingClientRect().height]]));
  const before = await boxes();
  await page.keyboard.press('KeyA');
  const end = await waitForEnd(page);
  assert.ok(end.again);
  assert.deepEqual(await boxes(), before);
  await page.close();
});

for (const [name, offered] of [['simple', true], ['linked', false], ['pingpong', false], ['glyedit', true],
  ['showtext', true]]) {
  test(`${name} ${offered ? 'offers' : 'does not offer'} Open font…`, async () => {
    const page = await openPage(`${base}${name}.html`);
    const shown = await page.$eval('#open', (button) => !button.hidden && button.offsetWidth > 0);
    assert.equal(shown, offered);
    await page.close();
  });
}

test('on a phone held sideways the picture takes the whole height', async () => {
  const device = KnownDevices['iPhone 13 landscape'];
  const page = await openPage(`${base}bars.html`, { device });
  const { width, height } = device.viewport;
  await page.waitForFunction((h) => document.getElementById('canvas').getBoundingClientRect().height >= h - 1,
    { timeout: kWait }, height);
  const box = await (await page.$('#canvas')).boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `${box.width} x ${box.height} keeps 4:3`);
  assert.ok(box.x >= 0 && box.x + box.width <= width && box.y >= -0.5 && box.y + box.height <= height + 0.5,
    `${JSON.stringify(box)} lies on the screen`);
  // The bar is beside it, its buttons on the screen too.
  const bar = await (await page.$('#fullscreen')).boundingBox();
  assert.ok(bar.x >= box.x + box.width - 1 && bar.x + bar.width <= width && bar.y + bar.height <= height,
    JSON.stringify(bar));
  await page.close();
});

test('the index and the pages have the inline icon', async () => {
  const page = await browser.newPage();
  await page.goto(`${base}index.html`);
  const icon = await page.$eval('link[rel="icon"]', (link) => link.getAttribute('href'));
  assert.match(icon, /^data:image\/svg\+xml,/);
  const decoded = await page.evaluate(async (href) => {
    const image = new Image();
    image.src = href;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, icon);
  assert.ok(decoded[0] > 0 && decoded[1] > 0, `the icon decodes: ${decoded}`);
  await page.close();
  const program = await openPage(`${base}simple.html`);
  assert.equal(await program.$eval('link[rel="icon"]', (link) => link.getAttribute('href')), icon);
  await program.close();
});

test('a program\'s cover shows its gallery still, and a show\'s its own picture', async () => {
  const still = fs.readFileSync(path.join(root, 'docs', 'gallery', 'simple.png')).toString('base64');
  const page = await openPage(`${base}simple.html`);
  const cover = await page.$eval('#cover', (element) => getComputedStyle(element).backgroundImage);
  assert.ok(cover.includes(still), 'simple\'s cover is its gallery still');
  // The still lies where the canvas is, at its size.
  const [size, box] = await page.evaluate(() => {
    const rect = document.getElementById('canvas').getBoundingClientRect();
    return [getComputedStyle(document.getElementById('cover')).backgroundSize, [rect.width, rect.height]];
  });
  const [w, h] = size.split(',')[1].trim().split(' ').map(parseFloat);
  assert.ok(Math.abs(w - box[0]) < 0.5 && Math.abs(h - box[1]) < 0.5, `${size} over a canvas of ${box}`);
  await page.close();
  const showPage = await openPage(`${base}scrollkit.html`);
  assert.equal(await showPage.$eval('#cover', (element) => getComputedStyle(element).backgroundImage), 'none');
  await showPage.close();
});
