// The window's frame around the game: the layout at every size, serve mode's connection messages, and one
// program per data folder.

import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { clickMove, playMoves } from './support/board.mjs';
import { launchBrowser, openPage, pageReady, waitText, WAIT_MS } from './support/browser.mjs';
import { playTwoPlayers } from './support/panels.mjs';
import { newDataHome, runProgram, startServer } from './support/server.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const SIZES = [
  { width: 1600, height: 1000, columns: 2 },
  { width: 1280, height: 860, columns: 2 },
  { width: 1024, height: 600, columns: 2 },
  { width: 920, height: 700, columns: 1 },
  { width: 800, height: 900, columns: 1 },
  { width: 420, height: 800, columns: 1 },
];

// Everything measured in the page, in CSS pixels.
function measure() {
  const box = (element) => element.getBoundingClientRect();
  const frame = box(document.querySelector('.board-frame'));
  const squares = box(document.querySelector('#board cg-board'));
  const inside = (rect) =>
    rect.left >= squares.left - 0.5 &&
    rect.right <= squares.right + 0.5 &&
    rect.top >= squares.top - 0.5 &&
    rect.bottom <= squares.bottom + 0.5;
  const labels = [...document.querySelectorAll('#board coords coord')];
  const column = box(document.querySelector('.promotion-column'));
  return {
    overflow: document.documentElement.scrollHeight - window.innerHeight,
    frame: [frame.width, frame.height],
    squares: [squares.width, squares.height],
    labelsInside: labels.length === 16 && labels.every((label) => inside(box(label))),
    navBottom: box(document.querySelector('#nav-bar, .nav-bar')).bottom,
    promotionLeft: column.left - squares.left,
    promotionWidth: column.width,
  };
}

for (const zoom of [1, 1.25]) {
test(`at every size (zoom ${zoom}) the board is square, its labels and the promotion column stay on it, and two columns never scroll`, async () => {
  const server = await startServer();
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, deviceScaleFactor: zoom });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.goto(server.url);
    await pageReady(page);
    await playTwoPlayers(page);
    // a pawn on b7 with a free b8: its promotion column stands on the b-file
    await playMoves(page, [['a2', 'a4'], ['b7', 'b5'], ['a4', 'b5'], ['a7', 'a6'], ['b5', 'b6'], ['a6', 'a5'], ['b6', 'b7'], ['a5', 'a4']], clickMove);
    await page.locator('#board cg-board').waitFor();
    for (const size of zoom === 1 ? SIZES : SIZES.filter((size) => size.width === 1280 || size.width === 420)) {
      await page.setViewportSize({ width: size.width, height: size.height });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      // open the chooser: b7 to c8 takes the bishop
      await clickMove(page, 'b7', 'c8');
      await page.locator('.promotion-column').waitFor();
      const seen = await page.evaluate(measure);
      const where = `${size.width}×${size.height}`;
      // At a fractional zoom the frame may be a fraction of a pixel larger; never a visible strip.
      const strip = Math.max(...seen.frame.map((side, i) => side - seen.squares[i]));
      assert.ok(strip >= 0 && strip < 0.5, `${where}: the frame is the squares (${seen.frame} against ${seen.squares})`);
      assert.equal(seen.squares[0], seen.squares[1], `${where}: square board`);
      assert.ok(seen.labelsInside, `${where}: every coordinate inside the board`);
      const square = seen.squares[0] / 8;
      assert.ok(Math.abs(seen.promotionLeft - 2 * square) < 0.5, `${where}: chooser on the c-file (${seen.promotionLeft})`);
      assert.ok(Math.abs(seen.promotionWidth - square) < 0.5, `${where}: chooser one square wide`);
      if (size.columns === 2) {
        assert.ok(seen.overflow <= 0, `${where}: the page does not scroll (${seen.overflow} px over)`);
      } else {
        assert.ok(seen.navBottom <= size.height, `${where}: navigation above the fold (${seen.navBottom})`);
      }
      await page.keyboard.press('Escape');
      await page.locator('.promotion-column').waitFor({ state: 'detached' });
    }
  } finally {
    await context.close();
    await server.stop();
  }
});
}

test('the board keeps its size and place while the engine alert, the opening name and the clocks come and go', async () => {
  // An engine that cannot start: the alert shows.
  const server = await startServer({ env: { QUORVEL_ENGINE: '/bin/false' } });
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    await page.goto(server.url);
    await pageReady(page);
    const board = () =>
      page.evaluate(() => {
        const rect = document.querySelector('#board cg-board').getBoundingClientRect();
        return [rect.left, rect.top, rect.width, rect.height];
      });
    for (const size of [{ width: 1600, height: 1000 }, { width: 1280, height: 800 }, { width: 1024, height: 600 }]) {
      await page.setViewportSize(size);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await page.locator('#header-new-game').click();
      await page.locator('#opening-bar').waitFor({ state: 'hidden' });
      const where = `${size.width}×${size.height}`;
      const start = await board();
      await page.locator('#engine-alert').waitFor();
      await playTwoPlayers(page);
      await page.locator('#setting-clockOn').check();
      await page.locator('#header-new-game').click();
      await page.locator('#clocks').waitFor();
      assert.deepEqual(await board(), start, `${where}: the clocks and the alert take no room from the board`);
      await playMoves(page, [['e2', 'e4']], clickMove);
      await waitText(page, '#opening-bar', /King's Pawn/);
      assert.deepEqual(await board(), start, `${where}: nor does the opening name`);
      const overflow = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
      assert.ok(overflow <= 0, `${where}: the page does not scroll (${overflow} px over)`);
      await page.locator('#setting-clockOn').uncheck();
    }
  } finally {
    await context.close();
    await server.stop();
  }
});

test('serve mode says when the page is refused and when the program went away', async () => {
  const server = await startServer();
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_MS);
    const alert = '#connection-alert';
    await page.goto(server.url.replace(/k=\w+/, 'k=0123'));
    await waitText(page, alert, "Connessione rifiutata: apri l'indirizzo completo stampato da quorvel-gui --serve.");
    await page.goto(`${server.origin}/`);
    await waitText(page, alert, "Connessione rifiutata: apri l'indirizzo completo stampato da quorvel-gui --serve.");

    await page.goto(server.url);
    await pageReady(page);
    assert.equal(await page.locator(alert).isHidden(), true);
    await server.stop();
    await page.waitForFunction(
      (selector) => document.querySelector(selector)?.textContent ===
        'Connessione al programma persa: riavvia quorvel-gui --serve e ricarica la pagina.',
      alert,
      { timeout: 10000 },
    );
  } finally {
    await context.close();
    await server.stop();
  }
});

test('a second program on the same data folder stops with a message; a killed one leaves no lock', async () => {
  const dataHome = await newDataHome();
  const first = await startServer({ dataHome });
  const second = await runProgram(['--serve', '--port', '0'], { dataHome });
  assert.equal(second.code, 1);
  assert.match(second.stderr, /Quorvel GUI è già aperto su questa cartella dati\./);
  await first.kill();
  const third = await startServer({ dataHome });
  const page = (await openPage(browser, third)).page;
  await page.context().close();
  await third.stop();
  await rm(dataHome, { recursive: true, force: true });
});
