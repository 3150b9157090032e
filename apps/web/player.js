// The page's share of the player's side (the program's is platform/player): the Keys panel that
// binds the keys anew, kept in the browser's storage under the settings file's names; the
// gamepads read through the Gamepad API; and the game being played saved as a demo. What keys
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
