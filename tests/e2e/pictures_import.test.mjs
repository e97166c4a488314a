// The moves tab's picture export and online import sections in serve mode. No test reaches the network:
// the import is driven only with input that is refused before anything is sent.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, test } from 'node:test';
import { launchBrowser, waitText, withApp } from './support/browser.mjs';
import { selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

async function download(page, label) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: label, exact: true }).click(),
  ]);
  return { name: file.suggestedFilename(), bytes: await readFile(await file.path()) };
}

test(
  '"Scarica immagine" and "Scarica GIF" save the pictures the core drew',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Mosse');
    const png = await download(page, 'Scarica immagine');
    assert.equal(png.name, 'scacchiera.png');
    assert.deepEqual([...png.bytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
    await waitText(page, '#picture-export .section-message', 'Scaricato scacchiera.png.');

    await page.getByRole('spinbutton', { name: 'ms per mossa' }).fill('50');
    const gif = await download(page, 'Scarica GIF');
    assert.equal(gif.name, 'partita.gif');
    assert.equal(gif.bytes.subarray(0, 6).toString('latin1'), 'GIF89a');
    await waitText(page, '#picture-export .section-message', 'Scaricato partita.gif (1 posizione, 100 ms per mossa).');
    assert.equal(await page.getByRole('spinbutton', { name: 'ms per mossa' }).inputValue(), '100');
  }),
);

test(
  '"Scarica PGN" hands the core\'s PGN to the browser under the name it reports',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Mosse');
    const pgn = await download(page, 'Scarica PGN');
    assert.match(pgn.name, /\.pgn$/);
    assert.match(pgn.bytes.toString('utf8'), /\[Event "/);
    await waitText(page, '#pgn-message', `Scaricato ${pgn.name}.`);
  }),
);

test(
  'the import box refuses what it cannot download, with the reason',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Mosse');
    const field = page.locator('#online-input');
    assert.equal(await field.getAttribute('placeholder'), 'URL della partita (lichess.org/…) oppure nome utente');
    assert.equal(await page.getByRole('spinbutton', { name: 'Numero di partite' }).inputValue(), '10');
    assert.equal(await page.locator('#online-cancel').isHidden(), true);

    await field.fill('@/anna');
    await field.press('Enter');
    await waitText(page, '#online-import .section-message', 'Non è né un URL di partita né un nome utente valido.');
    assert.equal(await page.locator('#online-import .section-message.error').count(), 1);

    await field.fill('https://example.org/abcd1234');
    await page.getByRole('button', { name: 'Scarica', exact: true }).click();
    await waitText(
      page,
      '#online-import .section-message',
      'URL non supportato: sono accettati solo lichess.org e chess.com.',
    );
  }),
);
