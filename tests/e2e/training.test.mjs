// Training on a game's mistakes in serve mode with the real engine: a restored game whose moves are
// already classified, a wrong answer checked by the engine, the right one, a hint, the solution and the way
// out, and what is remembered afterwards.

import assert from 'node:assert/strict';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { clickMove, orientation } from './support/board.mjs';
import { launchBrowser, openPage, waitText, waitValue } from './support/browser.mjs';
import { selectTab } from './support/panels.mjs';
import { newDataHome, startServer } from './support/server.mjs';

const ENGINE_MS = 30000;
const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const cp = (value) => ({ kind: 'cp', cp: value });

// 1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6?? (g6) 4. Qh3?? (Bxf7+) a6? (d5), as a review leaves it stored.
const REVIEWED_GAME = {
  game: {
    v: 2,
    id: 'e2e-training',
    rootFen: START,
    headers: { Event: 'Allenamento', White: 'Anna', Black: 'Bruno', Date: '2026.12.01', Result: '*' },
    nodes: [
      { p: -1, u: 'e2e4' },
      { p: 0, u: 'e7e5' },
      { p: 1, u: 'd1h5' },
      { p: 2, u: 'b8c6' },
      { p: 3, u: 'f1c4', e: { s: cp(20), d: 10, b: 'g7g6' } },
      { p: 4, u: 'g8f6', c: 'blunder', l: 480, e: { s: cp(500), d: 10, b: 'c4f7' } },
      { p: 5, u: 'h5h3', c: 'blunder', l: 450, e: { s: cp(50), d: 10, b: 'd7d5' } },
      { p: 6, u: 'a7a6', c: 'mistake', l: 120 },
    ],
    path: [0, 0, 0, 0, 0, 0, 0, 0],
  },
  orientation: 'white',
  humanColor: 'w',
};

async function prepareData(dataHome) {
  const folder = path.join(dataHome, 'quorvel-gui');
  await mkdir(folder, { recursive: true });
  await writeFile(path.join(folder, 'qvgui.current.v1'), JSON.stringify(REVIEWED_GAME));
  await writeFile(
    path.join(folder, 'qvgui.settings.v1'),
    JSON.stringify({ mode: 'analysis', analysisOn: false, liveReview: false }),
  );
}

const message = (page) => page.locator('#training-message');

function waitMessage(page, expected) {
  const read = () => document.getElementById('training-message')?.textContent ?? null;
  return waitValue(page, read, null, expected, 'training message');
}

test('a reviewed game becomes puzzles whose answers the engine checks', async () => {
  const dataHome = await newDataHome();
  let server = null;
  let opened = null;
  try {
    await prepareData(dataHome);
    server = await startServer({ dataHome });
    opened = await openPage(browser, server);
    const { page, errors } = opened;
    await page.waitForFunction(() => document.querySelector('#engine-pill')?.textContent === 'Quorvel pronto', null, {
      timeout: ENGINE_MS,
    });

    await selectTab(page, 'Analisi');
    const start = page.locator('#training-button');
    await waitText(page, '#training-button', 'Allenati sugli errori (3)');
    await start.click();

    await page.locator('#training-box').waitFor({ state: 'visible' });
    assert.equal(await page.locator('#status-bar').isVisible(), false, 'the status bar steps aside');
    assert.equal(await page.locator('#nav-bar').isVisible(), false);
    await waitText(page, '#training-box .training-counter', 'Puzzle 1 di 3');
    await waitMessage(page, 'Tocca al Nero: trova la mossa migliore.');
    assert.equal(await orientation(page), 'black', 'shown from the mover’s side');
    assert.equal(await page.locator('#training-box .training-context').textContent(), 'In partita: 3... Nf6 (Svista, −480 cp)');
    await waitText(page, '#training-button', "Esci dall'allenamento");

    // A wrong answer: after 3... a6 White mates, and the engine says so.
    await clickMove(page, 'a7', 'a6');
    await page.waitForFunction(
      () => /Non è la mossa giusta/.test(document.getElementById('training-message')?.textContent ?? ''),
      null,
      { timeout: ENGINE_MS },
    );
    assert.match(await message(page).textContent(), /^✗ a6 — Non è la mossa giusta \(−\d+ cp\)\. Riprova\.$/);
    await waitValue(page, () => document.querySelector('.training-dot')?.className, null, /failed/, 'first dot');

    // The best move: correct, but the puzzle stays failed.
    await clickMove(page, 'g7', 'g6');
    await waitMessage(page, '✓ g6 — Corretto: è la mossa migliore.');
    assert.match(await page.locator('.training-dot').first().getAttribute('class'), /failed/);
    assert.equal(await page.locator('#training-reveal').isDisabled(), true);

    // The next puzzle, a hint, then the solution.
    await page.locator('#training-next').click();
    await waitText(page, '#training-box .training-counter', 'Puzzle 2 di 3');
    assert.equal(await orientation(page), 'white');
    await page.locator('#training-hint').click();
    await waitMessage(page, 'Tocca al Bianco: trova la mossa migliore. Muovi il pezzo cerchiato.');
    assert.equal(await page.locator('#training-hint').isDisabled(), true);
    await page.locator('#training-reveal').click();
    await waitMessage(page, 'Soluzione: Bxf7+ (puzzle fallito)');
    await waitText(page, '#training-box .training-score', '✓ 0 · ✗ 2');

    // Out again: the game's views come back, and the tab remembers how it went.
    await page.locator('#training-exit').click();
    await page.locator('#training-box').waitFor({ state: 'hidden' });
    await page.locator('#status-bar').waitFor({ state: 'visible' });
    await waitText(page, '#training-button', 'Allenati sugli errori (3)');
    await waitText(page, '#training-note', 'Allenamento su questa partita: 0 riusciti, 2 falliti (su 3).');
    assert.equal(await orientation(page), 'white');
    assert.deepEqual(errors, []);
  } finally {
    await opened?.context.close();
    await server?.stop();
    await rm(dataHome, { recursive: true, force: true });
  }
});
