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

  // --- Keys: by their position (KeyboardEvent.code), the browser's own repeats marked so the
  // emulated keyboard drops them and makes its own. Keys the page takes (pause, full screen)
  // never reach the program.
  const keys = [];
  const held = new Set();
  let started = false;
  let paused = false;
  let hold = params.has('hold');
  let again = false;
  // Keys whose browser default (scrolling, focus moves, find-as-you-type) must not happen while
  // playing.
  const kept = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space', 'End', 'Home',
    'Insert', 'PageUp', 'PageDown', 'Tab', 'Backspace', 'Slash', 'Quote', 'Enter']);

  function queue(code, down, repeat) {
    if (paused) return;
    if (down) {
      held.add(code);
    } else {
      if (!held.has(code)) return;
      held.delete(code);
    }
    keys.push({ code, down, repeat, at: performance.now() });
  }

  function releaseAll() {
    for (const code of [...held]) {
      held.delete(code);
      keys.push({ code, down: false, repeat: false, at: performance.now() });
    }
  }

  function setPaused(on) {
    if (paused === on) return;
    if (on) releaseAll();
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
    if (start()) return;
    if (e.code === 'Enter' && e.altKey) {
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.code === 'Pause' || (e.code === 'Escape' && !document.fullscreenElement)) {
      if (!e.repeat) setPaused(!paused);
      return;
    }
    queue(e.code, true, e.repeat);
  });
  addEventListener('keyup', (e) => {
    if (kept.has(e.code)) e.preventDefault();
    queue(e.code, false, false);
  });
  addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) setPaused(true);
  });
  screen.addEventListener('pointerdown', (e) => {
    if (start()) return;
    if (paused) setPaused(false);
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
        if (paused) setPaused(false);
        b.classList.add('down');
        queue(code, true, false);
      };
      const up = (e) => {
        e.preventDefault();
        b.classList.remove('down');
        queue(code, false, false);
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
    releaseAll();
    $('ended').hidden = false;
    $('again').focus();
  }

  window.Module = {
    arguments: params.getAll('hide').flatMap((name) => ['--hide', name]),
    print: (s) => console.log(s),
    printErr: (s) => console.error(s),
    onRuntimeInitialized: () => { document.body.dataset.ready = '1'; },
    huxPage: {
      takeKey: () => keys.shift(),
      paused: () => paused,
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
