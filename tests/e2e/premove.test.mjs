// Premoves entered while the core has not yet shown the user's own move back.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { clickMove, waitMainLine } from './support/board.mjs';
import { launchBrowser, statusText, waitValue, withApp } from './support/browser.mjs';
import { coreSnapshot } from './support/core_socket.mjs';
import { chooseSegment, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

// Stands between the page and the core's bridge and can hold back what the core sends.
function bridgeGate() {
  let held = null;
  return {
    async attach(context) {
      await context.routeWebSocket(/\/bridge/, (route) => {
        const core = route.connectToServer();
        const toPage = (message) => route.send(message);
        core.onMessage((message) => (held ? held.push(() => toPage(message)) : toPage(message)));
      });
    },
    hold() {
      held = [];
    },
    release() {
      const sends = held ?? [];
      held = null;
      for (const send of sends) send();
    },
  };
}

// Runs in the page: the squares of the pending premove, once the board has drawn its latest state.
function premoveSquares() {
  return new Promise((resolve) =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const squares = document.querySelectorAll('#board square.current-premove');
        resolve(squares.length);
      }),
    ),
  );
}

const gate = bridgeGate();

test(
  'a premove entered before the core shows the move played is kept for the reply',
  withApp(
    () => browser,
    async ({ page, server }) => {
      await selectTab(page, 'Gioca');
      await chooseSegment(page, 'Modalità', 'Contro Quorvel');
      await page.getByRole('checkbox', { name: 'Premove' }).check();
      assert.equal((await coreSnapshot(page, server.key)).settings.premove, true);

      gate.hold();
      await clickMove(page, 'e2', 'e4');
      await clickMove(page, 'd2', 'd4');
      await waitValue(page, premoveSquares, null, 2, 'premove squares before the core answers');
      gate.release();
      await waitMainLine(page, ['e4']);
      assert.equal(await statusText(page), 'Tocca al Nero');
      assert.equal(await page.evaluate(premoveSquares), 2, 'premove squares after the core answered');
    },
    { prepare: (context) => gate.attach(context) },
  ),
);
