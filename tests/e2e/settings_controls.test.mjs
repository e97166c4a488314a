// The settings controls against the core's answers arriving while the user works them.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, waitValue, withApp } from './support/browser.mjs';
import { coreSnapshot } from './support/core_socket.mjs';
import { selectTab } from './support/panels.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

test(
  'a slider moved by quick key presses keeps every step',
  withApp(() => browser, async ({ page, server }) => {
    await selectTab(page, 'Impostazioni');
    const volume = page.getByRole('slider', { name: 'Volume' });
    assert.equal(await volume.inputValue(), '60');
    await volume.focus();
    for (let i = 0; i < 30; i++) await page.keyboard.press('ArrowRight');

    const shown = (input) => [input.value, input.closest('.slider-field').querySelector('.slider-value').textContent];
    await waitValue(page, shown, await volume.elementHandle(), ['90', '90%'], 'volume slider');
    assert.equal((await coreSnapshot(page, server.key)).settings.volume, 0.9);
    // Once the answers are in, the slider still shows the last step.
    assert.deepEqual(await volume.evaluate(shown), ['90', '90%']);
  }),
);
