// SPDX-License-Identifier: MIT
// Screenshots of pages of the site for the README (docs/web/): each page
// at a desktop window's size and at a phone's, after a few seconds of running.
//   node web/screenshots.mjs build-web/site docs/web
// Uses web/test's puppeteer-core and Debian's Chromium.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const [site = 'build-web/site', out = 'docs/web'] = process.argv.slice(2);
const kShots = [
  { page: 'bars', size: 'desktop', viewport: { width: 1100, height: 760, deviceScaleFactor: 1 } },
  { page: 'bars', size: 'phone', viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { page: 'glyedit', size: 'desktop', viewport: { width: 1100, height: 760, deviceScaleFactor: 1 }, keys: ['Space', 'PageDown', 'NumpadAdd'] },
  { page: 'glyedit', size: 'phone', viewport: { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, keys: ['Space', 'PageDown'] },
];

fs.mkdirSync(out, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'scrollkit-shots-'));
const server = await serve(site);
const browser = await launchChromium({ profile });
try {
  for (const shot of kShots) {
    const page = await browser.newPage();
    await page.setViewport(shot.viewport);
    await page.goto(`http://127.0.0.1:${server.address().port}/${shot.page}.html`);
    await page.waitForFunction(() => window.scrollkit && window.scrollkit.firstFrameMs !== null);
    await page.click('#cover');
    for (const key of shot.keys || []) await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const file = path.join(out, `${shot.page}-${shot.size}.png`);
    await page.screenshot({ path: file });
    console.log(`wrote ${file}`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
