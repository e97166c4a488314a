// Theme, piece set and board colours, switched from the header and the settings panel.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, waitValue, withApp } from './support/browser.mjs';
import { chooseSegment, selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const DARK_BACKGROUND = 'rgb(18, 20, 26)';
const LIGHT_BACKGROUND = 'rgb(236, 239, 244)';

function waitBackground(page, colour) {
  return waitValue(page, () => getComputedStyle(document.body).backgroundColor, null, colour, 'window background');
}

test(
  'the theme switches from the header button and from the settings',
  withApp(() => browser, async ({ page }) => {
    await waitBackground(page, DARK_BACKGROUND);
    // The status line is a live region: the events of a theme change must not write its text again.
    await page.evaluate(() => {
      window.statusWrites = 0;
      const count = (records) => (window.statusWrites += records.length);
      const options = { childList: true, characterData: true, subtree: true };
      new MutationObserver(count).observe(document.getElementById('status-left'), options);
    });
    const toggle = page.locator('#app-header').getByRole('button', { name: /^Tema / });
    await toggle.click();
    await waitBackground(page, LIGHT_BACKGROUND);
    assert.equal(await toggle.getAttribute('title'), 'Tema chiaro');
    assert.equal(
      await page.evaluate(() => getComputedStyle(document.getElementById('app-header')).backgroundColor),
      'rgb(255, 255, 255)',
    );

    await selectTab(page, 'Impostazioni');
    const themeGroup = page.getByRole('group', { name: 'Tema', exact: true });
    assert.equal(await themeGroup.getByRole('button', { name: 'Chiaro' }).getAttribute('aria-pressed'), 'true');
    await chooseSegment(page, 'Tema', 'Scuro');
    await waitBackground(page, DARK_BACKGROUND);
    assert.equal(await toggle.getAttribute('title'), 'Tema scuro');
    assert.equal(await page.evaluate(() => window.statusWrites), 0);
  }),
);

// Runs in the page: a computed style property of the first element matching `selector`.
function computed({ selector, property }) {
  return getComputedStyle(document.querySelector(selector))[property];
}

test(
  'a piece set shows its packed images and a board theme its colours',
  withApp(() => browser, async ({ page }) => {
    const whiteKing = { selector: '#board piece.white.king', property: 'backgroundImage' };
    const blackPawn = { selector: '#board piece.black.pawn', property: 'backgroundImage' };
    const darkSquares = { selector: '#board cg-board', property: 'backgroundColor' };
    assert.doesNotMatch(await page.evaluate(computed, whiteKing), /pieces\/merida/);
    assert.equal(await page.evaluate(computed, darkSquares), 'rgb(181, 136, 99)');

    await selectTab(page, 'Impostazioni');
    await page.getByRole('combobox', { name: 'Set di pezzi' }).selectOption({ label: 'Merida' });
    const image = await waitValue(page, computed, whiteKing, /\/pieces\/merida\/wK\.svg/, 'white king image');
    assert.match(await page.evaluate(computed, blackPawn), /\/pieces\/merida\/bP\.svg/);
    // The picture itself is served.
    const url = /url\("?([^")]+)"?\)/.exec(image)[1];
    const fetched = (address) => fetch(address).then((r) => [r.status, r.headers.get('content-type')]);
    const [status, type] = await page.evaluate(fetched, url);
    assert.equal(status, 200);
    assert.match(type, /^image\/svg\+xml/);

    await page.getByRole('combobox', { name: 'Scacchiera', exact: true }).selectOption({ label: 'Verde' });
    await waitValue(page, computed, darkSquares, 'rgb(118, 150, 86)', 'dark squares');
    // The file letters take the square colours too: "a" the light one, "b" the dark one.
    const letter = (n) => ({ selector: `#board coords.files coord:nth-child(${n})`, property: 'color' });
    assert.equal(await page.evaluate(computed, letter(1)), 'rgb(238, 238, 210)');
    assert.equal(await page.evaluate(computed, letter(2)), 'rgb(118, 150, 86)');
  }),
);
