// The page's half of the game's host (platform/web/web_host.cpp is the other): the canvas, the
// keys, the speaker in WebAudio, the text panel, pause and full screen, the on-screen buttons,
// sound settings and demos. The program calls in through Module.huxPage; tests call window.hux.
// load.js fetches the program and says what went wrong when it cannot run.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const picture = $('picture');
  const stage = $('stage');
  const room = $('room');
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

  // The picture as large as the room the rest of the player's area leaves it, at 4:3, at the
  // top of that room and in the middle of its width; fitted again whenever that room changes (the window, full screen, the text panel
  // filling, a panel opening).
  function fit() {
    const w = Math.floor(Math.min(room.clientWidth, room.clientHeight * 4 / 3));
    const h = Math.floor(w * 3 / 4);
    screen.style.width = w + 'px';
    screen.style.height = h + 'px';
    screen.style.left = Math.floor((room.clientWidth - w) / 2) + 'px';
    screen.style.top = '0px';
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
    text.scrollTop = text.scrollHeight;
    (error ? console.error : console.log)(line);
  }

  // A line of the page's own (not the program's) in the text panel.
  function notice(line) {
    const div = document.createElement('div');
    div.textContent = line;
    div.className = 'notice';
    text.appendChild(div);
    text.scrollTop = text.scrollHeight;
    console.warn(line);
  }

  // --- Settings the page keeps in the browser's storage, which may be missing or refused.
  const kStore = { muted: 'huxlerama.muted', volume: 'huxlerama.volume' };
  function stored(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }
  function store(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) {
      // Private windows may refuse; the setting then lasts as long as the page.
    }
  }

  // --- The speaker: one square wave whose frequency and gate change at the emulated moments,
  // placed on the audio clock by a fixed offset from performance.now(), so a tone lasts as long
  // in sound as it did on the emulated clock.
  // The speaker's gate (`gain`) opens and closes with the tones; the player's volume and mute
  // act on a second gain after it (`level`), so they never change when or how long a tone sounds.
  const audio = { ctx: null, osc: null, gain: null, level: null, frequency: null, offset: 0 };
  const kLead = 0.04;  // seconds: time for the audio thread to take a change before it is due
  const kVolume = 0.12;
  const sound = { muted: stored(kStore.muted) === '1', volume: 100 };
  {
    const v = Number.parseInt(stored(kStore.volume), 10);
    if (v >= 0 && v <= 100) sound.volume = v;
  }
  const hasAudio = !!(window.AudioContext || window.webkitAudioContext);

  function applySound() {
    $('mute').setAttribute('aria-pressed', sound.muted ? 'true' : 'false');
    $('mute').textContent = sound.muted ? 'Sound off' : 'Mute';
    $('volume').value = String(sound.volume);
    if (audio.level) audio.level.value = sound.muted ? 0 : sound.volume / 100;
  }

  function startAudio() {
    if (audio.ctx) {
      if (audio.ctx.state === 'suspended') audio.ctx.resume();
      return;
    }
    if (!hasAudio) return;
    const AC = window.AudioContext || window.webkitAudioContext;
    let ctx;
    try {
      ctx = new AC();
    } catch (e) {
      notice('No sound: this browser could not open its sound output (' + e.message + ').');
      return;
    }
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    const level = ctx.createGain();
    osc.type = 'square';
    gain.gain.value = 0;
    osc.connect(gain).connect(level).connect(ctx.destination);
    osc.start();
    audio.ctx = ctx;
    audio.osc = osc;
    audio.gain = gain.gain;
    audio.level = level.gain;
    applySound();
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
    'Insert', 'PageUp', 'PageDown', 'Backspace', 'Slash', 'Quote', 'Enter']);

  // HostAction's values.
  const kAction = { none: 0, pause: 1, screenshot: 2, fullscreen: 3, quickSave: 4, quickLoad: 5,
    rewind: 6 };
  // Keys the program took for its own actions (quick save and load, rewind), whatever they are
  // bound to, while they are held: the browser's meaning (F5 reloads) must not happen, not even
  // for their repeats.
  const ownKeys = new Set();
  const isOwn = (action) => action === kAction.quickSave || action === kAction.quickLoad ||
    action === kAction.rewind;

  // The key at `code`, typing `key` (KeyboardEvent.key), went down or up; `taken`: the page took
  // it for full screen.
  function queue(code, down, key = '', taken = false) {
    if (!Module._hux_key) return;
    // Letters and digits by what they type; the keypad's digits are keys of their own.
    const typed = !code.startsWith('Numpad') && /^[a-z0-9]$/i.test(key) ?
      key.toLowerCase().charCodeAt(0) : 0;
    return act(withString(code, (p) => Module._hux_key(p, typed, down ? 1 : 0, taken ? 1 : 0,
      performance.now())));
  }

  function act(action) {
    if (action === kAction.fullscreen) toggleFullscreen();
    if (action === kAction.screenshot) saveScreenshot();
    return action;
  }

  // The program's note over the picture, for `ms`.
  let noteTimer = null;
  function note(line, ms) {
    const n = $('note');
    n.textContent = line;
    n.hidden = false;
    clearTimeout(noteTimer);
    noteTimer = setTimeout(() => { n.hidden = true; }, ms);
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
    if (demo.waiting) {
      demo.waiting = false;
      hold = params.has('hold');
    }
    return true;
  }

  // The whole player's area goes full screen, so that the touch buttons stay with the picture.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // Tab moves the focus through the page's controls and is never a key of the game; Enter and
  // Space on one of them are that control's, and so are the arrows on the volume.
  const pageKey = (e) => e.code === 'Tab' || (e.target instanceof Element && (
    ((e.code === 'Enter' || e.code === 'Space') && !!e.target.closest('#bar, #ended')) ||
    (e.target.id === 'volume' && e.code.startsWith('Arrow'))));

  addEventListener('keydown', (e) => {
    if (pageKey(e)) return;
    if (kept.has(e.code) || e.code === 'Escape' || e.code === 'Pause' || ownKeys.has(e.code)) {
      e.preventDefault();
    }
    if (start() || e.repeat) return;
    // Escape in full screen is the browser's, which leaves it.
    if (e.code === 'Escape' && document.fullscreenElement) return;
    if (isOwn(queue(e.code, true, e.key, e.code.endsWith('Enter') && e.altKey))) {
      e.preventDefault();
      ownKeys.add(e.code);
    }
  });
  addEventListener('keyup', (e) => {
    if (pageKey(e)) return;
    if (kept.has(e.code) || ownKeys.delete(e.code)) e.preventDefault();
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
    stage.classList.add('touch');
    for (const b of $('touch').querySelectorAll('button[data-code]')) {
      const code = b.dataset.code;
      const down = (e) => {
        e.preventDefault();
        if (start()) return;
        if (paused) resume();
        b.classList.add('pressed');
        queue(code, true);
      };
      const up = (e) => {
        e.preventDefault();
        b.classList.remove('pressed');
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
  // A control used by the mouse or a finger gives the focus back, so that the next Space is the
  // game's again; one reached by Tab keeps it.
  $('bar').addEventListener('click', (e) => {
    const control = e.target instanceof Element && e.target.closest('button, summary');
    if (control && e.detail > 0) control.blur();
  });
  $('volume').addEventListener('pointerup', (e) => e.currentTarget.blur());
  $('again').addEventListener('click', () => {
    // The end of a demo whose clock stands still: the next game is a fresh page without it.
    if (demo.over) {
      location.replace(withoutDemo());
      return;
    }
    $('ended').hidden = true;
    stage.classList.remove('over');
    text.textContent = '';
    again = true;
  });
  if (window.ResizeObserver) {
    new ResizeObserver(fit).observe(room);
  } else {
    addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
  }
  document.addEventListener('fullscreenchange', () => {
    $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  $('mute').addEventListener('click', () => {
    sound.muted = !sound.muted;
    store(kStore.muted, sound.muted ? '1' : '0');
    applySound();
  });
  $('volume').addEventListener('input', (e) => {
    sound.volume = Number(e.target.value);
    if (sound.muted && sound.volume > 0) sound.muted = false;
    store(kStore.volume, String(sound.volume));
    store(kStore.muted, sound.muted ? '1' : '0');
    applySound();
  });
  applySound();

  function ended(code) {
    demo.playing = false;
    stage.classList.add('over');
    $('ended').hidden = false;
    $('again').focus();
  }

  // --- Demos: one from ?demo=URL, or from a file picked or dropped on the page. A demo starts
  // on a fresh machine at power-on, so one chosen while a game runs is played by the page opened
  // anew (the text is handed over in the tab's session storage). Its game starts with the
  // player's first key or tap, as the sound does; the player's keys do not reach it.
  const kDemoStore = 'huxlerama.demo';
  const kDemoMaxBytes = 4 << 20;
  const demo = { text: null, name: '', waiting: false, playing: false, over: false };

  function withoutDemo() {
    const u = new URL(location.href);
    u.searchParams.delete('demo');
    return u.href;
  }

  function playDemoFile(file) {
    if (!file) return;
    if (file.size > kDemoMaxBytes) {
      notice(`${file.name} is not a demo: it is over ${kDemoMaxBytes >> 20} MB.`);
      return;
    }
    file.text().then((t) => {
      try {
        sessionStorage.setItem(kDemoStore, JSON.stringify({ name: file.name, text: t }));
      } catch (e) {
        notice(`The demo ${file.name} cannot be handed to a fresh page: ${e.message}`);
        return;
      }
      location.replace(withoutDemo());
    }, (e) => notice(`The demo ${file.name} cannot be read: ${e.message}`));
  }

  $('open-demo').addEventListener('click', () => $('demo-file').click());
  $('demo-file').addEventListener('change', (e) => playDemoFile(e.target.files[0]));
  addEventListener('dragover', (e) => {
    if (e.dataTransfer && [...e.dataTransfer.types].includes('Files')) e.preventDefault();
  });
  addEventListener('drop', (e) => {
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    playDemoFile(e.dataTransfer.files[0]);
  });

  // Where this page's demo comes from: the session (a file chosen on the page before), or the
  // address. Only http(s) addresses are fetched, and no more than kDemoMaxBytes of them.
  async function fetchDemo() {
    let handed = null;
    try {
      handed = sessionStorage.getItem(kDemoStore);
      sessionStorage.removeItem(kDemoStore);
    } catch (e) {
      // No session storage: no demo handed over.
    }
    if (handed) {
      try {
        const h = JSON.parse(handed);
        if (typeof h.text === 'string') return { name: String(h.name), text: h.text };
      } catch (e) {
        // A damaged hand-over is no demo.
      }
    }
    const from = params.get('demo');
    if (from === null) return null;
    let url;
    try {
      url = new URL(from, location.href);
    } catch (e) {
      throw new Error(`the address "${from}" cannot be read`);
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') {
      throw new Error(`only http and https addresses are fetched, not "${url.protocol}"`);
    }
    const r = await fetch(url.href);
    if (!r.ok) throw new Error(`${url.href} answered ${r.status} ${r.statusText}`.trim());
    const body = await r.arrayBuffer();
    if (body.byteLength > kDemoMaxBytes) throw new Error(`${url.href} is over ${kDemoMaxBytes >> 20} MB`);
    return { name: url.pathname.split('/').pop() || url.href, text: new TextDecoder().decode(body) };
  }

  const demoFetched = (params.has('demo') || (() => {
    try { return sessionStorage.getItem(kDemoStore) !== null; } catch (e) { return false; }
  })()) ? fetchDemo().then((d) => d, (e) => ({ error: e.message })) : null;
  if (demoFetched) hold = true;

  // The program is ready and waits for the page: a demo is given to it now, or the game goes on
  // (unless a test holds it back with ?hold).
  async function ready() {
    $('loading').hidden = true;
    $('start').hidden = started;
    document.body.dataset.ready = '1';
    if (!hasAudio) notice('No sound: this browser has no WebAudio. The game plays on in silence.');
    if (!demoFetched) return;
    const d = await demoFetched;
    if (d && d.error) {
      notice(`No demo: ${d.error}. A game starts instead.`);
    } else if (d) {
      const line = window.hux.demo(d.text);
      if (line === 0) {
        demo.name = d.name;
        demo.playing = true;
        $('start').querySelector('p').textContent = `Press a key or tap to watch the demo ${d.name}`;
        watchDemo();
        if (!started) {
          demo.waiting = true;
          return;
        }
      } else {
        notice(`No demo: ${d.name} cannot be read at its line ${line}. A game starts instead.`);
      }
    }
    hold = params.has('hold');
  }

  // A demo that ends without the program's end leaves the clock standing at its last moment.
  function watchDemo() {
    const t = setInterval(() => {
      if (!demo.playing) {
        clearInterval(t);
      } else if (Module._hux_stopped()) {
        clearInterval(t);
        demo.playing = false;
        demo.over = true;
        notice(`The demo ${demo.name} is over.`);
        stage.classList.add('over');
        $('ended').hidden = false;
      }
    }, 250);
  }

  window.Module = {
    arguments: params.getAll('hide').flatMap((name) => ['--hide', name]),
    print: (s) => console.log(s),
    printErr: (s) => console.error(s),
    onRuntimeInitialized: () => { ready(); },
    onAbort: (what) => window.huxFailed && window.huxFailed('abort', String(what)),
    huxPage: {
      setPaused,
      held: () => hold,
      takeAgain: () => { const a = again; again = false; return a; },
      ended,
      present,
      videoMode,
      speaker,
      textLine,
      notice,
      note,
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
    // The note over the picture, or null when none is shown.
    note: () => ($('note').hidden ? null : $('note').textContent),
    // Real milliseconds of the main thread: the program's running, and the page's enlarging.
    busyMs: () => Module._hux_busy_ms() + drawMs,
    // The picture as the program drew it, 320 x 200 RGBA.
    pixels: () => Array.from(sourceCtx.getImageData(0, 0, 320, 200).data),
    audio,
  };

  fit();
})();
