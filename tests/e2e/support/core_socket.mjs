// A second connection to the core's bridge, opened from inside the page (so from the page's own origin),
// for what the page does not show: the stored archive, and what the core answers to hand-made messages.

import { WAIT_MS } from './browser.mjs';

// Opens a socket with `key` in its address, sends `messages` (objects; strings are sent as they are) and
// collects what arrives until a message has every field of `until`, or the time runs out (then
// `complete` is false). Resolves with { opened, complete, received }.
export function exchange(page, { key, messages, until }) {
  return page.evaluate(
    ({ key, messages, until, waitMs }) =>
      new Promise((resolve) => {
        const received = [];
        let opened = false;
        const socket = new WebSocket(`ws://${location.host}/bridge?k=${encodeURIComponent(key)}`);
        const finish = (complete) => {
          clearTimeout(timer);
          socket.close();
          resolve({ opened, complete, received });
        };
        const timer = setTimeout(() => finish(false), waitMs);
        socket.onopen = () => {
          opened = true;
          for (const message of messages) socket.send(typeof message === 'string' ? message : JSON.stringify(message));
        };
        socket.onmessage = (event) => {
          const message = JSON.parse(event.data);
          received.push(message);
          if (Object.entries(until).every(([field, value]) => message[field] === value)) finish(true);
        };
        socket.onclose = () => finish(false);
      }),
    { key, messages, until, waitMs: WAIT_MS },
  );
}

// The view state the core would give a page connecting now.
export async function coreSnapshot(page, key) {
  const { complete, received } = await exchange(page, {
    key,
    messages: [{ t: 'hello', k: key }],
    until: { t: 'event', name: 'snapshot' },
  });
  if (!complete) throw new Error('the core sent no snapshot');
  return received.at(-1).state;
}
