// The page's declaration of the protocol (ui/src/bridge/commands.ts, ui/src/parts/view_state.ts) against
// the core: the same command names as the core's command table, every one of them answered by the
// running program, and the same parts in its snapshot.

import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, withApp } from './support/browser.mjs';
import { coreSnapshot, exchange } from './support/core_socket.mjs';
import { loadUiModule, repoDir } from './support/ui_module.mjs';

let browser;
let commandNames;
let coreParts;
before(async () => {
  browser = await launchBrowser();
  commandNames = Object.keys((await loadUiModule('bridge/commands.ts')).commands).sort();
  coreParts = [...(await loadUiModule('parts/view_state.ts')).CORE_PARTS].sort();
});
after(() => browser?.close());

// The names the command table's handlers are added under (`handlers["name"] = …` in core/bridge), and
// `ready`, which the bridge session answers itself.
async function tableNames() {
  const folder = path.join(repoDir, 'core', 'bridge');
  const names = ['ready'];
  for (const file of (await readdir(folder)).filter((name) => name.endsWith('.cpp'))) {
    const source = await readFile(path.join(folder, file), 'utf8');
    const added = [...source.matchAll(/\bhandlers\["(\w+)"\] = /g)].map((match) => match[1]);
    // Any other way of adding a handler would go unseen here.
    assert.equal(added.length, source.split('handlers[').length - 1, `${file}: every handler added by name`);
    names.push(...added);
  }
  const session = await readFile(path.join(folder, 'bridge_session.cpp'), 'utf8');
  assert.match(session, /call\.op == "ready"/);
  return names.sort();
}

test('the page declares exactly the commands of the core\'s table', async () => {
  assert.deepEqual(commandNames, await tableNames());
});

test(
  'the program knows every declared command, and its snapshot holds every declared part',
  withApp(
    () => browser,
    async ({ page, server }) => {
      // An argument no command takes: each is refused after its name was found, and none runs.
      const ops = [...commandNames, 'noSuchCommand'];
      const { complete, received } = await exchange(page, {
        key: server.key,
        messages: ops.map((op, index) => ({ t: 'call', k: server.key, id: index + 1, op, args: { unexpected: 1 } })),
        until: { t: 'reply', id: ops.length },
      });
      assert.ok(complete, 'every call answered');
      const unknown = received
        .filter((message) => message.t === 'reply' && /^unknown operation/.test(message.error ?? ''))
        .map((message) => ops[message.id - 1]);
      assert.deepEqual(unknown, ['noSuchCommand']);

      assert.deepEqual(Object.keys(await coreSnapshot(page, server.key)).sort(), coreParts);
    },
  ),
);
