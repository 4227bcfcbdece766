// SPDX-License-Identifier: MIT
// CPU use of a program's page in headless Chromium, its canvas at a given
// picture size: every Chromium process counted (browser, renderer, GPU
// process doing software compositing).
//   node bench/web_page_cpu.mjs SITE SECONDS PROGRAM [WIDTH]
// Prints the CPU share, the pictures the program handed over and the page
// drew per second, and the program's clock against the wall clock.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../web/test/'));
const puppeteer = require('puppeteer-core');
const { serve } = await import(path.join(here, '../web/serve.mjs'));

const [site = 'build-web/site', seconds = '10', program = 'simple', width = '960'] =
  process.argv.slice(2);
const hz = 100;  // USER_HZ of /proc/PID/stat on Linux

function ticksOfTree(root) {
  const parents = new Map();
  const ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch (error) { /* gone */ }
  }
  let total = 0;
  for (const [pid, count] of ticks) {
    for (let at = pid; at > 1; at = parents.get(at) || 0) {
      if (at === root) { total += count; break; }
    }
  }
  return total;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'scrollkit-bench-'));
const server = await serve(site);
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args,
  userDataDir: profile });
try {
  const page = await browser.newPage();
  const w = Number(width);
  const h = Math.round(w * 3 / 4);
  await page.setViewport({ width: w, height: h + 100, deviceScaleFactor: 1 });
  const loadStart = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/${program}.html`);
  await page.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null);
  const firstFrame = await page.evaluate(() => window.scrollkit.firstFrameMs);
  // The bar's height, so that the canvas gets exactly w x h.
  const bars = await page.evaluate(() => window.innerHeight - document.getElementById('screen').clientHeight);
  await page.setViewport({ width: w, height: h + bars, deviceScaleFactor: 1 });
  await page.click('#cover');
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width,
    document.getElementById('canvas').height]);
  const root = browser.process().pid;
  const t0 = ticksOfTree(root);
  const s0 = await page.evaluate(() => ({ ...window.scrollkit, snapshots: null }));
  const wall0 = Date.now();
  await new Promise((resolve) => setTimeout(resolve, Number(seconds) * 1000));
  const t1 = ticksOfTree(root);
  const s1 = await page.evaluate(() => ({ ...window.scrollkit, snapshots: null }));
  const wall = (Date.now() - wall0) / 1000;
  const cpu = 100 * (t1 - t0) / hz / wall;
  console.log(`${program} page: ${cpu.toFixed(1)} % of a core (all Chromium processes, canvas ` +
    `${canvas[0]}x${canvas[1]}, ${wall.toFixed(1)} s)`);
  console.log(`  pictures from the program ${((s1.pictures - s0.pictures) / wall).toFixed(1)}/s, ` +
    `drawn ${((s1.drawn - s0.drawn) / wall).toFixed(1)}/s, program clock ` +
    `${((s1.clockMs - s0.clockMs) / 1000 / wall).toFixed(3)} s per second, ` +
    `${((s1.clockMs - s0.clockMs) / (1000 / 70.086) / wall).toFixed(2)} retraces per second`);
  console.log(`  first frame ${firstFrame.toFixed(0)} ms after the page began loading ` +
    `(${loadStart ? 'served on 127.0.0.1' : ''})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
