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
  }),
);

test(
  'a piece set shows its packed images and a board theme its colours',
  withApp(() => browser, async ({ page }) => {
    const kingImage = () => getComputedStyle(document.querySelector('#board piece.white.king')).backgroundImage;
    const squares = () => getComputedStyle(document.querySelector('#board cg-board')).backgroundColor;
    const before = await page.evaluate(kingImage);
    assert.doesNotMatch(before, /pieces\/merida/);
    assert.equal(await page.evaluate(squares), 'rgb(181, 136, 99)');

    await selectTab(page, 'Impostazioni');
    await page.getByRole('combobox', { name: 'Set di pezzi' }).selectOption({ label: 'Merida' });
    const image = await waitValue(page, kingImage, null, /\/pieces\/merida\/wK\.svg/, 'white king image');
    const url = /url\("?([^")]+)"?\)/.exec(image)[1];
    const answer = await page.evaluate((address) => fetch(address).then((r) => [r.status, r.headers.get('content-type')]), url);
    assert.deepEqual(answer, [200, 'image/svg+xml']);
    assert.match(await page.evaluate(() => getComputedStyle(document.querySelector('#board piece.black.pawn')).backgroundImage), /\/pieces\/merida\/bP\.svg/);

    await page.getByRole('combobox', { name: 'Scacchiera', exact: true }).selectOption({ label: 'Verde' });
    await waitValue(page, squares, null, 'rgb(118, 150, 86)', 'dark squares');
    const coordinates = await page.evaluate(() =>
      [...document.querySelectorAll('#board coords.files coord')].slice(0, 2).map((coord) => getComputedStyle(coord).color),
    );
    assert.deepEqual(coordinates, ['rgb(238, 238, 210)', 'rgb(118, 150, 86)']);
  }),
);
