// The page's store on its own (no browser): parts are applied as they come, the views redraw once per
// frame with every event since the frame before, in a fixed order, and news parts (toasts, sounds) are
// never lost to a later event of the same frame.

import assert from 'node:assert/strict';
import { before, test } from 'node:test';
import { loadUiModule } from './support/ui_module.mjs';

let ViewStore;
let nextFrame;
before(async () => {
  ({ ViewStore } = await loadUiModule('store.ts'));
  ({ nextFrame } = await loadUiModule('frames.ts'));
});

// A store whose frames come when the test says so.
function storeWithFrames() {
  const waiting = [];
  const store = new ViewStore(false, (run) => waiting.push(run));
  return {
    store,
    requested: () => waiting.length,
    frame() {
      const runs = waiting.splice(0);
      for (const run of runs) run();
    },
  };
}

// Records each run of a listener: its name and the frame's events.
function recorder(store) {
  const log = [];
  const listen = (name, events) =>
    store.on(events, (frame) => log.push(`${name}:${[...frame.events].join(',')}`));
  return { log, listen };
}

test('parts are in the state at once, and the views hear of them only in the next frame, one request per frame', () => {
  const { store, requested, frame } = storeWithFrames();
  const { log, listen } = recorder(store);
  listen('board', ['position']);
  store.apply('position', { position: { fen: 'a' } });
  store.apply('position', { position: { fen: 'b' }, clock: null });
  assert.equal(store.state.position.fen, 'b');
  assert.equal(store.state.clock, null);
  assert.deepEqual(log, []);
  assert.equal(requested(), 1);
  frame();
  assert.deepEqual(log, ['board:position']);
  frame();
  assert.deepEqual(log, ['board:position'], 'no frame without news');
  store.apply('position', {});
  assert.equal(requested(), 1);
  frame();
  assert.deepEqual(log, ['board:position', 'board:position']);
});

test('each listener runs once per frame when any of its events came, with every event of the frame in order', () => {
  const { store, frame } = storeWithFrames();
  const { log, listen } = recorder(store);
  listen('bar', ['analysis', 'position', 'settings']);
  listen('clock', ['clock']);
  listen('pill', 'engine');
  const cases = [
    { events: ['analysis', 'analysis', 'position'], runs: ['bar:analysis,position'] },
    { events: ['settings', 'clock', 'analysis'], runs: ['bar:settings,clock,analysis', 'clock:settings,clock,analysis'] },
    { events: ['toast', 'changed'], runs: [] },
    { events: ['engine'], runs: ['pill:engine'] },
  ];
  for (const { events, runs } of cases) {
    log.length = 0;
    for (const event of events) store.apply(event, {});
    frame();
    assert.deepEqual(log, runs, events.join(','));
  }
});

test('listeners run in the order they were added, those of every event last; one added twice runs once', () => {
  const { store, frame } = storeWithFrames();
  const log = [];
  store.on('*', () => log.push('all'));
  store.on('settings', () => log.push('theme'));
  const shared = () => log.push('shared');
  store.on('position', shared);
  store.on('settings', shared);
  store.on('position', () => log.push('list'));
  store.apply('settings', {});
  store.apply('position', {});
  frame();
  assert.deepEqual(log, ['theme', 'shared', 'list', 'all']);
});

test('a removed listener no longer runs; a broken one does not keep the others from drawing', () => {
  const { store, frame } = storeWithFrames();
  const log = [];
  const remove = store.on('position', () => log.push('removed'));
  store.on('position', () => {
    throw new Error('broken view');
  });
  store.on('position', () => log.push('drawn'));
  remove();
  const thrown = [];
  const realSetTimeout = globalThis.setTimeout;
  globalThis.setTimeout = (fn) => {
    try {
      fn();
    } catch (error) {
      thrown.push(error.message);
    }
  };
  try {
    store.apply('position', {});
    frame();
  } finally {
    globalThis.setTimeout = realSetTimeout;
  }
  assert.deepEqual(log, ['drawn']);
  assert.deepEqual(thrown, ['broken view'], 'the error still reaches the console');
});

test('events that come while the views draw wait for the next frame', () => {
  const { store, requested, frame } = storeWithFrames();
  const log = [];
  store.on('position', () => {
    log.push('position');
    store.apply('connection', { connection: { trouble: null } });
  });
  store.on('connection', () => log.push('connection'));
  store.apply('position', {});
  frame();
  assert.deepEqual(log, ['position']);
  assert.equal(requested(), 1);
  frame();
  assert.deepEqual(log, ['position', 'connection']);
});

test('every value a part took in the frame arrives, oldest first, with its event; parts not sent do not', () => {
  const { store, frame } = storeWithFrames();
  let seen = null;
  store.on('*', (frame) => {
    seen = { toasts: frame.arrivals('toasts'), sound: frame.arrivals('sound'), clock: frame.arrivals('clock') };
  });
  const first = [{ text: 'Partita salvata.', kind: 'info', durationMs: 3500 }];
  const second = [{ text: 'Mossa non valida.', kind: 'error', durationMs: 7000 }];
  store.apply('snapshot', { toasts: [], sound: null });
  store.apply('toast', { toasts: first });
  store.apply('position', { sound: { sequence: 4, name: 'move', volume: 0.6 } });
  store.apply('toast', { toasts: second });
  frame();
  assert.deepEqual(seen.toasts, [
    { event: 'snapshot', value: [] },
    { event: 'toast', value: first },
    { event: 'toast', value: second },
  ]);
  assert.deepEqual(seen.sound, [
    { event: 'snapshot', value: null },
    { event: 'position', value: { sequence: 4, name: 'move', volume: 0.6 } },
  ]);
  assert.deepEqual(seen.clock, []);
  assert.equal(store.state.toasts, second, 'the state keeps the last value');
  store.apply('changed', {});
  frame();
  assert.deepEqual(seen.toasts, [], 'a frame brings only its own arrivals');
});

test('a call names its command and its arguments; none is an empty object', async () => {
  const store = new ViewStore(false, () => undefined);
  await assert.rejects(store.call('flip'), /bridge not connected/);
  const calls = [];
  store.setCaller((op, args) => {
    calls.push([op, args]);
    return Promise.resolve(true);
  });
  assert.equal(await store.call('userMove', { from: 'e2', to: 'e4' }), true);
  await store.call('flip');
  assert.deepEqual(calls, [
    ['userMove', { from: 'e2', to: 'e4' }],
    ['flip', {}],
  ]);
});

// A document whose visibility the test sets, with animation frames and timers run by hand.
function fakePage(hidden) {
  const listeners = new Set();
  const frames = [];
  const timers = [];
  const page = {
    document: {
      hidden,
      addEventListener: (type, fn) => type === 'visibilitychange' && listeners.add(fn),
      removeEventListener: (type, fn) => listeners.delete(fn),
    },
    requestAnimationFrame: (fn) => frames.push(fn),
    setTimeout: (fn) => timers.push(fn),
    hide() {
      page.document.hidden = true;
      for (const fn of [...listeners]) fn();
    },
    runFrames: () => frames.splice(0).forEach((fn) => fn()),
    runTimers: () => timers.splice(0).forEach((fn) => fn()),
    listeners,
  };
  return page;
}

async function withFakePage(page, body) {
  const saved = ['document', 'requestAnimationFrame', 'setTimeout'].map((name) => [name, globalThis[name]]);
  Object.assign(globalThis, {
    document: page.document,
    requestAnimationFrame: page.requestAnimationFrame,
    setTimeout: page.setTimeout,
  });
  try {
    await body();
  } finally {
    for (const [name, value] of saved) globalThis[name] = value;
  }
}

test('a shown page draws at its next animation frame; a hidden one, which gets none, as soon as it is free', async () => {
  const cases = [
    { name: 'shown', hidden: false, hideWhileWaiting: false, byFrame: 1, byTimer: 0 },
    { name: 'hidden', hidden: true, hideWhileWaiting: false, byFrame: 0, byTimer: 1 },
    { name: 'hidden while waiting', hidden: false, hideWhileWaiting: true, byFrame: 0, byTimer: 1 },
  ];
  for (const { name, hidden, hideWhileWaiting, byFrame, byTimer } of cases) {
    const page = fakePage(hidden);
    await withFakePage(page, () => {
      let runs = 0;
      nextFrame(() => runs++);
      if (hideWhileWaiting) page.hide();
      page.runTimers();
      assert.equal(runs, byTimer, `${name}: by timer`);
      page.runFrames();
      assert.equal(runs, byFrame + byTimer, `${name}: once in all`);
      assert.equal(page.listeners.size, 0, `${name}: stops watching the visibility`);
    });
  }
});
