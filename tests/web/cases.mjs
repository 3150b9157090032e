// The browser tests of the page, one function a case, each given a fresh browser and the served
// site. They play as a person does, with keys and taps on the page, looking at the canvas, the
// text panel and what reaches WebAudio; the page's state call reads the game as huxsim --state
// does. Where a case needs exact moments (a pickup, a forced train, a picture to compare frame
// for frame) it gives the page a huxsim script instead, which the page plays at those moments.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { differing, huxsim, huxsimScreen, open, serve, state, until } from './harness.mjs';

// The farewell line as the game's constant holds it.
const farewell = fs.readFileSync(new URL('../../game/constants.h', import.meta.url), 'utf8')
  .match(/kFarewell = "(.*)";/)[1];

const pixels = (page) => page.evaluate(() => window.hux.pixels());
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const kIntro = '1000 tap space\n2000 tap space\n3000 tap space\n';

function taps(firstMs, everyMs, count, key) {
  let s = '';
  for (let i = 0; i < count; ++i) s += `${firstMs + i * everyMs} tap ${key}\n`;
  return s;
}

// Every value set on the speaker's oscillator frequency and gate, as WebAudio received it.
async function recordAudio(page) {
  await page.addInitScript(() => {
    window.huxAudioLog = [];
    const set = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function (value, time) {
      window.huxAudioLog.push({ param: this, value, time });
      return set.call(this, value, time);
    };
  });
}

// The tones WebAudio was told to play: frequency and length in ms, in order.
function tonesHeard(page) {
  return page.evaluate(() => {
    const a = window.hux.audio;
    const tones = [];
    let hz = 0, on = null;
    for (const e of window.huxAudioLog) {
      if (e.param === a.frequency) hz = e.value;
      if (e.param !== a.gain) continue;
      if (e.value > 0 && on === null) on = { hz, time: e.time };
      if (e.value === 0 && on !== null) {
        tones.push({ hz: on.hz, ms: (e.time - on.time) * 1000 });
        on = null;
      }
    }
    return { tones, state: a.ctx ? a.ctx.state : 'none' };
  });
}

// The page with the program held back until the test has given it its script and draws.
async function scripted(browser, site, script, { draws = [0], stopAtMs = -1, audio = false } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 800, height: 700 } });
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  if (audio) await recordAudio(page);
  await page.goto(site.url + '?hold');
  await page.waitForFunction(() => document.body.dataset.ready === '1');
  // The page's first key starts the sound, as a player's would.
  await page.keyboard.press('Shift');
  const bad = await page.evaluate(([text, stop, d]) => {
    window.hux.setRandomDraws(d);
    const line = window.hux.script(text, stop);
    window.hux.start();
    return line;
  }, [script, stopAtMs, draws]);
  assert.equal(bad, 0, 'the script reads');
  // The page starts the game at its next look at the hold, a few milliseconds on; until then
  // there is no state to read.
  await until(async () => (await state(page)) !== null, 'the game started');
  return page;
}

// Past the first screen and the three intro pictures by keys, into room 1.
async function intoRoom1(page) {
  await page.keyboard.press('Space');  // the page's: it starts the sound
  for (let i = 0; i < 3; ++i) {
    await until(async () => (await page.evaluate(() => window.hux.firstPictureAt())) !== null,
      'a picture');
    await sleep(400);
    await page.keyboard.press('Space');
  }
  await until(async () => (await state(page)).frames > 0, 'room 1');
}

const kDemo = fs.readFileSync(new URL('recorded.demo', import.meta.url), 'utf8');
const kDemoFile = new URL('recorded.demo', import.meta.url).pathname;

// Every key event the page hands the program from now on, as "code down" or "code up".
async function watchTaken(page) {
  await page.evaluate(() => {
    // The program's export puts its own function in its place at its first call: that one is
    // what the watch calls on.
    let key = Module._hux_key;
    window.huxTaken = [];
    const watch = (code, typed, down, ...rest) => {
      window.huxTaken.push(`${Module.UTF8ToString(code)} ${down ? 'down' : 'up'}`);
      return key(code, typed, down, ...rest);
    };
    Object.defineProperty(Module, '_hux_key', { get: () => watch, set: (f) => { key = f; },
      configurable: true });
  });
}
const taken = (page) => page.evaluate(() => window.huxTaken.splice(0));

// The page with nothing yet but what a failure leaves: the message shown, or null.
async function failure(page) {
  return page.evaluate(() => {
    const f = document.getElementById('failed');
    return f.hidden ? null : { kind: document.body.dataset.failed, text: f.innerText };
  });
}

// The parts of the player's area a player must reach, each with whether it lies wholly in the
// window and is not covered by anything else at its middle.
function reachable(page, selector) {
  return page.evaluate((sel) => [...document.querySelectorAll(sel)]
    .filter((e) => e.getClientRects().length > 0 && !e.closest('details:not([open]) > :not(summary)'))
    .map((e) => {
      const r = e.getBoundingClientRect();
      const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return {
        what: e.id || e.dataset.code || e.textContent.trim().slice(0, 20),
        inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 &&
          r.bottom <= innerHeight + 0.5,
        uncovered: !!top && (e === top || e.contains(top) || top.contains(e)),
      };
    }), selector);
}

// The demo played through the page to its end ends where huxsim ends it; keys the player presses
// meanwhile do not reach it.
async function demoPlaysAsHuxsim(page) {
  const want = huxsim(kDemo, null);
  await until(async () => (await page.evaluate(() => document.getElementById('start').innerText))
    .includes('watch the demo recorded.demo'), 'the demo\'s prompt');
  await page.keyboard.press('Shift');  // the page's: it starts the sound and the demo
  await page.evaluate(() => window.hux.setSpeed(4));
  await page.keyboard.press('ArrowLeft');
  // Until the program has started there is no state to read.
  await until(async () => ((await state(page))?.exitCode ?? null) !== null, 'the end of the demo',
    30000);
  assert.deepEqual(await state(page), want.state);
  assert.equal(differing(await pixels(page), want.screen), 0);
}

export const cases = {
  // The title picture reaches the canvas as huxsim draws it, under the first screen's prompt.
  async title(browser, site) {
    const page = await open(browser, site);
    const want = huxsimScreen('', 800);
    await until(async () => differing(await pixels(page), want) === 0, 'the title picture');
    assert.ok(await page.isVisible('text=Press a key or tap to start'));
    assert.ok(!(await page.isVisible('#touch')), 'no on-screen buttons without a touch screen');
    assert.match(await page.locator('#text').innerText(), /^Huxlerama 1\.0\n/);
    assert.deepEqual(page.errors, []);
  },

  // The first key is the page's; then two spaces leave the game on the intro pictures, and the
  // third brings room 1, where the frames begin.
  async intro_to_room1(browser, site) {
    const page = await open(browser, site);
    await page.keyboard.press('Space');
    assert.ok(!(await page.isVisible('text=Press a key or tap to start')));
    for (let i = 0; i < 2; ++i) {
      await sleep(500);
      await page.keyboard.press('Space');
    }
    await sleep(800);
    assert.equal((await state(page)).frames, 0, 'still on the intro pictures after two spaces');
    await page.keyboard.press('Space');
    const s = await until(async () => { const s = await state(page); return s.frames > 5 && s; },
      'frames of room 1');
    assert.equal(s.currentRoom, 1);
    assert.equal(s.hero.lives, 5);
  },

  // Holding Right walks the hero on through the emulated keyboard's own repeat; the browser's
  // repeats are not keys of their own. Insert throws the bomb from where he stands.
  async walk_and_bomb(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    const before = (await state(page)).hero.x;
    await page.keyboard.down('ArrowRight');
    await sleep(900);
    await page.keyboard.up('ArrowRight');
    await sleep(200);
    const walked = await state(page);
    assert.ok(walked.hero.x > before + 20, `hero from x ${before} to ${walked.hero.x}`);
    await sleep(300);
    assert.equal((await state(page)).hero.x, walked.hero.x, 'he stops when Right is let go');

    assert.equal(walked.rooms[0].props[0].active, false);
    await page.keyboard.press('Insert');
    const thrown = await until(async () => {
      const s = await state(page);
      return s.rooms[0].props[0].active && s;
    }, 'the bomb');
    assert.equal(thrown.rooms[0].props[0].spriteFile, 'huxb.hux');
    assert.equal(thrown.rooms[0].props[0].x, walked.hero.x);
    assert.deepEqual(page.errors, []);
  },

  // A forced draw above 990 starts the train with its tone, and the heart on room 1's way up
  // sounds the pickup: both reach WebAudio at their frequency for their length.
  async tones(browser, site) {
    const script = kIntro + taps(3100, 40, 2, 'right') + taps(3300, 40, 10, 'up');
    const page = await scripted(browser, site, script, { audio: true });
    await until(async () => (await state(page)).hero.lives === 6, 'the heart picked up', 10000);
    await page.evaluate(() => window.hux.setRandomDraws([995, 0]));
    await until(async () => (await state(page)).tones.some((t) => t.hz === 700), 'the train');
    await sleep(300);
    const heard = await tonesHeard(page);
    assert.equal(heard.state, 'running');
    const pickup = heard.tones.filter((t) => Math.abs(t.hz - 1193182 / 1491) < 0.01);
    const train = heard.tones.filter((t) => Math.abs(t.hz - 1193182 / 1704) < 0.01);
    assert.equal(pickup.length, 1, JSON.stringify(heard.tones));
    assert.ok(Math.abs(pickup[0].ms - 7) < 0.1, `pickup tone ${pickup[0].ms} ms`);
    assert.ok(train.length >= 1, JSON.stringify(heard.tones));
    for (const t of train) assert.ok(Math.abs(t.ms - 10) < 0.1, `train tone ${t.ms} ms`);
    assert.deepEqual(page.errors, []);
  },

  // The hero stands in the bomb creature's way until every life is gone; the quit question comes
  // as huxsim shows it, and "y" ends the program with the farewell in the text panel and a way
  // to play again. The clock runs four times as fast to keep the test short.
  async lose_and_quit(browser, site) {
    const script = kIntro + taps(3100, 40, 13, 'right');
    const page = await scripted(browser, site, script);
    await page.evaluate(() => window.hux.setSpeed(4));
    const question = huxsimScreen(script, 20000, ['--random', '0']);
    await until(async () => differing(await pixels(page), question) === 0, 'the question', 30000);
    assert.equal((await state(page)).hero.lives, -1);
    await page.keyboard.press('y');
    await until(() => page.isVisible('#again'), 'the end of the program');
    const lines = (await page.locator('#text').innerText()).split('\n');
    assert.equal(lines[lines.length - 1], farewell);
    assert.equal((await state(page)).exitCode, 0);

    // Another game starts on a fresh machine.
    await page.click('#again');
    await until(async () => (await state(page)).exitCode === null, 'a new game');
    assert.deepEqual(page.errors, []);
  },

  // Escape pauses and goes on; while paused the emulated clock stands still and keys do nothing,
  // and the key the page took never reaches the game. A hidden tab pauses too.
  async pause(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    await page.keyboard.press('Escape');
    assert.ok(await page.isVisible('#paused'));
    const paused = await state(page);
    await page.keyboard.press('ArrowRight');
    await sleep(500);
    const later = await state(page);
    assert.equal(later.timeMs, paused.timeMs);
    assert.equal(later.hero.x, paused.hero.x);
    await page.keyboard.press('Escape');
    assert.ok(!(await page.isVisible('#paused')));
    await until(async () => (await state(page)).frames > later.frames + 5, 'play going on');
    const on = await state(page);
    assert.equal(on.hero.x, paused.hero.x, 'the Right pressed while paused was not a key');
    assert.notEqual(on.lastKey, 1, 'Escape is the page\'s');

    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.ok(await page.isVisible('#paused'));
    const hidden = await state(page);
    await sleep(400);
    assert.equal((await state(page)).timeMs, hidden.timeMs);
  },

  // Alt+Enter and the page's button take the player's area to full screen and back, where on a
  // desktop the picture alone fills the screen at 4:3 by whole multiples; the Enter the page took
  // never reaches the game.
  async full_screen(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    const full = () => page.evaluate(() => {
      const s = document.getElementById('stage'), p = document.getElementById('picture');
      return { on: document.fullscreenElement === s, w: p.offsetWidth, h: p.offsetHeight,
        backing: [p.width % 320, p.height % 200], screen: [innerWidth, innerHeight] };
    });
    await page.keyboard.press('Alt+Enter');
    const f = await until(async () => { const f = await full(); return f.on && f; }, 'full screen');
    assert.ok(f.w === f.screen[0] || f.h === f.screen[1], JSON.stringify(f));
    assert.ok(Math.abs(f.w / f.h - 4 / 3) < 0.01, JSON.stringify(f));
    assert.deepEqual(f.backing, [0, 0]);
    const framesThen = (await state(page)).frames;
    await until(async () => (await state(page)).frames > framesThen + 5, 'frames in full screen');
    assert.notEqual((await state(page)).lastKey, 13, 'the Enter the page took never reaches the game');
    await page.keyboard.press('Alt+Enter');
    await until(async () => !(await full()).on, 'the page again');

    await page.click('#fullscreen');
    await until(async () => (await full()).on, 'full screen by the button');
    assert.deepEqual(page.errors, []);
  },

  // A sprite set left out of the packed files ends the game with the line that names it.
  async missing_sprite_set(browser, site) {
    const page = await open(browser, site, { query: 'hide=huxler3.hux' });
    await page.keyboard.press('Space');  // the page's
    for (let i = 0; i < 3; ++i) {
      await sleep(500);
      await page.keyboard.press('Space');
    }
    await until(() => page.isVisible('#again'), 'the end of the program');
    const lines = (await page.locator('#text').innerText()).split('\n');
    assert.equal(lines[lines.length - 1], 'File not found huxler3.hux');
    const s = await state(page);
    assert.equal(s.exitCode, 1);
  },

  // On a touch screen the on-screen buttons are there, and a tap on Right is a Right key.
  async touch(browser, site) {
    const page = await open(browser, site,
      { context: { hasTouch: true, isMobile: true, viewport: { width: 412, height: 800 } } });
    assert.ok(await page.isVisible('#touch .at-right'));
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await page.tap('#screen');  // the page's: it starts the sound
    for (let i = 0; i < 3; ++i) {
      await sleep(500);
      await page.tap('#touch button[data-code="Space"]');
    }
    await until(async () => (await state(page)).frames > 0, 'room 1');
    const before = (await state(page)).hero.x;
    await page.tap('#touch .at-right');
    await until(async () => (await state(page)).hero.x === before + 10, 'one step right');
    assert.deepEqual(page.errors, []);
  },

  // Arrows, space, End and the paging keys play and scroll nothing, in a window smaller than the
  // page.
  async no_scroll(browser, site) {
    const page = await open(browser, site, { context: { viewport: { width: 500, height: 300 } } });
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    for (const key of ['ArrowDown', 'PageDown', 'Space', 'End', 'ArrowUp', 'End', 'ArrowRight']) {
      await page.keyboard.press(key);
      await sleep(50);
    }
    await page.keyboard.down('ArrowDown');
    await sleep(600);
    await page.keyboard.up('ArrowDown');
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY,
      document.scrollingElement.scrollTop, document.getElementById('stage').scrollTop]);
    assert.deepEqual(scrolled, [0, 0, 0, 0]);
  },

  // The whole game won through the page on the planner's script ends on the picture and state
  // huxsim shows at the same moment, and the winning tone reaches WebAudio at 900 Hz for 100 ms.
  // The clock runs four times as fast up to room 15, and at its own pace for the tone.
  async win(browser, site) {
    const script = fs.readFileSync(new URL('../scenario/win.script', import.meta.url), 'utf8');
    const stopAt = 38000;
    const page = await scripted(browser, site, script, { stopAtMs: stopAt, audio: true });
    await page.evaluate(() => window.hux.setSpeed(4));
    await until(async () => (await state(page)).timeMs > 33000, 'room 15', 30000);
    await page.evaluate(() => window.hux.setSpeed(1));
    await until(async () => (await state(page)).timeMs === stopAt, 'the stop', 15000);
    const want = huxsim(script, stopAt, ['--random', '0']);
    const s = await state(page);
    assert.equal(s.gameWon, true);
    assert.deepEqual(s, want.state);
    assert.equal(differing(await pixels(page), want.screen), 0);
    const heard = (await tonesHeard(page)).tones.filter((t) => Math.abs(t.hz - 1193182 / 1325) < 0.01);
    assert.equal(heard.length, 1, JSON.stringify(heard));
    assert.ok(Math.abs(heard[0].ms - 100) < 0.1, `winning tone ${heard[0].ms} ms`);
    assert.deepEqual(page.errors, []);
  },

  // A demo the desktop game recorded, on its own clock (so its trains come from the random
  // generator as that clock seeds it), plays in the page to the very end huxsim replays it to.
  // The clock runs four times as fast to keep the test short.
  async recorded_demo(browser, site) {
    const demo = fs.readFileSync(new URL('recorded.demo', import.meta.url), 'utf8');
    const page = await open(browser, site, { query: 'hold' });
    await page.keyboard.press('Shift');  // the page's: it starts the sound
    assert.equal(await page.evaluate((d) => window.hux.demo(d), demo), 0, 'the demo reads');
    await page.evaluate(() => { window.hux.setSpeed(4); window.hux.start(); });
    const want = huxsim(demo, null);
    assert.ok(want.state.tones.some((t) => t.hz === 700), 'the recording has a train');
    await until(async () => ((await state(page))?.exitCode ?? null) !== null,
      'the end of the demo', 30000);
    assert.deepEqual(await state(page), want.state);
    assert.equal(differing(await pixels(page), want.screen), 0);
    assert.equal(await page.evaluate((d) => window.hux.demo(d), demo), -1,
      'a demo comes only before its game');
    assert.deepEqual(page.errors, []);
  },

  // A short scripted game, walking, crawling and throwing, ends on the very picture and state
  // huxsim shows at the same moment of the same script.
  async same_as_huxsim(browser, site) {
    const script = kIntro + taps(3100, 40, 4, 'right') + '3400 tap insert\n3500 tap end\n' +
      taps(3600, 60, 3, 'left') + '4000 tap end\n4100 press right\n4900 release right\n';
    const stopAt = 5300;
    const page = await scripted(browser, site, script, { stopAtMs: stopAt });
    await until(async () => (await state(page)).timeMs === stopAt, 'the stop', 30000);
    await sleep(100);
    const want = huxsim(script, stopAt, ['--random', '0']);
    const s = await state(page);
    assert.ok(s.frames > 50);
    assert.deepEqual(s, want.state);
    assert.equal(differing(await pixels(page), want.screen), 0);
    assert.deepEqual(page.errors, []);
  },

  // Each way the program cannot run says why and what to do, in the page, and never asks for a
  // key: opened from a file, a file of the site missing or damaged, no WebAssembly. No WebAudio
  // is said too, and the game plays on without sound.
  async failures(browser, site) {
    const dir = process.env.HUX_SITE;
    const cases = [
      { name: 'file://', url: 'file://' + path.resolve(dir, 'index.html'), kind: 'file',
        says: /cannot run from a file.*\.\/play --web/s },
      { name: 'no wasm', missing: ['/huxlerama.wasm'], kind: 'fetch',
        says: /program could not be loaded \(huxlerama\.wasm: not found\).*copy the whole site/s },
      { name: 'no js', missing: ['/huxlerama.js'], kind: 'script',
        says: /huxlerama\.js could not be loaded.*copy the whole site/s },
      { name: 'damaged wasm', extra: { '/huxlerama.wasm': '<html>Not here</html>' }, kind: 'abort',
        says: /stopped with an error.*Reload the page/s },
      { name: 'no WebAssembly', init: () => { delete window.WebAssembly; }, kind: 'wasm',
        says: /cannot run WebAssembly.*current Firefox, Chrome/s },
    ];
    for (const c of cases) {
      const server = c.url ? null : await serve(dir, { missing: c.missing, extra: c.extra });
      const ctx = await browser.newContext();
      const page = await ctx.newPage();
      if (c.init) await page.addInitScript(c.init);
      await page.goto(c.url || server.url);
      const f = await until(() => failure(page), `the message for ${c.name}`);
      assert.equal(f.kind, c.kind, `${c.name}: ${f.text}`);
      assert.match(f.text, c.says, c.name);
      assert.ok(!(await page.isVisible('#start')), `${c.name}: no prompt for a key`);
      assert.ok(!(await page.isVisible('#loading')), `${c.name}: no loading for ever`);
      await ctx.close();
      if (server) server.close();
    }

    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    await page.addInitScript(() => { delete window.AudioContext; delete window.webkitAudioContext; });
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.match(await page.locator('#text').innerText(), /No sound: this browser has no WebAudio/);
    await page.keyboard.press('Space');
    await until(async () => (await page.evaluate(() => window.hux.firstPictureAt())) !== null,
      'a picture without sound');
    assert.equal(await failure(page), null);
  },

  // On a slow line the bar counts the program's bytes as they come, up to the whole, and gives
  // way to the game.
  async progress(browser, site) {
    const ctx = await browser.newContext();
    const page = await ctx.newPage();
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    // 4 Mbit/s with 150 ms of latency: about 2 s for the program.
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
      downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
    const wasmBytes = fs.statSync(path.join(process.env.HUX_SITE, 'huxlerama.wasm')).size;
    await page.goto(site.url);
    const seen = [];
    for (;;) {
      const p = await page.evaluate(() => {
        const b = document.getElementById('progress');
        return { shown: !document.getElementById('loading').hidden, value: b.value, max: b.max,
          ready: document.body.dataset.ready === '1' };
      });
      if (p.ready) break;
      if (p.shown) seen.push(p);
      await sleep(100);
    }
    const values = seen.map((p) => p.value);
    assert.ok(seen.every((p) => p.max === wasmBytes), JSON.stringify(seen.slice(0, 3)));
    assert.ok(new Set(values.filter((v) => v > 0 && v < wasmBytes)).size >= 5,
      `the bar moves on: ${values}`);
    assert.deepEqual(values, [...values].sort((a, b) => a - b), 'it never goes back');
    assert.ok(!(await page.isVisible('#loading')));
    assert.ok(await page.isVisible('text=Press a key or tap to start'));
  },

  // At a desktop window, a phone held sideways and upright, in the page and in full screen,
  // every button and line of the player's area is in the window and uncovered, the Keys panel
  // opened shows all its rows, a text panel filling up shrinks the picture rather than pushing
  // anything out, and each touch button is its key.
  async layouts(browser, site) {
    const views = [
      { name: '1280 x 800', viewport: { width: 1280, height: 800 } },
      { name: '844 x 390 touch', viewport: { width: 844, height: 390 }, touch: true },
      { name: '390 x 844 touch', viewport: { width: 390, height: 844 }, touch: true },
    ];
    const parts = '#bar button, #bar summary, #volume, #touch button, #text div, #again';
    for (const v of views) {
      const page = await open(browser, site,
        { context: { viewport: v.viewport, hasTouch: !!v.touch, isMobile: !!v.touch } });
      const picture = () => page.evaluate(() => {
        const r = document.getElementById('picture').getBoundingClientRect();
        return { w: r.width, h: r.height, bottom: r.bottom };
      });
      for (const full of [false, true]) {
        const where = `${v.name}${full ? ', full screen' : ''}`;
        if (full) {
          await page.evaluate(() => document.getElementById('stage').requestFullscreen());
          await until(() => page.evaluate(() => !!document.fullscreenElement), 'full screen');
          await sleep(100);
        }
        const p = await picture();
        assert.ok(Math.abs(p.w / p.h - 4 / 3) < 0.01, `${where}: 4:3, ${JSON.stringify(p)}`);
        if (v.touch && v.viewport.width > v.viewport.height) {
          assert.ok(p.h >= v.viewport.height - 8, `${where}: the picture takes the height, ${p.h}`);
        }
        for (const r of await reachable(page, full && !v.touch ? '#screen' : parts)) {
          assert.ok(r.inside && r.uncovered, `${where}: ${JSON.stringify(r)}`);
        }
        if (full) continue;

        await page.click('#keys summary');
        const rows = await page.evaluate(() => [...document.querySelectorAll('#keys tr')].map((tr) => {
          const r = tr.getBoundingClientRect(), panel = tr.closest('.panel').getBoundingClientRect();
          return r.top >= Math.max(0, panel.top) && r.bottom <= Math.min(innerHeight, panel.bottom) + 0.5;
        }));
        assert.ok(rows.length >= 8 && rows.every((r) => r), `${where}: the Keys rows ${rows}`);
        await page.click('#keys summary');

        // The text panel as full as it gets (a notice of the page's, the program's last lines)
        // and Play again: the picture makes room for them.
        const before = await picture();
        await page.evaluate(() => {
          Module.huxPage.textLine('File not found huxler3.hux', true);
          Module.huxPage.textLine('Thank You! It was Huxlerama!', false);
          Module.huxPage.textLine('No sound: this browser has no WebAudio. The game plays on.', false);
          document.getElementById('ended').hidden = false;
        });
        await sleep(100);
        for (const r of await reachable(page, parts)) {
          assert.ok(r.inside && r.uncovered, `${where}, a full text panel: ${JSON.stringify(r)}`);
        }
        if (!v.touch) assert.ok((await picture()).h < before.h, `${where}: the picture gave way`);
      }
      await page.evaluate(() => document.exitFullscreen());

      if (v.touch) {
        // Down looks like the others before any touch, and a held button stays where it is.
        const look = () => page.evaluate(() => [...document.querySelectorAll('#touch .pad button')]
          .map((b) => { const r = b.getBoundingClientRect(); return [b.dataset.code, getComputedStyle(b).backgroundColor, r.left, r.top]; }));
        const rest = await look();
        assert.equal(new Set(rest.map((b) => b[1])).size, 1, `one colour at rest: ${rest}`);
        await page.tap('#screen');  // the page's: it starts the sound
        await watchTaken(page);
        for (const b of rest) {
          await page.evaluate((code) => document.querySelector(`#touch [data-code="${code}"]`)
            .dispatchEvent(new Event('touchstart', { cancelable: true })), b[0]);
          const held = await look();
          assert.deepEqual(held.map((h) => h.slice(2)), rest.map((r) => r.slice(2)), `${b[0]} held`);
          assert.notEqual(held.find((h) => h[0] === b[0])[1], b[1], `${b[0]} looks pressed`);
          await page.evaluate((code) => document.querySelector(`#touch [data-code="${code}"]`)
            .dispatchEvent(new Event('touchend', { cancelable: true })), b[0]);
        }
        for (const code of ['End', 'Insert', 'Space']) await page.tap(`#touch [data-code="${code}"]`);
        await sleep(100);
        assert.deepEqual(await taken(page), [...rest.map((b) => b[0]), 'End', 'Insert', 'Space']
          .flatMap((c) => [`${c} down`, `${c} up`]), v.name);
      }
      assert.deepEqual(page.errors, [], v.name);
      await page.context().close();
    }
  },

  // Tab walks through the page's controls in order and never reaches the game; Enter and Space
  // work the control it is on, and the arrows the volume.
  async tab_order(browser, site) {
    const page = await open(browser, site);
    await page.keyboard.press('Shift');  // the page's: it starts the sound
    await watchTaken(page);
    const order = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id ||
        document.activeElement.tagName.toLowerCase()));
    }
    assert.deepEqual(order, ['fullscreen', 'mute', 'volume', 'open-demo', 'save-demo', 'summary']);
    await page.keyboard.press('Enter');
    assert.ok(await page.evaluate(() => document.getElementById('keys').open), 'Enter opens Keys');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.inputValue('#volume'), '95', 'the arrows move the volume');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Space');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true', 'Space mutes');
    await sleep(100);
    assert.deepEqual((await taken(page)).filter((k) => !k.startsWith('Shift')), [],
      'none of these keys is the game\'s');

    // A control clicked with the mouse gives the focus back: the next Space is the game's.
    await page.click('#mute');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'false');
    await page.keyboard.press('Space');
    await sleep(100);
    assert.deepEqual(await taken(page), ['Space down', 'Space up']);
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'false');
  },

  // Mute and the volume act on the sound at once and are there again after a reload.
  async sound_settings(browser, site) {
    const page = await open(browser, site);
    await page.keyboard.press('Shift');  // the page's: it starts the sound
    const level = () => page.evaluate(() => window.hux.audio.level.value);
    assert.equal(await level(), 1);
    await page.locator('#volume').fill('40');
    assert.ok(Math.abs(await level() - 0.4) < 1e-6);
    await page.click('#mute');
    assert.equal(await level(), 0);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.keyboard.press('Shift');
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
    assert.equal(await page.inputValue('#volume'), '40');
    assert.equal(await level(), 0);
    await page.click('#mute');
    assert.ok(Math.abs(await level() - 0.4) < 1e-6);
  },

  // A demo by its address plays in the page to huxsim's end; one that cannot be had or read says
  // so and a game starts instead.
  async demo_by_url(browser, site) {
    const server = await serve(process.env.HUX_SITE, { extra: { '/demos/recorded.demo': kDemo,
      '/bad.demo': 'huxlerama-demo 1 1.0\nnonsense here\n' } });
    try {
      const page = await open(browser, server, { query: 'demo=demos/recorded.demo' });
      await demoPlaysAsHuxsim(page);
      assert.deepEqual(page.errors, []);

      for (const [query, says] of [['demo=bad.demo', /No demo: bad\.demo cannot be read at its line 2/],
        ['demo=gone.demo', /No demo: .*gone\.demo answered 404/],
        ['demo=javascript:alert(1)', /No demo: only http and https/]]) {
        const p = await open(browser, server, { query });
        assert.match(await p.locator('#text').innerText(), says, query);
        await p.keyboard.press('Space');
        await until(async () => (await p.evaluate(() => window.hux.firstPictureAt())) !== null,
          `the game after ${query}`);
        await p.context().close();
      }
    } finally {
      server.close();
    }
  },

  // A demo picked in a game plays from power-on in the page to huxsim's end; one dropped on the
  // page is taken the same way.
  async demo_by_file(browser, site) {
    const page = await open(browser, site);
    await page.keyboard.press('Space');  // the page's
    await page.setInputFiles('#demo-file', kDemoFile);
    await page.waitForURL(/.*/, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await demoPlaysAsHuxsim(page);

    await page.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], 'dropped.demo'));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, kDemo);
    // The page opens anew with it.
    await until(async () => (await page.evaluate(() => document.body.dataset.ready === '1' &&
      document.getElementById('start').innerText).catch(() => '')).toString()
      .includes('watch the demo dropped.demo'), 'the dropped demo');
    assert.deepEqual(page.errors, []);
  },

  // The manifest, its icons and the page's description, as an install prompt and a search engine
  // read them.
  async manifest(browser, site) {
    const page = await open(browser, site);
    const found = await page.evaluate(async () => {
      const meta = (n) => document.querySelector(`meta[name="${n}"]`)?.content;
      const link = document.querySelector('link[rel="manifest"]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const i of m.icons) {
        const img = new Image();
        img.src = new URL(i.src, link.href).href;
        await img.decode();
        icons.push({ sizes: i.sizes, type: i.type, got: `${img.naturalWidth}x${img.naturalHeight}` });
      }
      const favicon = document.querySelector('link[rel="icon"]');
      const f = new Image();
      f.src = favicon.href;
      await f.decode();
      return { m, icons, description: meta('description'), theme: meta('theme-color'),
        viewport: meta('viewport'), lang: document.documentElement.lang, title: document.title,
        favicon: `${f.naturalWidth}x${f.naturalHeight}` };
    });
    const { m } = found;
    assert.equal(m.name, 'Huxlerama');
    assert.ok(m.short_name && m.short_name.length <= 12);
    assert.ok(m.description.length > 20 && found.description.length > 50);
    assert.match(m.start_url, /^\.\/?$/);
    assert.ok(['fullscreen', 'standalone'].includes(m.display));
    assert.match(m.theme_color, /^#[0-9a-f]{6}$/i);
    assert.equal(m.theme_color, found.theme);
    for (const i of found.icons) assert.equal(i.got, i.sizes, JSON.stringify(i));
    assert.ok(found.icons.some((i) => i.type === 'image/png' && parseInt(i.sizes, 10) >= 144),
      'an icon an install prompt takes');
    assert.equal(found.favicon, '32x32');
    assert.match(found.viewport, /width=device-width/);
    assert.equal(found.lang, 'en');
    assert.equal(found.title, 'Huxlerama');
  },

  // The site is kept in the browser: a second visit plays with the server gone, and a new build
  // replaces the kept one as a whole.
  async offline(browser) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hux-site-'));
    try {
      fs.cpSync(process.env.HUX_SITE, dir, { recursive: true });
      let server = await serve(dir);
      const ctx = await browser.newContext();
      const page = await ctx.newPage();
      const kept = () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const names = await caches.keys();
        const app = await (await caches.open(names[0])).match('app.js');
        return { names, app: app ? await app.text() : null };
      });
      await page.goto(server.url);
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      const first = await until(async () => { const k = await kept(); return k.app && k; },
        'the site kept');
      assert.equal(first.names.length, 1);

      // A new build: another app.js, another digest in the service worker.
      const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
      const version = sw.match(/const kVersion = '([0-9a-f]+)'/)[1];
      fs.appendFileSync(path.join(dir, 'app.js'), '\n// the next build\n');
      fs.writeFileSync(path.join(dir, 'sw.js'), sw.replace(version, '0123456789abcdef'));
      await page.reload();
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      // The new worker fetches the whole site before it replaces the old: on a busy machine
      // that took over thirty seconds. An install that falls through the browser tries again at
      // a later visit; the test asks again as such a visit would, every two seconds while no new
      // worker is on its way.
      let asked = Date.now();
      const second = await until(async () => {
        const k = await kept();
        if (k.names.length === 1 && k.names[0] === 'huxlerama-0123456789abcdef') return k;
        if (Date.now() - asked < 2000) return null;
        asked = Date.now();
        await page.evaluate(async () => {
          const r = await navigator.serviceWorker.getRegistration();
          if (r && !r.installing && !r.waiting) await r.update().catch(() => {});
        });
        return null;
      }, 'the new build kept instead of the old', 80000);
      assert.ok(second.app.endsWith('// the next build\n'));

      // No server any more: the page comes from what was kept, and plays.
      server.close();
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      const want = huxsimScreen('', 800);
      await until(async () => differing(await pixels(page), want) === 0, 'the title picture offline');
      assert.equal(await failure(page), null);
      server = null;
      await ctx.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },
};

// A stand-in for the Gamepad API: one standard pad whose buttons and axes the test sets.
async function stubGamepad(page) {
  await page.addInitScript(() => {
    const pad = {
      index: 0, id: 'Test pad', connected: true, mapping: 'standard', timestamp: 0,
      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
      axes: [0, 0, 0, 0],
    };
    window.huxPad = {
      button: (i, on) => { pad.buttons[i] = { pressed: on, touched: on, value: on ? 1 : 0 }; },
      axis: (i, v) => { pad.axes[i] = v; },
    };
    navigator.getGamepads = () => [pad, null, null, null];
  });
}

Object.assign(cases, {
  // Right held into a pause and let go in it: at the resume the hero stands, as on the desktop.
  async held_across_pause(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    await page.keyboard.down('ArrowRight');
    await sleep(300);
    await page.keyboard.press('Escape');
    assert.ok(await page.isVisible('#paused'));
    await page.keyboard.up('ArrowRight');
    await sleep(200);
    await page.keyboard.press('Escape');
    assert.ok(!(await page.isVisible('#paused')));
    const resumed = await state(page);
    await until(async () => (await state(page)).frames > resumed.frames + 20, 'play going on');
    const later = await state(page);
    assert.ok(later.hero.x <= resumed.hero.x + 10, `the hero walked on from ${resumed.hero.x} to ${later.hero.x}`);
    await sleep(300);
    assert.equal((await state(page)).hero.x, later.hero.x, 'the hero stands');
    assert.deepEqual(page.errors, []);
  },

  // The Keys panel binds Insert's bomb to z by the key pressed; the binding is kept across a
  // reload, and the reset brings the defaults back. A stored value that cannot be used gives
  // the default, with a line in the panel.
  async keys_panel(browser, site) {
    const ctx = await browser.newContext({ viewport: { width: 800, height: 700 } });
    const page = await ctx.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e));
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.keyboard.press('Shift');  // the page's
    await page.click('#keys summary');
    const insertKeys = page.locator('#bindings tr[data-action="insert"] .names');
    assert.equal(await insertKeys.innerText(), 'Insert');
    await page.click('#bindings tr[data-action="insert"] .change');
    assert.equal(await insertKeys.innerText(), 'press the key you want');
    await page.keyboard.press('z');
    assert.equal(await insertKeys.innerText(), 'z');
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('huxlerama.bindings'))),
      { keys: { insert: ['z'] }, gamepad: {} });

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    assert.equal((await state(page)).rooms[0].props[0].active, false);
    await page.keyboard.press('z');
    await until(async () => (await state(page)).rooms[0].props[0].active, 'the bomb thrown by z');

    await page.click('#keys summary');
    await page.click('#reset-keys');
    assert.equal(await insertKeys.innerText(), 'Insert');
    assert.equal(await page.evaluate(() => localStorage.getItem('huxlerama.bindings')), null);

    await page.evaluate(() => localStorage.setItem('huxlerama.bindings',
      '{"keys": {"insert": ["Nosuchkey"], "end": ["x"]}}'));
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.click('#keys summary');
    assert.equal(await insertKeys.innerText(), 'Nosuchkey');
    assert.equal(await page.locator('#bindings .problem').innerText(),
      'keys.insert: nothing is named "Nosuchkey"; the default is used');
    assert.equal(await page.locator('#bindings tr[data-action="end"] .names').innerText(), 'x');
    assert.deepEqual(page.errors, []);
  },

  // A pad alone: the D-pad and the stick walk, and at the question at the end Y says yes.
  async gamepad(browser, site) {
    const ctx = await browser.newContext({ viewport: { width: 800, height: 700 } });
    const page = await ctx.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e));
    await stubGamepad(page);
    await page.goto(site.url + '?hold');
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.evaluate(() => { window.huxPad.button(9, true); });  // Start: the page's
    await sleep(100);
    await page.evaluate(() => { window.huxPad.button(9, false); window.hux.setRandomDraws([0]); window.hux.start(); });
    for (let i = 0; i < 3; ++i) {
      await sleep(500);
      await page.evaluate(() => window.huxPad.button(9, true));
      await sleep(100);
      await page.evaluate(() => window.huxPad.button(9, false));
    }
    await until(async () => (await state(page)).frames > 0, 'room 1');
    const before = (await state(page)).hero.x;
    await page.evaluate(() => window.huxPad.button(15, true));
    await until(async () => (await state(page)).hero.x >= before + 20, 'walking right by the D-pad');
    await page.evaluate(() => window.huxPad.button(15, false));
    const stopped = (await state(page)).hero.x;
    await page.evaluate(() => window.huxPad.axis(0, -1));
    await until(async () => (await state(page)).hero.x <= stopped - 20, 'walking left by the stick');
    await page.evaluate(() => window.huxPad.axis(0, 0));
    assert.deepEqual(page.errors, []);
  },

  async gamepad_answers(browser, site) {
    const script = kIntro + taps(3100, 40, 13, 'right');
    const page = await (async () => {
      const ctx = await browser.newContext({ viewport: { width: 800, height: 700 } });
      const p = await ctx.newPage();
      p.errors = [];
      p.on('pageerror', (e) => p.errors.push(e));
      await stubGamepad(p);
      return p;
    })();
    await page.goto(site.url + '?hold');
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.keyboard.press('Shift');
    await page.evaluate((text) => {
      window.hux.setRandomDraws([0]);
      window.hux.script(text);
      window.hux.setSpeed(4);
      window.hux.start();
    }, script);
    const question = huxsimScreen(script, 20000, ['--random', '0']);
    await until(async () => differing(await pixels(page), question) === 0, 'the question', 30000);
    await page.evaluate(() => window.huxPad.button(3, true));  // Y
    await until(() => page.isVisible('#again'), 'the end of the program');
    const lines = (await page.locator('#text').innerText()).split('\n');
    assert.equal(lines[lines.length - 1], 'Thank You! It was Huxlerama!');
    assert.equal((await state(page)).exitCode, 0);
    assert.deepEqual(page.errors, []);
  },

  // A game played in the page, by keys at the player's own moments on the page's own clock, is
  // saved as huxlerama-YYYYMMDD-HHMMSS.demo, which huxsim plays to the very state and picture
  // the page stands at.
  async saved_demo(browser, site) {
    const ctx = await browser.newContext({ viewport: { width: 800, height: 700 }, acceptDownloads: true });
    const page = await ctx.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e));
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await intoRoom1(page);
    await page.keyboard.down('ArrowRight');
    await sleep(500);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.press('Insert');
    await sleep(200);
    await page.keyboard.press('End');
    await sleep(300);
    // The stop is set in the same turn of the page as the moment it is counted from.
    const at = await page.evaluate(() => {
      const t = window.hux.state().timeMs + 100;
      window.hux.script('', t);
      return t;
    });
    await until(async () => (await state(page)).timeMs === at, 'the stop');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-demo')]);
    assert.match(download.suggestedFilename(), /^huxlerama-\d{8}-\d{6}\.demo$/);
    const demo = fs.readFileSync(await download.path(), 'utf8');
    assert.match(demo, /^huxlerama-demo 1 1\.0\nclock \d\d:\d\d:\d\d\.\d\d\n/);
    assert.match(demo, / press insert\n/);
    const want = huxsim(demo, null);
    assert.deepEqual(await state(page), want.state);
    assert.equal(differing(await pixels(page), want.screen), 0);
    assert.deepEqual(page.errors, []);
  },
});

// The quick saves the page keeps in IndexedDB: how many, and the newest's version.
const keptStates = (page) => page.evaluate(() => new Promise((ok, fail) => {
  const r = indexedDB.open('huxlerama', 1);
  r.onsuccess = () => {
    if (!r.result.objectStoreNames.contains('states')) {
      ok([]);
      return;
    }
    const all = r.result.transaction('states').objectStore('states').getAll();
    all.onsuccess = () => { ok(all.result.map((s) => s.version)); r.result.close(); };
    all.onerror = () => fail(all.error);
  };
  r.onerror = () => fail(r.error);
}));
const noteShown = (page, line) =>
  until(async () => (await page.evaluate(() => window.hux.note())) === line, `the note "${line}"`);

Object.assign(cases, {
  // F5 saves where the hero stands (and does not reload the page), a walk on and F9 bring him
  // back, the state is there after a reload, the newest ten are kept, and one from another
  // version of the game is refused with the reason in the text panel.
  async quick_states(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => { window.hux.setRandomDraws([0]); window.notReloaded = true; });
    await intoRoom1(page);
    await page.keyboard.press('F9');
    await noteShown(page, 'Nothing to load');
    await page.keyboard.press('F5');
    await noteShown(page, 'Saved');
    const saved = await state(page);
    assert.equal(await page.evaluate(() => window.notReloaded), true, 'F5 is the game\'s');
    await page.keyboard.down('ArrowRight');
    await sleep(800);
    await page.keyboard.up('ArrowRight');
    await sleep(200);
    const walked = await state(page);
    assert.ok(walked.hero.x > saved.hero.x + 20, 'the hero walked on');
    await page.keyboard.press('F9');
    await noteShown(page, 'Loaded');
    await sleep(200);
    const loaded = await state(page);
    assert.deepEqual(loaded.hero, saved.hero);
    assert.equal(loaded.currentRoom, saved.currentRoom);
    // The game's recording ends where the state was loaded: it replays the walk, not the load.
    const recorded = await page.evaluate(() => Module.UTF8ToString(Module._hux_recording()));
    assert.deepEqual(huxsim(recorded, null, ['--random', '0']).state.hero, walked.hero);
    // Play goes on from the state: the hero walks again.
    await page.keyboard.down('ArrowRight');
    await sleep(800);
    await page.keyboard.up('ArrowRight');
    assert.ok((await state(page)).hero.x > saved.hero.x + 20, 'the hero walks on after a load');

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    await page.keyboard.press('F9');
    await noteShown(page, 'Loaded');
    await sleep(200);
    assert.deepEqual((await state(page)).hero, saved.hero, 'the state survived the reload');

    for (let i = 0; i < 11; ++i) {
      await page.keyboard.press('F5');
      await noteShown(page, 'Saved');
      await page.evaluate(() => { document.getElementById('note').hidden = true; });
    }
    const versions = await keptStates(page);
    assert.equal(versions.length, 10, 'the newest ten kept');

    await page.evaluate(() => window.huxStates.save({ version: '0.9', digest: '0', state: new Uint8Array(8) }));
    await page.keyboard.press('F9');
    await noteShown(page, 'Not loaded: see the text below');
    assert.match(await page.locator('#text').innerText(), /newest state .*was saved by version 0\.9/);
    assert.deepEqual(page.errors, []);
  },

  // Backspace held walks the hero back the way he came, one frame after another, and play goes
  // on from where it is let go.
  async rewind(browser, site) {
    const page = await open(browser, site);
    await page.evaluate(() => window.hux.setRandomDraws([0]));
    await intoRoom1(page);
    const start = (await state(page)).hero.x;
    await page.keyboard.down('ArrowRight');
    await sleep(1000);
    await page.keyboard.up('ArrowRight');
    await sleep(200);
    const walked = (await state(page)).hero.x;
    assert.ok(walked > start + 30, `the hero walked from ${start} to ${walked}`);
    await page.keyboard.down('Backspace');
    const seen = [];
    for (let i = 0; i < 10; ++i) {
      await sleep(100);
      seen.push((await state(page)).hero.x);
    }
    await page.keyboard.up('Backspace');
    assert.ok(seen.every((x, i) => i === 0 || x <= seen[i - 1]), `backwards: ${seen}`);
    assert.ok(seen.at(-1) < walked - 10 && seen.at(-1) >= start, `rewound to ${seen.at(-1)}`);
    const letGo = await state(page);
    await until(async () => (await state(page)).frames > letGo.frames + 10, 'play going on');
    await page.keyboard.down('ArrowRight');
    await sleep(800);
    await page.keyboard.up('ArrowRight');
    assert.ok((await state(page)).hero.x > letGo.hero.x + 20, 'the hero walks on after a rewind');
    assert.deepEqual(page.errors, []);
  },

  // While a demo plays, quick save, load and rewind are off, each said once, and the demo ends
  // as huxsim ends it.
  async states_off_in_demo(browser, site) {
    const page = await open(browser, site, { query: 'hold' });
    await page.keyboard.press('Shift');  // the page's: it starts the sound
    assert.equal(await page.evaluate((d) => window.hux.demo(d), kDemo), 0, 'the demo reads');
    await page.evaluate(() => { window.hux.setSpeed(2); window.hux.start(); });
    await until(async () => ((await state(page)) || {}).frames > 0, 'room 1');
    await page.keyboard.press('F5');
    await noteShown(page, 'No saving or loading while a demo plays');
    await page.keyboard.press('F9');
    await page.keyboard.down('Backspace');
    await noteShown(page, 'No rewind while a demo plays');
    await page.keyboard.up('Backspace');
    await page.evaluate(() => window.hux.setSpeed(4));
    await until(async () => (await state(page)).exitCode !== null, 'the end of the demo', 30000);
    assert.deepEqual(await state(page), huxsim(kDemo, null).state);
    assert.deepEqual(await keptStates(page), []);
    assert.deepEqual(page.errors, []);
  },
});
