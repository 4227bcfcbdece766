// SPDX-License-Identifier: MIT
// CPU use of a page in Chromium with its canvas at a given picture size,
// every Chromium process counted and split by process type (browser,
// renderer, GPU, utility, zygote) and by the busiest threads.
//   node bench/web_page_cpu.mjs SITE SECONDS PAGE [WIDTH] [--headed] [--gpu]
// PAGE is a program of the site, or one of Chromium's floors on this
// machine: `empty` (a page that does nothing), `raf` (a requestAnimationFrame
// loop that draws nothing), `raf-draw` (the loop putting a changing 320x200
// picture into a canvas and drawing that onto one of WIDTH), `raf-canvas`
// (the same picture in a 320x200 canvas that CSS scales to WIDTH). --headed runs
// Chromium with a window in an Xvfb of its own instead of headless; --gpu
// leaves out --disable-gpu.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { launchChromium, startXvfb } = await import(path.join(here, '../web/chromium.mjs'));
const { serve } = await import(path.join(here, '../web/serve.mjs'));

const flags = process.argv.slice(2).filter((a) => a.startsWith('--'));
const [site = 'build-web/site', seconds = '10', name = 'simple', width = '960'] =
  process.argv.slice(2).filter((a) => !a.startsWith('--'));
const headed = flags.includes('--headed');
const gpu = flags.includes('--gpu');
const hz = 100;  // USER_HZ of /proc/PID/stat on Linux

const kFloors = {
  empty: '<!doctype html><title>empty</title><p>nothing',
  raf: `<!doctype html><title>raf</title><script>
    window.scrollkit = { firstFrameMs: 0, frames: 0 };
    const loop = () => { window.scrollkit.frames += 1; requestAnimationFrame(loop); };
    requestAnimationFrame(loop);</script>`,
  'raf-canvas': `<!doctype html><title>raf-canvas</title>
    <style>html,body{margin:0;background:#000}canvas{width:WIDTHpx;image-rendering:pixelated}</style>
    <canvas width="320" height="200"></canvas><script>
    window.scrollkit = { firstFrameMs: 0, frames: 0 };
    const context = document.querySelector('canvas').getContext('2d', { alpha: false });
    const image = new ImageData(320, 200);
    const words = new Uint32Array(image.data.buffer);
    const loop = () => {
      const n = ++window.scrollkit.frames;
      for (let i = 0; i < words.length; ++i) words[i] = 0xff000000 | ((i + 3 * n) % 320) * 0x010101;
      context.putImageData(image, 0, 0);
      requestAnimationFrame(loop);
    };
    requestAnimationFrame(loop);</script>`,
  'raf-draw': `<!doctype html><title>raf-draw</title>
    <style>html,body{margin:0;background:#000}</style>
    <canvas width="WIDTH" height="HEIGHT"></canvas><script>
    window.scrollkit = { firstFrameMs: 0, frames: 0 };
    const canvas = document.querySelector('canvas');
    const context = canvas.getContext('2d', { alpha: false });
    const source = document.createElement('canvas');
    source.width = 320; source.height = 200;
    const sourceContext = source.getContext('2d');
    const image = new ImageData(320, 200);
    const words = new Uint32Array(image.data.buffer);
    const loop = () => {
      const n = ++window.scrollkit.frames;
      for (let i = 0; i < words.length; ++i) words[i] = 0xff000000 | ((i + 3 * n) % 320) * 0x010101;
      sourceContext.putImageData(image, 0, 0);
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
      requestAnimationFrame(loop);
    };
    requestAnimationFrame(loop);</script>`,
};

function readStat(file) {
  const stat = fs.readFileSync(file, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), parent: Number(fields[1]),
    ticks: Number(fields[11]) + Number(fields[12]) };
}

function kindOf(pid, root) {
  if (pid === root) return 'browser';
  try {
    const line = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    const type = line.match(/--type=([a-z-]+)/);
    if (!type) return 'other';
    if (type[1] === 'gpu-process') return 'GPU';
    const service = line.match(/--utility-sub-type=([\w.]+)/);
    return type[1] === 'utility' && service ? `utility (${service[1].split('.').at(-1)})` : type[1];
  } catch (error) {
    return 'gone';
  }
}

// Ticks of every thread of every process under `root`: "kind/thread" -> ticks.
function sample(root) {
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try { parents.set(Number(pid), readStat(`/proc/${pid}/stat`).parent); } catch (error) { /* gone */ }
  }
  const under = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) || 0) if (at === root) return true;
    return false;
  };
  const threads = new Map();
  for (const pid of parents.keys()) {
    if (!under(pid)) continue;
    const kind = `${kindOf(pid, root)} ${pid}`;
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch (error) { continue; }
    for (const tid of tids) {
      try {
        const { comm, ticks } = readStat(`/proc/${pid}/task/${tid}/stat`);
        const key = `${kind}\t${comm}`;
        threads.set(key, (threads.get(key) || 0) + ticks);
      } catch (error) { /* gone */ }
    }
  }
  return threads;
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'scrollkit-bench-'));
let folder = site;
if (name in kFloors) {
  folder = path.join(scratch, 'floor');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, name + '.html'), kFloors[name].replaceAll('WIDTH', width).replaceAll('HEIGHT', String(Math.round(width * 3 / 4))));
}
const server = await serve(folder);
const xvfb = headed ? await startXvfb(1280, 1024) : null;
const browser = await launchChromium({ profile: scratch, headless: !headed, gpu,
  display: xvfb && xvfb.display, args: headed ? ['--window-position=0,0', '--window-size=1200,1000'] : [] });
try {
  const page = (await browser.pages())[0] || await browser.newPage();
  const w = Number(width);
  const h = Math.round(w * 3 / 4);
  await page.setViewport({ width: w, height: h + 100, deviceScaleFactor: 1 });
  await page.goto(`http://127.0.0.1:${server.address().port}/${name}.html`);
  const program = !(name in kFloors);
  let firstFrame = null;
  if (program) {
    await page.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null);
    firstFrame = await page.evaluate(() => window.scrollkit.firstFrameMs);
    // The bar's height, so that the canvas gets exactly w x h.
    const bars = await page.evaluate(() => window.innerHeight - document.getElementById('screen').clientHeight);
    await page.setViewport({ width: w, height: h + bars, deviceScaleFactor: 1 });
    await page.click('#cover');
  }
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const canvas = program ? await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return [box.width, box.height];
  }) : [w, h];
  const root = browser.process().pid;
  const state = () => page.evaluate(() => ({ ...window.scrollkit, snapshots: null }));
  const xTicks = () => (xvfb ? readStat(`/proc/${xvfb.pid}/stat`).ticks : 0);
  const t0 = sample(root);
  const x0 = xTicks();
  const s0 = await state();
  const wall0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000));
  const t1 = sample(root);
  const x1 = xTicks();
  const s1 = await state();
  const wall = (Date.now() - wall0) / 1000;
  const share = (ticks) => 100 * ticks / hz / wall;
  const kinds = new Map();
  const busy = [];
  let total = 0;
  for (const [key, ticks] of t1) {
    const spent = ticks - (t0.get(key) || 0);
    total += spent;
    const kind = key.split('\t')[0].replace(/ \d+$/, '');
    kinds.set(kind, (kinds.get(kind) || 0) + spent);
    if (share(spent) >= 0.5) busy.push([key.replace(/ \d+\t/, ': '), spent]);
  }
  console.log(`${name} page: ${share(total).toFixed(1)} % of a core (all Chromium processes, ` +
    `${headed ? 'headed in Xvfb' : 'headless'}, ${gpu ? 'GPU on' : '--disable-gpu'}, picture ` +
    `${canvas[0]}x${canvas[1]}, ${wall.toFixed(1)} s)`);
  console.log('  by process: ' + [...kinds].sort((a, b) => b[1] - a[1]).filter(([, t]) => t > 0)
    .map(([kind, t]) => `${kind} ${share(t).toFixed(1)}`).join(', '));
  if (xvfb) console.log(`  X server ${share(x1 - x0).toFixed(1)} % (not in the total)`);
  console.log('  busiest threads: ' + busy.sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([key, t]) => `${key} ${share(t).toFixed(1)}`).join(', '));
  if (program) {
    console.log(`  pictures from the program ${((s1.pictures - s0.pictures) / wall).toFixed(1)}/s, ` +
      `drawn ${((s1.drawn - s0.drawn) / wall).toFixed(1)}/s, program clock ` +
      `${((s1.clockMs - s0.clockMs) / 1000 / wall).toFixed(3)} s per second, ` +
      `${((s1.clockMs - s0.clockMs) / (1000 / 70.086) / wall).toFixed(2)} retraces per second`);
    console.log(`  first frame ${firstFrame.toFixed(0)} ms after the page began loading ` +
      '(served on 127.0.0.1)');
  } else if (s1.frames !== undefined) {
    console.log(`  animation frames ${((s1.frames - s0.frames) / wall).toFixed(1)}/s`);
  }
} finally {
  await browser.close();
  server.close();
  if (xvfb) xvfb.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
