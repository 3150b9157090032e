// The page's share of the player's side (the program's is platform/player): the Keys panel that
// binds the keys anew, kept in the browser's storage under the settings file's names; the
// gamepads read through the Gamepad API; the game being played saved as a demo; and the quick
// saves kept in IndexedDB. What keys
// and controls stand for is the program's to say, with the desktop's defaults.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const P = () => window.huxPlayer;
  const kStoreBindings = 'huxlerama.bindings';

  const text = (ptr) => Module.UTF8ToString(ptr);
  const call = (s, f) => P().withString(s, f);

  // --- The bindings: the settings file's tables as JSON, holding what the player changed.
  function readStore() {
    try {
      return localStorage.getItem(kStoreBindings);
    } catch (e) {
      return null;
    }
  }
  function writeStore(value) {
    try {
      if (value === null) localStorage.removeItem(kStoreBindings);
      else localStorage.setItem(kStoreBindings, value);
    } catch (e) {
      // Storage refused (a private window): the keys hold as long as the page.
    }
  }

  let actions = [];  // [{name, keys, gamepad}] with the defaults
  let changed = { keys: {}, gamepad: {} };  // what the player changed, by action
  let problems = [];

  // Hands the bindings to the program; what it could not use is shown in the panel.
  function apply(json) {
    problems = text(call(json, (p) => Module._hux_bindings(p))).split('\n').filter((l) => l);
    render();
  }

  function load() {
    actions = JSON.parse(text(Module._hux_actions()));
    const stored = readStore();
    if (stored !== null) {
      try {
        const v = JSON.parse(stored);
        if (v && typeof v === 'object') {
          changed = {
            keys: v.keys && typeof v.keys === 'object' ? v.keys : {},
            gamepad: v.gamepad && typeof v.gamepad === 'object' ? v.gamepad : {},
          };
        }
      } catch (e) {
        // The program reads it again and says what is wrong with it.
      }
    }
    apply(stored === null ? '{}' : stored);
  }

  function save() {
    const json = JSON.stringify(changed);
    writeStore(json);
    apply(json);
  }

  const namesOf = (a) => Array.isArray(changed.keys[a.name]) ? changed.keys[a.name] : a.keys;

  // --- The panel: each action with its keys; "Change" waits for the key wanted, which then is
  // that action's alone.
  let panel = null;
  let waiting = null;  // the action whose key is awaited

  function build() {
    const keys = $('keys');
    if (!keys) return;
    panel = document.createElement('div');
    panel.id = 'bindings';
    // Inside the panel that floats over the picture, so that it is never out of reach.
    (keys.querySelector('.panel') || keys).appendChild(panel);
  }

  function render() {
    if (!panel) return;
    panel.textContent = '';
    const table = document.createElement('table');
    for (const a of actions) {
      const row = table.insertRow();
      row.dataset.action = a.name;
      const th = document.createElement('th');
      th.textContent = a.name;
      row.appendChild(th);
      const names = row.insertCell();
      names.className = 'names';
      names.textContent = waiting === a.name ? 'press the key you want' : namesOf(a).join(', ');
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'change';
      b.textContent = waiting === a.name ? 'Cancel' : 'Change';
      b.addEventListener('click', () => {
        waiting = waiting === a.name ? null : a.name;
        render();
      });
      row.insertCell().appendChild(b);
    }
    panel.appendChild(table);
    const reset = document.createElement('button');
    reset.type = 'button';
    reset.id = 'reset-keys';
    reset.textContent = 'Every key as it was';
    reset.addEventListener('click', () => {
      waiting = null;
      changed = { keys: {}, gamepad: {} };
      writeStore(null);
      apply('{}');
    });
    panel.appendChild(reset);
    for (const line of problems) {
      const p = document.createElement('p');
      p.className = 'problem';
      p.textContent = line;
      panel.appendChild(p);
    }
  }

  // The key awaited is taken before the game sees it; Escape gives up.
  addEventListener('keydown', (e) => {
    if (waiting === null || e.repeat) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    const action = waiting;
    waiting = null;
    if (e.code === 'Escape') {
      render();
      return;
    }
    const typed = !e.code.startsWith('Numpad') && /^[a-z0-9]$/i.test(e.key) ? e.key.charCodeAt(0) : 0;
    const name = text(call(e.code, (p) => Module._hux_key_name(p, typed)));
    if (!name) {
      problems = [`That key cannot be bound; ${action} keeps its keys.`];
      render();
      return;
    }
    // One key stands for one thing: it leaves whatever had it.
    const same = (n) => n.toLowerCase() === name.toLowerCase();
    for (const a of actions) {
      if (a.name !== action && namesOf(a).some(same)) {
        changed.keys[a.name] = namesOf(a).filter((n) => !same(n));
      }
    }
    changed.keys[action] = [name];
    save();
  }, true);

  // --- Gamepads: polled every frame, each change handed to the program. The standard layout's
  // controls by the names the bindings use: its buttons, its triggers as axes towards their
  // positive end, its sticks' axes.
  const kButtons = [0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5];
  const kTriggers = { 6: 4, 7: 5 };
  const pads = new Map();  // index -> {buttons: [], axes: []}

  function axisValue(v) {
    return Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
  }

  function pollPads() {
    const list = navigator.getGamepads ? navigator.getGamepads() : [];
    const now = performance.now();
    const seen = new Set();
    for (const g of list) {
      if (!g || !g.connected) continue;
      seen.add(g.index);
      let was = pads.get(g.index);
      if (!was) pads.set(g.index, was = { buttons: [], axes: [] });
      g.buttons.forEach((b, i) => {
        const trigger = kTriggers[i];
        if (trigger !== undefined) {
          const v = axisValue(b.value);
          if (was.axes[trigger] !== v) {
            was.axes[trigger] = v;
            P().act(Module._hux_pad_axis(g.index, trigger, v, now));
          }
          return;
        }
        const ours = kButtons[i];
        if (ours === undefined || ours < 0 || !!was.buttons[ours] === b.pressed) return;
        was.buttons[ours] = b.pressed;
        if (b.pressed && P().start()) return;
        P().act(Module._hux_pad_button(g.index, ours, b.pressed ? 1 : 0, now));
      });
      g.axes.slice(0, 4).forEach((a, i) => {
        const v = axisValue(a);
        if (was.axes[i] === v) return;
        was.axes[i] = v;
        P().act(Module._hux_pad_axis(g.index, i, v, now));
      });
    }
    for (const index of [...pads.keys()]) {
      if (!seen.has(index)) {
        pads.delete(index);
        Module._hux_pad_gone(index, now);
      }
    }
    requestAnimationFrame(pollPads);
  }

  // --- The game being played, saved as a demo that plays again in huxsim and the desktop game.
  function saveDemo() {
    const demo = text(Module._hux_recording());
    if (!demo) return;
    P().download(new Blob([demo], { type: 'text/plain' }),
      'huxlerama-' + P().stampOf(new Date()) + '.demo');
  }

  function addSaveButton() {
    const bar = $('bar');
    if (!bar) return;
    const b = document.createElement('button');
    b.id = 'save-demo';
    b.type = 'button';
    b.textContent = 'Save demo';
    b.title = 'Save the game played so far as a demo';
    b.addEventListener('click', (e) => {
      saveDemo();
      e.currentTarget.blur();
    });
    bar.insertBefore(b, $('keys'));
  }

  // --- Quick saves: records of the game's version, the digest of its data and the state's bytes,
  // in the order saved, the newest kNewestKept kept (platform/web/web_states.cpp reads them).
  const kStatesDb = 'huxlerama';
  const kStates = 'states';
  const kNewestKept = 10;
  // No state of the game comes near: a record larger is not read into the program.
  const kMaxStateBytes = 8 << 20;
  let statesDb = null;
  let newestRecord = null;
  let newestWhy = '';

  const done = (request) => new Promise((ok, fail) => {
    request.onsuccess = () => ok(request.result);
    request.onerror = () => fail(request.error);
  });
  function openStates() {
    if (statesDb) return statesDb;
    statesDb = new Promise((ok, fail) => {
      if (!window.indexedDB) throw new Error('this browser has no IndexedDB');
      const r = indexedDB.open(kStatesDb, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(kStates, { autoIncrement: true });
      r.onsuccess = () => ok(r.result);
      r.onerror = () => fail(r.error);
      r.onblocked = () => fail(new Error('the page is open in another tab with an older copy'));
    });
    // A failure to open is tried again at the next save or load.
    statesDb.catch(() => { statesDb = null; });
    return statesDb;
  }
  const reason = (e) => (e && e.message) || String(e);

  window.huxStates = {
    // Keeps the record and lets go of all but the newest few, in one transaction; '' once the
    // database has it, else why not.
    async save(record) {
      try {
        const db = await openStates();
        const t = db.transaction(kStates, 'readwrite');
        const store = t.objectStore(kStates);
        store.add({ ...record, savedAt: Date.now() });
        const keys = await done(store.getAllKeys());
        for (const k of keys.slice(0, Math.max(0, keys.length - kNewestKept))) store.delete(k);
        await new Promise((ok, fail) => {
          t.oncomplete = ok;
          t.onerror = () => fail(t.error);
          t.onabort = () => fail(t.error || new Error('the browser gave it up'));
        });
        return '';
      } catch (e) {
        return reason(e);
      }
    },
    // The newest record's state length, -1 when there is none, -2 when it cannot be had.
    async newest() {
      newestRecord = null;
      try {
        const db = await openStates();
        const cursor = await done(db.transaction(kStates).objectStore(kStates).openCursor(null, 'prev'));
        if (!cursor) return -1;
        const r = cursor.value;
        const state = r && r.state instanceof Uint8Array ? r.state : null;
        if (!state || typeof r.version !== 'string' || typeof r.digest !== 'string') {
          newestWhy = 'is not a state of the game';
          return -2;
        }
        if (state.length > kMaxStateBytes) {
          newestWhy = 'is too large to be a state of the game';
          return -2;
        }
        newestRecord = r;
        return state.length;
      } catch (e) {
        newestWhy = 'cannot be read: ' + reason(e);
        return -2;
      }
    },
    text: (which) => which === 2 ? newestWhy :
      (newestRecord ? (which === 0 ? newestRecord.version : newestRecord.digest) : ''),
    copy(to) {
      if (newestRecord) to.set(newestRecord.state.subarray(0, to.length));
    },
  };

  // The program's calls are there once its runtime is; the page marks that moment.
  new MutationObserver((_, observer) => {
    if (document.body.dataset.ready !== '1') return;
    observer.disconnect();
    load();
    requestAnimationFrame(pollPads);
  }).observe(document.body, { attributes: true, attributeFilter: ['data-ready'] });
  build();
  addSaveButton();
})();
