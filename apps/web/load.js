// Brings the program into the page (app.js has set up Module): huxlerama.wasm fetched with a
// progress bar, then huxlerama.js, which runs it. Whatever keeps the game from running is said
// in the page, with what to do about it, instead of a black page. Once the game runs, the
// service worker keeps the site for the next visit, also offline.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);

  // What the player is told, by what went wrong. `detail` is the browser's own word, if any.
  const kFailures = {
    file: ['The game cannot run from a file opened in the browser',
      'Browsers load WebAssembly only over http(s). Serve this folder: ./play --web in the ' +
      'source folder, or any static web server (for example python3 -m http.server), and open ' +
      'the address it prints.'],
    wasm: ['This browser cannot run WebAssembly',
      'Open the page in a current Firefox, Chrome, Edge or Safari, and check that WebAssembly ' +
      'is not turned off in its settings.'],
    fetch: ['The game\'s program could not be loaded',
      'Check the connection and reload the page. If it says the file is missing, the site is ' +
      'incomplete: copy the whole site folder again.'],
    script: ['The game\'s script huxlerama.js could not be loaded',
      'Check the connection and reload the page. If this goes on, the site is incomplete: copy ' +
      'the whole site folder again.'],
    abort: ['The game stopped with an error',
      'Reload the page. If this goes on, the site may be damaged: copy the whole site folder ' +
      'again.'],
  };

  // Shows why the game cannot run; the first failure is the one the player is told.
  function failed(kind, detail) {
    if (document.body.dataset.failed) return;
    document.body.dataset.failed = kind;
    const [what, todo] = kFailures[kind];
    $('failed-what').textContent = what + (detail ? ` (${detail}).` : '.');
    $('failed-todo').textContent = todo;
    $('loading').hidden = true;
    $('start').hidden = true;
    $('failed').hidden = false;
    console.error(what, detail || '');
  }
  window.huxFailed = failed;

  const progress = $('progress');
  const kWasmBytes = Number(document.querySelector('meta[name="huxlerama-wasm-bytes"]').content);
  if (kWasmBytes > 0) progress.max = kWasmBytes;
  progress.value = 0;

  // The program's bytes, counted as they come. The whole is the size the build wrote into the
  // page; a server that sends the file compressed gives its compressed length only.
  async function fetchProgram() {
    const r = await fetch('huxlerama.wasm');
    if (!r.ok) {
      throw new Error(`huxlerama.wasm: ${r.status === 404 ? 'not found' : 'answered ' + r.status}`);
    }
    let total = kWasmBytes > 0 ? kWasmBytes : 0;
    if (!total && !r.headers.get('Content-Encoding')) {
      total = Number(r.headers.get('Content-Length')) || 0;
    }
    if (total) progress.max = total;
    if (!r.body || !r.body.getReader) return r.arrayBuffer();
    const reader = r.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      if (total) progress.value = Math.min(received, total);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes.buffer;
  }

  function runProgram(wasm) {
    Module.wasmBinary = wasm;
    const script = document.createElement('script');
    script.src = 'huxlerama.js';
    script.onerror = () => failed('script', 'huxlerama.js: not loaded');
    document.body.appendChild(script);
  }

  function keepSite() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((e) => {
      console.warn('The site is not kept for offline play:', e.message);
    });
  }

  if (location.protocol === 'file:') {
    failed('file');
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    failed('wasm');
  } else {
    fetchProgram().then(runProgram, (e) => failed('fetch', e.message));
    addEventListener('load', keepSite);
  }
})();
