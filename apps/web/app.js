// The page's half of the game's host (platform/web/web_host.cpp is the other): the canvas, the
// keys, the speaker in WebAudio, the text panel, pause and full screen, the on-screen buttons.
// The program calls in through Module.huxPage; tests call window.hux.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const picture = $('picture');
  const screen = $('screen');
  const text = $('text');

  // --- The picture: 320 x 200 colours drawn by the program, enlarged by whole multiples without
  // smoothing onto the visible canvas, which the browser then brings smoothly to its size on the
  // page: sharp pixels at any size, each 1.2 times as tall as wide (4:3).
  const source = document.createElement('canvas');
  source.width = 320;
  source.height = 200;
  const sourceCtx = source.getContext('2d');
  const image = sourceCtx.createImageData(320, 200);
  const pictureCtx = picture.getContext('2d', { alpha: false });
  let drawPending = false;
  let firstPictureAt = null;

  function fit() {
    const bar = $('bar').offsetHeight + $('text').offsetHeight + ($('touch').hidden ? 0 : $('touch').offsetHeight);
    const full = document.fullscreenElement === screen;
    const roomW = full ? innerWidth : document.documentElement.clientWidth;
    const roomH = full ? innerHeight : Math.max(120, innerHeight - bar - 8);
    let w = Math.min(roomW, roomH * 4 / 3);
    let h = w * 3 / 4;
    w = Math.floor(w);
    h = Math.floor(h);
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    // In full screen the browser stretches the element to the whole screen; the picture keeps
    // its own 4:3 size in the middle of it.
    picture.style.width = w + 'px';
    picture.style.height = h + 'px';
    const dpr = window.devicePixelRatio || 1;
    const bw = 320 * Math.max(1, Math.ceil(w * dpr / 320));
    const bh = 200 * Math.max(1, Math.ceil(h * dpr / 200));
    if (picture.width !== bw || picture.height !== bh) {
      picture.width = bw;
      picture.height = bh;
      draw();
    }
  }

  let drawMs = 0;
  function draw() {
    const t = performance.now();
    drawPending = false;
    pictureCtx.imageSmoothingEnabled = false;
    pictureCtx.drawImage(source, 0, 0, picture.width, picture.height);
    drawMs += performance.now() - t;
  }

  function present(rgba, x, y, w, h) {
    image.data.set(rgba);
    sourceCtx.putImageData(image, 0, 0, x, y, w, h);
    if (firstPictureAt === null) {
      firstPictureAt = performance.now();
      draw();
    } else if (!drawPending) {
      drawPending = true;
      requestAnimationFrame(draw);
    }
  }

  function videoMode(mode) {
    sourceCtx.fillStyle = '#000';
    sourceCtx.fillRect(0, 0, 320, 200);
    draw();
  }

  // --- Text lines, as the terminal shows them on the desktop.
  function textLine(line, error) {
    const div = document.createElement('div');
    div.textContent = line;
    if (error) div.className = 'error';
    text.appendChild(div);
    (error ? console.error : console.log)(line);
  }

  // --- The speaker: one square wave whose frequency and gate change at the emulated moments,
  // placed on the audio clock by a fixed offset from performance.now(), so a tone lasts as long
  // in sound as it did on the emulated clock.
  const audio = { ctx: null, osc: null, gain: null, frequency: null, offset: 0 };
  const kLead = 0.04;  // seconds: time for the audio thread to take a change before it is due
  const kVolume = 0.12;

  function startAudio() {
    if (audio.ctx) {
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      return;
    }
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    const ctx = new AC();
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = 'square';
    gain.gain.value = 0;
    osc.connect(gain).connect(ctx.destination);
    osc.start();
    audio.ctx = ctx;
    audio.osc = osc;
    audio.gain = gain.gain;
    audio.frequency = osc.frequency;
    audio.offset = null;
    ctx.resume();
  }

  function speaker(atMs, hz) {
    const ctx = audio.ctx;
    if (!ctx || ctx.state !== 'running') return;
    const now = performance.now();
    // Tied once; tied anew when the two clocks have drifted apart or the context stood still.
    const offset = ctx.currentTime + kLead - now / 1000;
    if (audio.offset === null || Math.abs(offset - audio.offset) > 0.05) audio.offset = offset;
    const t = Math.max(ctx.currentTime, atMs / 1000 + audio.offset);
    if (hz > 0) {
      audio.frequency.setValueAtTime(hz, t);
      audio.gain.setValueAtTime(kVolume, t);
    } else {
      audio.gain.setValueAtTime(0, t);
    }
  }

  // --- Keys, by their position (KeyboardEvent.code) and what they type, and the window's focus
  // and the tab go to the player's side in the program as they happen: it says what each key
  // stands for, holds the keys across a pause and decides the pause, as on the desktop. The page
  // carries out the actions it hands back (full screen) and shows the pause it is told of. The
  // browser's own repeats are not sent: the emulated keyboard makes its own.
  let started = false;
  let paused = false;
  let hold = params.has('hold');
  let again = false;
  // Keys whose browser default (scrolling, focus moves, find-as-you-type) must not happen while
  // playing.
  const kept = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'End', 'Home',
    'Insert', 'PageUp', 'PageDown', 'Tab', 'Backspace', 'Slash', 'Quote', 'Enter']);

  // HostAction's values.
  const kAction = { none: 0, pause: 1, screenshot: 2, fullscreen: 3 };

  // The key at `code`, typing `key` (KeyboardEvent.key), went down or up; `taken`: the page took
  // it for full screen.
  function queue(code, down, key = '', taken = false) {
    if (!Module._hux_key) return;
    const typed = /^[a-z0-9]$/i.test(key) ? key.toLowerCase().charCodeAt(0) : 0;
    act(withString(code, (p) => Module._hux_key(p, typed, down ? 1 : 0, taken ? 1 : 0,
      performance.now())));
  }

  function act(action) {
    if (action === kAction.fullscreen) toggleFullscreen();
    if (action === kAction.screenshot) saveScreenshot();
  }

  function resume() {
    if (Module._hux_resume) Module._hux_resume(performance.now());
  }

  // The picture as the program drew it, 320 x 200, saved as huxlerama-YYYYMMDD-HHMMSS.png.
  function saveScreenshot() {
    source.toBlob((blob) => {
      if (blob) download(blob, 'huxlerama-' + stampOf(new Date()) + '.png');
    }, 'image/png');
  }

  // YYYYMMDD-HHMMSS of the player's own clock.
  function stampOf(d) {
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }

  // The program's pause began or ended.
  function setPaused(on) {
    if (paused === on) return;
    paused = on;
    $('paused').hidden = !on;
    if (audio.ctx) {
      if (on) {
        audio.gain.cancelScheduledValues(0);
        audio.gain.setValueAtTime(0, audio.ctx.currentTime);
        audio.ctx.suspend();
      } else {
        audio.ctx.resume();
        audio.offset = null;
      }
    }
  }

  // The first key or tap is the page's: browsers start sound only after a gesture.
  function start() {
    if (started) return false;
    started = true;
    $('start').hidden = true;
    startAudio();
    return true;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => {});
    }
  }

  addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLButtonElement && (e.code === 'Enter' || e.code === 'Space') &&
        e.target.id !== '') {
      return;  // the page's own buttons
    }
    if (kept.has(e.code) || e.code === 'Escape' || e.code === 'Pause') e.preventDefault();
    if (start() || e.repeat) return;
    // Escape in full screen is the browser's, which leaves it.
    if (e.code === 'Escape' && document.fullscreenElement) return;
    queue(e.code, true, e.key, e.code.endsWith('Enter') && e.altKey);
  });
  addEventListener('keyup', (e) => {
    if (kept.has(e.code)) e.preventDefault();
    queue(e.code, false, e.key);
  });
  addEventListener('blur', () => Module._hux_focus && Module._hux_focus(0, performance.now()));
  addEventListener('focus', () => Module._hux_focus && Module._hux_focus(1, performance.now()));
  document.addEventListener('visibilitychange', () => {
    if (Module._hux_hidden) Module._hux_hidden(document.hidden ? 1 : 0, performance.now());
  });
  screen.addEventListener('pointerdown', (e) => {
    if (start()) return;
    if (paused) resume();
  });

  // --- On-screen buttons for touch screens: a finger on a button is that key held.
  const touchy = ('ontouchstart' in window) || navigator.maxTouchPoints > 0;
  if (touchy) {
    $('touch').hidden = false;
    for (const b of $('touch').querySelectorAll('button[data-code]')) {
      const code = b.dataset.code;
      const down = (e) => {
        e.preventDefault();
        if (start()) return;
        if (paused) resume();
        b.classList.add('down');
        queue(code, true);
      };
      const up = (e) => {
        e.preventDefault();
        b.classList.remove('down');
        queue(code, false);
      };
      b.addEventListener('touchstart', down, { passive: false });
      b.addEventListener('touchend', up, { passive: false });
      b.addEventListener('touchcancel', up, { passive: false });
    }
  }

  $('fullscreen').addEventListener('click', (e) => {
    start();
    toggleFullscreen();
    e.currentTarget.blur();
  });
  $('again').addEventListener('click', () => {
    $('ended').hidden = true;
    text.textContent = '';
    again = true;
  });
  addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  function ended(code) {
    $('ended').hidden = false;
    $('again').focus();
  }

  window.Module = {
    arguments: params.getAll('hide').flatMap((name) => ['--hide', name]),
    print: (s) => console.log(s),
    printErr: (s) => console.error(s),
    onRuntimeInitialized: () => { document.body.dataset.ready = '1'; },
    huxPage: {
      setPaused,
      held: () => hold,
      takeAgain: () => { const a = again; again = false; return a; },
      ended,
      present,
      videoMode,
      speaker,
      textLine,
    },
  };

  // --- For tests and measurements.
  // Calls `f` with `s` in the program's memory. The heap, not the stack: the program's stack is
  // its own while it sleeps.
  function withString(s, f) {
    const n = Module.lengthBytesUTF8(s) + 1;
    const p = Module._malloc(n);
    try {
      Module.stringToUTF8(s, p, n);
      return f(p);
    } finally {
      Module._free(p);
    }
  }

  // What player.js (the Keys panel, the pads, the demo saved) takes from here.
  window.huxPlayer = { withString, start, resume, act, download, stampOf, paused: () => paused };

  window.hux = {
    state: () => JSON.parse(Module.UTF8ToString(Module._hux_state())),
    setRandomDraws: (draws) => withString(draws.map((d) => Math.trunc(d)).join(','),
      (p) => Module._hux_set_random_draws(p)),
    script: (textOfScript, stopAtMs = -1) =>
      withString(textOfScript, (p) => Module._hux_script(p, stopAtMs)),
    // A recorded demo for the game about to start (the page held back by ?hold).
    demo: (textOfDemo) => withString(textOfDemo, (p) => Module._hux_demo(p)),
    setSpeed: (factor) => Module._hux_set_speed(factor),
    start: () => { hold = false; },
    firstPictureAt: () => firstPictureAt,
    // Real milliseconds of the main thread: the program's running, and the page's enlarging.
    busyMs: () => Module._hux_busy_ms() + drawMs,
    // The picture as the program drew it, 320 x 200 RGBA.
    pixels: () => Array.from(sourceCtx.getImageData(0, 0, 320, 200).data),
    audio,
  };

  fit();
})();
