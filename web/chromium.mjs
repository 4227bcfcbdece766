// SPDX-License-Identifier: MIT
// Debian's Chromium driven by web/test's puppeteer-core, as the browser
// test, the screenshots and the benches start it: a fresh profile, nothing
// fetched in the background, and the sandbox off only when running as root
// (it cannot start as root). Headed runs get an X server of their own.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const puppeteer = createRequire(path.join(here, 'test/'))('puppeteer-core');
export const chromiumPath = process.env.SCROLLKIT_CHROMIUM || '/usr/bin/chromium';

// gpu: false adds --disable-gpu (software compositing in the GPU process).
export function chromiumArgs({ gpu = false } = {}) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-dev-shm-usage'];
  if (!gpu) args.push('--disable-gpu');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// An Xvfb of its own for a headed Chromium: { display: ':N', close() }.
export function startXvfb(width = 1280, height = 1024) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0',
    `${width}x${height}x24`], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.once('error', (error) => reject(new Error(`cannot start Xvfb: ${error.message}`)));
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code} before it was ready`)));
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      resolve({ display: ':' + text.trim(), pid: server.pid, close: () => server.kill() });
    });
  });
}

// profile: a folder of the caller's (made with mkdtemp), also used as HOME
// so that nothing is written into the real one.
export async function launchChromium({ profile, headless = true, gpu = false, display, args = [],
  env = {} } = {}) {
  const environment = { ...process.env, HOME: profile, XDG_CONFIG_HOME: profile,
    XDG_CACHE_HOME: profile, ...env };
  if (display) environment.DISPLAY = display;
  return puppeteer.launch({ executablePath: chromiumPath, headless,
    args: [...chromiumArgs({ gpu }), ...args], userDataDir: path.join(profile, 'chromium'),
    env: environment, defaultViewport: headless ? undefined : null });
}
