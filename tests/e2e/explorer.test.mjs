// The "Esploratore" section in serve mode: a PGN database uploaded by the browser, its moves from the
// board's position, a move played from the list, the games through a position, and a game opened there.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { waitCurrentMove, waitMainLine } from './support/board.mjs';
import { launchBrowser, waitText, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const GAMES = `[Event "Sociale"]
[White "Anna"]
[Black "Bruno"]
[Date "2024.05.06"]
[Result "1-0"]

1. d4 d5 2. c4 e6 1-0

[Event "Rotta"]
[White "X"]
[Black "Y"]
[Result "*"]

1. d4 Ke7 *

[White "Carla"]
[Black "Anna"]
[Result "0-1"]

1. d4 Nf6 2. Nf3 0-1
`;

function explorerRows() {
  return [...document.querySelectorAll('#explorer-moves tbody tr')].map((row) =>
    [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()).slice(0, 2).join(' '),
  );
}

test(
  'a database uploaded from the browser lists its moves, plays one, and opens a game at its position',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await selectTab(page, 'Mosse');
    await waitText(page, '#explorer-message', 'Nessuna partita in questa fonte.');

    await page.setInputFiles('#explorer-file', {
      name: 'sociale.pgn',
      mimeType: 'application/x-chess-pgn',
      buffer: Buffer.from(GAMES),
    });
    await waitValue(page, () => document.querySelector('#explorer-source')?.selectedOptions[0]?.textContent ?? null, null, 'sociale (2)', 'source');
    await waitValue(page, () => document.querySelector('#explorer-last summary')?.textContent ?? null, null, 'sociale: 2 partite lette, 1 saltate', 'counts');
    assert.match(await page.locator('#explorer-last li').first().textContent(), /^Partita 2 saltata: mossa non valida «Ke7»/);
    await waitValue(page, explorerRows, null, ['d4 2'], 'moves from the start');

    await page.locator('#explorer-moves button', { hasText: 'd4' }).click();
    await waitMainLine(page, ['d4']);
    await waitValue(page, explorerRows, null, ['d5 1', 'Nf6 1'], 'moves after 1. d4');

    // Anna's games as Black only: the second game.
    await page.locator('#explorer-player').fill('Anna');
    await page.locator('#explorer-side').selectOption('black');
    await page.locator('#explorer-player').dispatchEvent('change');
    await waitValue(page, explorerRows, null, ['Nf6 1'], 'Anna as Black');
    await page.locator('#explorer-player').fill('');
    await page.locator('#explorer-player').dispatchEvent('change');
    await waitValue(page, explorerRows, null, ['d5 1', 'Nf6 1'], 'every player again');

    await page.locator('#explorer-moves tr[data-uci="d7d5"] td').nth(1).click();
    await waitValue(page, () => document.querySelectorAll('#explorer-games li').length, null, 1, 'games listed');
    assert.match(await page.locator('#explorer-games li').first().textContent(), /Anna – Bruno.*2024\.05\.06 · 1-0 · Sociale/);
    await page.locator('#explorer-games li button', { hasText: 'Apri' }).click();
    await waitMainLine(page, ['d4', 'd5', 'c4', 'e6']);
    await waitCurrentMove(page, 'd5');

    await page.locator('#explorer-remove').click();
    await waitValue(page, () => document.querySelector('#explorer-source')?.value ?? null, null, 'archive', 'back to the archive');
  }),
);
