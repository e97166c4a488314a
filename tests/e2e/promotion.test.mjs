// Promotion through the chooser: Escape puts the pawn back, a settings change leaves it open, a chosen knight
// is played.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { clickMove, playMoves, waitMainLine, waitPiece, waitSpoken } from './support/board.mjs';
import { launchBrowser, statusText, waitValue, withApp } from './support/browser.mjs';
import { playTwoPlayers } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

// White's a-pawn captures its way to b7, next to the rook on a8.
const TO_B7 = [
  ['a2', 'a4'], ['b7', 'b5'],
  ['a4', 'b5'], ['a7', 'a6'],
  ['b5', 'a6'], ['c8', 'b7'],
  ['a6', 'b7'], ['b8', 'c6'],
];

test(
  'a pawn reaching the last rank asks for the piece; Escape cancels, a settings change does not, a knight is played',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await playMoves(page, TO_B7);
    await waitPiece(page, 'b7', 'white pawn');

    const chooser = page.locator('.promotion-chooser');
    const choices = chooser.getByRole('button');
    await clickMove(page, 'b7', 'a8');
    await chooser.waitFor({ state: 'visible' });
    // On the top edge the column hangs from the top, queen first, and the queen has the focus.
    assert.deepEqual(await choices.evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label'))), [
      'Promuovi a donna',
      'Promuovi a torre',
      'Promuovi a alfiere',
      'Promuovi a cavallo',
    ]);
    assert.equal(await choices.first().evaluate((button) => button === document.activeElement), true);

    await page.keyboard.press('Escape');
    await chooser.waitFor({ state: 'detached' });
    await waitPiece(page, 'b7', 'white pawn');
    await waitPiece(page, 'a8', 'black rook');
    assert.equal(await statusText(page), 'Tocca al Bianco');
    assert.equal((await page.locator('.tab-panel:not([hidden]) .move-list button.move').count()), TO_B7.length);

    await clickMove(page, 'b7', 'a8');
    await chooser.waitFor({ state: 'visible' });
    // Settings changes (the theme, there and back; the core sends the position after each) leave it open.
    const themeToggle = page.locator('#app-header').getByRole('button', { name: /^Tema / });
    for (const title of ['Tema chiaro', 'Tema scuro']) {
      await themeToggle.click();
      await waitValue(page, (button) => button.title, await themeToggle.elementHandle(), title, 'theme button');
    }
    assert.equal(await chooser.isVisible(), true);
    await chooser.getByRole('button', { name: 'Promuovi a cavallo' }).click();
    await chooser.waitFor({ state: 'detached' });
    await waitSpoken(page, 'Bianco: Pedone prende a8, promozione a cavallo');
    await waitPiece(page, 'a8', 'white knight');
    await waitPiece(page, 'b7', null);
    await waitMainLine(page, ['a4', 'b5', 'axb5', 'a6', 'bxa6', 'Bb7', 'axb7', 'Nc6', 'bxa8=N']);
    assert.equal(await statusText(page), 'Tocca al Nero');
  }),
);
