// Serve mode lets only its own page in: the bridge needs the run's key, the page's origin and the exact
// path; requests naming another host are refused; only loopback addresses can be bound; and a message
// without the key is not answered.

import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import http from 'node:http';
import { after, before, test } from 'node:test';
import { launchBrowser, withApp } from './support/browser.mjs';
import { exchange } from './support/core_socket.mjs';
import { runProgram, startServer } from './support/server.mjs';

let browser;
let server;
before(async () => {
  browser = await launchBrowser();
  server = await startServer();
});
after(async () => {
  await server?.stop();
  await browser?.close();
});

// Sends one request and resolves with its status: 101 when a WebSocket upgrade was accepted.
function request({ path, host, origin, cookie, upgrade }) {
  const headers = { Host: host ?? server.host };
  if (origin !== undefined) headers.Origin = origin;
  if (cookie !== undefined) headers.Cookie = cookie;
  if (upgrade) {
    Object.assign(headers, {
      Connection: 'Upgrade',
      Upgrade: 'websocket',
      'Sec-WebSocket-Version': '13',
      'Sec-WebSocket-Key': randomBytes(16).toString('base64'),
    });
  }
  return new Promise((resolve, reject) => {
    const sent = http.request({ host: '127.0.0.1', port: server.port, path, headers });
    sent.on('upgrade', (response, socket) => {
      socket.destroy();
      resolve({ status: response.statusCode });
    });
    sent.on('response', (response) => {
      response.resume();
      resolve({ status: response.statusCode, type: response.headers['content-type'], cookies: response.headers['set-cookie'] ?? [] });
    });
    sent.on('error', reject);
    sent.end();
  });
}

function otherKey(key) {
  return key.slice(0, -1) + (key.at(-1) === '0' ? '1' : '0');
}

test('the bridge accepts only its own page: key, origin and exact path', async () => {
  const own = server.origin;
  const key = server.key;
  const otherPort = `http://127.0.0.1:${server.port + 1}`;
  // A name of the attacker's that resolves to 127.0.0.1.
  const rebound = `attacker.example:${server.port}`;
  const cookieName = `quorvel-key-${server.port}`;
  const cases = [
    { name: 'own page', path: `/bridge?k=${key}`, origin: own, status: 101 },
    { name: 'no key', path: '/bridge', origin: own, status: 403 },
    { name: 'empty key', path: '/bridge?k=', origin: own, status: 403 },
    { name: 'wrong key', path: `/bridge?k=${otherKey(key)}`, origin: own, status: 403 },
    { name: 'key with a tail', path: `/bridge?k=${key}0`, origin: own, status: 403 },
    { name: 'foreign origin', path: `/bridge?k=${key}`, origin: 'http://example.com', status: 403 },
    { name: 'origin on another port', path: `/bridge?k=${key}`, origin: otherPort, status: 403 },
    { name: 'no origin', path: `/bridge?k=${key}`, status: 403 },
    { name: 'rebound host name', path: `/bridge?k=${key}`, host: rebound, origin: `http://${rebound}`, status: 403 },
    // The run's cookie stands in for the key, with every other check as before.
    { name: 'own cookie', path: '/bridge', origin: own, cookie: `a=b; ${cookieName}=${key}`, status: 101 },
    { name: 'wrong cookie', path: '/bridge', origin: own, cookie: `${cookieName}=${otherKey(key)}`, status: 403 },
    { name: 'wrong key, own cookie', path: `/bridge?k=${otherKey(key)}`, origin: own, cookie: `${cookieName}=${key}`, status: 403 },
    { name: 'cookie of another port', path: '/bridge', origin: own, cookie: `quorvel-key-${server.port + 1}=${key}`, status: 403 },
    { name: 'cookie, foreign origin', path: '/bridge', origin: 'http://example.com', cookie: `${cookieName}=${key}`, status: 403 },
    { name: 'cookie, rebound host name', path: '/bridge', host: rebound, origin: `http://${rebound}`, cookie: `${cookieName}=${key}`, status: 403 },
  ];
  for (const { name, status, ...how } of cases) {
    assert.equal((await request({ ...how, upgrade: true })).status, status, name);
  }
  const below = await request({ path: `/bridge/x?k=${key}`, origin: own, upgrade: true });
  assert.ok(below.status >= 400 && below.status < 500, `/bridge/x answered ${below.status}`);
  // Only the keyed address sets the cookie: host-only, HttpOnly and SameSite=Strict.
  assert.deepEqual((await request({ path: `/?k=${key}` })).cookies, [`${cookieName}=${key}; Path=/; HttpOnly; SameSite=Strict`]);
  assert.deepEqual((await request({ path: '/' })).cookies, []);
  assert.deepEqual((await request({ path: `/?k=${otherKey(key)}` })).cookies, []);
});

test('a request naming another host is refused', async () => {
  assert.equal((await request({ path: '/' })).status, 200);
  assert.equal((await request({ path: '/', host: `localhost:${server.port}` })).status, 200);
  for (const host of ['example.com', `example.com:${server.port}`, '127.0.0.1', `127.0.0.1:${server.port + 1}`]) {
    assert.equal((await request({ path: '/', host })).status, 403, host);
  }
});

test('serve mode refuses to listen beyond the loopback interface', async () => {
  for (const address of ['0.0.0.0', '::', '192.168.1.10']) {
    const run = await runProgram(['--serve', '--port', '0', '--bind', address]);
    assert.equal(run.code, 2, `--bind ${address}`);
    assert.doesNotMatch(run.stdout, /apri http/, `--bind ${address}`);
  }
});

test(
  'messages without the run key get no answer',
  withApp(() => browser, async ({ page, server }) => {
    const key = server.key;
    const call = (id, fields) => ({ t: 'call', id, op: 'exportPgnText', args: {}, ...fields });
    const { opened, complete, received } = await exchange(page, {
      key,
      messages: [
        { t: 'hello' },
        { t: 'hello', k: otherKey(key) },
        call(1, {}),
        call(2, { k: otherKey(key) }),
        call(3, { k: '' }),
        call(4, { k: 42 }),
        { t: 'answer', id: 1, value: true },
        // Cut short, so not JSON.
        `{"t":"call","id":6,"op":"exportPgnText","args":{},"k":"${key}"`,
        call(5, { k: key }),
      ],
      until: { t: 'reply', id: 5 },
    });
    assert.equal(opened, true);
    assert.equal(complete, true);
    // Only the keyed call is answered; no snapshot, no replies or errors for the others.
    assert.deepEqual(
      received.map(({ t, id, k }) => ({ t, id, k })),
      [{ t: 'reply', id: 5, k: key }],
    );
  }),
);
