// Questions answered both ways: "Annulla" changes nothing, "OK" does it. One is asked by the core over the
// bridge, the other by the page itself.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { playMoves, waitCurrentMove, waitMainLine } from './support/board.mjs';
import { launchBrowser, statusText, waitText, waitValue, withApp } from './support/browser.mjs';
import { chooseSegment, playTwoPlayers, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

// Waits for the question, checks its text and the button it starts on, and answers it with `choice` ("OK" or
// "Annulla").
async function answer(page, question, choice, focused = 'OK') {
  const dialog = page.getByRole('dialog');
  await dialog.waitFor({ state: 'visible' });
  assert.equal(await dialog.locator('p').textContent(), question);
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), focused);
  await dialog.getByRole('button', { name: choice, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

test(
  'taking back a move that has followers asks first',
  withApp(() => browser, async ({ page }) => {
    await playTwoPlayers(page);
    await playMoves(page, [['e2', 'e4'], ['e7', 'e5'], ['g1', 'f3']]);
    await page.locator('#nav-bar').getByRole('button', { name: 'Mossa precedente (←)' }).click();
    await page.locator('#nav-bar').getByRole('button', { name: 'Mossa precedente (←)' }).click();
    await waitCurrentMove(page, 'e4');
    const undo = page.getByRole('button', { name: 'Annulla mossa', exact: true });
    const question = 'Eliminare questa mossa e tutte quelle che la seguono?';

    await undo.click();
    await answer(page, question, 'Annulla', 'Annulla');
    // A call made after the answer sees the game unchanged.
    await page.locator('#nav-bar').getByRole('button', { name: 'Fine (End)' }).click();
    await waitCurrentMove(page, 'Nf3');
    await waitMainLine(page, ['e4', 'e5', 'Nf3']);

    await page.locator('#nav-bar').getByRole('button', { name: 'Mossa precedente (←)' }).click();
    await waitCurrentMove(page, 'e5');
    await undo.click();
    await answer(page, question, 'OK', 'Annulla');
    await waitMainLine(page, ['e4']);
    await waitCurrentMove(page, 'e4');
    await waitText(page, '#status-left', 'Tocca al Nero');
  }),
);

test(
  'resigning against Quorvel asks first',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Gioca');
    await chooseSegment(page, 'Modalità', 'Contro Quorvel');
    // Whether Quorvel answers or not, the user may resign once a move is on the board.
    await playMoves(page, [['e2', 'e4']]);
    const resign = page.getByRole('button', { name: 'Abbandona', exact: true });
    const question = 'Vuoi abbandonare la partita?';

    // Resigning ends the game: the question starts on "Annulla".
    await resign.click();
    await answer(page, question, 'Annulla', 'Annulla');
    // Turning the board goes through the core after anything the answer might have sent.
    await page.getByRole('button', { name: 'Gira', exact: true }).click();
    await waitValue(page, () => document.querySelector('#board.orientation-black') !== null, null, true, 'turned');
    assert.match(await statusText(page), /^Tocca al /);
    assert.equal(await page.locator('#game-over').isVisible(), false);

    await resign.click();
    await answer(page, question, 'OK', 'Annulla');
    await waitText(page, '#status-left', 'Il Bianco ha abbandonato. Vince il Nero.');
    await waitText(page, '#game-over-result', '0-1');
    assert.equal(await resign.isDisabled(), true);
  }),
);
