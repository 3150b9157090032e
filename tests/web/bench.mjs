// The page's budgets, measured in headless Chromium (bench/web.sh runs it):
//   node bench.mjs SITE SECONDS DESKTOP_MS_PER_FRAME
// Prints the site's size (as built, and as sent compressed), the time from navigation to the
// first picture (median of five fresh loads, and of five second visits from the kept site), the
// frames a second over SECONDS of standing in room 1, and the main thread's time
// per frame, counted two ways: by the page (the program's running plus the page's enlarging)
// and by Chromium (all of its main thread's CPU time, beside that of a page that only shows a
// picture), beside the desktop game's.

import fs from 'node:fs';
import path from 'node:path';
import { launch, serve } from './harness.mjs';

const [siteDir, secondsArg, desktopArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 20);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The site's files as built, and what a server sends of them where a .gz copy lies beside.
let bytes = 0, sent = 0;
for (const f of fs.readdirSync(siteDir, { recursive: true })) {
  const file = path.join(siteDir, f);
  if (!fs.statSync(file).isFile() || f.endsWith('.gz')) continue;
  const size = fs.statSync(file).size;
  bytes += size;
  sent += fs.existsSync(file + '.gz') ? fs.statSync(file + '.gz').size : size;
}

// The page's own figures and Chromium's count of its main thread's CPU time (seconds).
async function sample(page, cdp) {
  const metrics = (await cdp.send('Performance.getMetrics')).metrics;
  return {
    ...(await page.evaluate(() => ({
      at: performance.now(), frames: window.hux.state().frames, busy: window.hux.busyMs() }))),
    thread: metrics.find((m) => m.name === 'ThreadTime').value,
  };
}

// What Chromium's main thread spends per frame on a page that does nothing but put a 320 x 200
// picture on a canvas of the same size 35.04 times a second, enlarged as the game's page does:
// the floor under the game's figure in this browser.
async function floorPage(browser, seconds) {
  const ctx = await browser.newContext({ viewport: { width: 960, height: 800 } });
  const page = await ctx.newPage();
  await page.setContent(`<canvas id="c" width="960" height="800" style="width:960px;height:720px">
    </canvas><script>
    const s = document.createElement('canvas'); s.width = 320; s.height = 200;
    const sc = s.getContext('2d'), img = sc.createImageData(320, 200);
    const c = document.getElementById('c').getContext('2d', { alpha: false });
    window.frames_ = 0;
    (function tick() {
      for (let i = 0; i < img.data.length; i += 4) img.data[i] = (i + window.frames_) & 255;
      sc.putImageData(img, 0, 0);
      requestAnimationFrame(() => { c.imageSmoothingEnabled = false; c.drawImage(s, 0, 0, 960, 800); });
      ++window.frames_;
      setTimeout(tick, 1000 / 35.04);
    })();
    </script>`);
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Performance.enable');
  const at = async () => ({
    thread: (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value,
    frames: await page.evaluate(() => window.frames_),
  });
  await sleep(1000);
  const a = await at();
  await sleep(seconds * 1000);
  const b = await at();
  await ctx.close();
  return (b.thread - a.thread) * 1000 / (b.frames - a.frames);
}

const site = await serve(siteDir);
const browser = await launch();
try {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.hux && window.hux.firstPictureAt() !== null);
    firsts.push(await page.evaluate(() => window.hux.firstPictureAt()));
    await ctx.close();
  }
  firsts.sort((a, b) => a - b);

  // Second visits: the site comes from what the service worker kept.
  const seconds_ = [];
  {
    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    await page.goto(site.url);
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 7 &&
        !!navigator.serviceWorker.controller;
    });
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      await page.waitForFunction(() => window.hux && window.hux.firstPictureAt() !== null);
      seconds_.push(await page.evaluate(() => window.hux.firstPictureAt()));
    }
    await ctx.close();
  }
  seconds_.sort((a, b) => a - b);

  const ctx = await browser.newContext({ viewport: { width: 960, height: 800 } });
  const page = await ctx.newPage();
  await page.goto(site.url + '?hold');
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  await page.evaluate(() => {
    window.hux.setRandomDraws([0]);
    window.hux.script('1000 tap space\n2000 tap space\n3000 tap space\n');
    window.hux.start();
  });
  await page.waitForFunction(() => window.hux.state().frames > 35, null, { timeout: 20000 });
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Performance.enable');
  const a = await sample(page, cdp);
  await sleep(seconds * 1000);
  const b = await sample(page, cdp);
  const frames = b.frames - a.frames;
  const rate = frames / ((b.at - a.at) / 1000);
  await ctx.close();
  const floor = await floorPage(browser, seconds);

  const row = (what, figure, goal) => console.log(`| ${what} | ${figure} | ${goal} |`);
  console.log('| What | Figure | Goal |\n|---|---|---|');
  row('Site (the page, its scripts, manifest and icons, huxlerama.js, huxlerama.wasm with the data)',
    `${(bytes / 1e6).toFixed(2)} MB`, 'at most 1.5 MB');
  row('The site as sent with its .gz copies', `${(sent / 1e6).toFixed(2)} MB`, '');
  row('Navigation to the first picture on localhost (median of 5)', `${firsts[2].toFixed(0)} ms`,
    'under 1 s');
  row('The same on a second visit, from the kept site (median of 5)',
    `${seconds_[2].toFixed(0)} ms`, '');
  row(`Frames a second standing in room 1 over ${seconds} s`,
    `${rate.toFixed(2)} (${(100 * (rate / 35.04 - 1)).toFixed(2)} % from 35.04)`, 'within 1 %');
  row('Main thread per frame: the program and the page\'s enlarging',
    `${((b.busy - a.busy) / frames).toFixed(2)} ms`, 'under 2 ms');
  row('Main thread per frame: all of Chromium\'s main thread (CPU time)',
    `${((b.thread - a.thread) * 1000 / frames).toFixed(2)} ms`, 'under 2 ms');
  row('Chromium\'s main thread per frame for a page that only shows a 320 x 200 picture',
    `${floor.toFixed(2)} ms`, '');
  if (desktopArg) row('The desktop game\'s main thread per frame, same run (Xvfb, 960 x 720)', `${Number(desktopArg).toFixed(2)} ms`, '');
} finally {
  await browser.close();
  site.close();
}
