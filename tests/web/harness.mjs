// What every browser test of the page needs: the site served on a free local port, Debian's
// Chromium driven by playwright-core (no browser of its own is downloaded), the page opened and
// started, and the pictures huxsim draws to hold the page's canvas against.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// A static server of `dir` on 127.0.0.1 at a port the system picks. Only files inside `dir`,
// besides `extra` (path to text, e.g. a demo to fetch) and but for the paths in `missing`. Each
// request's path is kept in `requests`; `close` also drops the open connections, so that the site
// is gone at once.
export async function serve(dir, { extra = {}, missing = [] } = {}) {
  const root = path.resolve(dir);
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    requests.push(url.pathname);
    if (missing.includes(url.pathname)) {
      res.writeHead(404).end();
      return;
    }
    if (Object.hasOwn(extra, url.pathname)) {
      res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' }).end(extra[url.pathname]);
      return;
    }
    let file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
    if (file === root) file = path.join(root, 'index.html');
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

function chromiumPath() {
  if (process.env.HUX_CHROMIUM) return process.env.HUX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('no chromium on the PATH (Debian: chromium)');
}

// Debian's Chromium, headless; without its sandbox only where it cannot have one (as root). The
// machine has no network: nothing of Chromium's own may try to reach one.
export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--headless=new', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required'],
  });
}

// Opens the page with `query` (e.g. "hold" or "hide=huxb.hux") and waits until the program runs.
export async function open(browser, site, { query = '', context = {} } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 800, height: 700 }, ...context });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(site.url + (query ? '?' + query : ''));
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 10000 });
  page.errors = errors;
  return page;
}

export const state = (page) => page.evaluate(() => window.hux.state());

// Polls `f` (async) until it returns a truthy value, or fails after `ms` with `what`.
export async function until(f, what, ms = 8000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await f();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// --- huxsim's pictures.

// The RGBA pixels of an 8-bit indexed PNG as huxsim writes it.
export function readIndexedPng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, palette = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3) throw new Error(`${file}: not an 8-bit indexed PNG`);
    } else if (type === 'PLTE') {
      palette = data;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rows = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? rows[y * width + x - 1] : 0;
      const b = y > 0 ? rows[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? rows[(y - 1) * width + x - 1] : 0;
      let p = line[x];
      if (f === 1) p += a;
      else if (f === 2) p += b;
      else if (f === 3) p += (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * width + x] = p & 0xFF;
    }
  }
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba.set([palette[rows[i] * 3], palette[rows[i] * 3 + 1], palette[rows[i] * 3 + 2], 255], i * 4);
  }
  return rgba;
}

// huxsim after `script` (text) runs until `untilMs` (null: to the script's own end): its last
// picture as RGBA and its state.
export function huxsim(script, untilMs, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hux-web-'));
  try {
    const scriptFile = path.join(dir, 'run.script');
    fs.writeFileSync(scriptFile, script);
    const png = path.join(dir, 'screen.png');
    const json = path.join(dir, 'state.json');
    execFileSync(process.env.HUXSIM, ['--data', process.env.HUX_DATA, '--script', scriptFile,
      ...(untilMs === null ? [] : ['--until-ms', String(untilMs)]), '--screen', png, '--state', json,
      ...args],
    { stdio: ['ignore', 'ignore', 'inherit'] });
    return { screen: readIndexedPng(png), state: JSON.parse(fs.readFileSync(json, 'utf8')) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export const huxsimScreen = (script, untilMs, args = []) => huxsim(script, untilMs, args).screen;

// How many pixels of two RGBA pictures differ.
export function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  }
  return n + Math.abs(a.length - b.length) / 4;
}
