// The settings controls against the core's answers arriving while the user works them.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, waitValue, withApp } from './support/browser.mjs';
import { coreSnapshot } from './support/core_socket.mjs';
import { chooseSegment, selectTab } from './support/panels.mjs';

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

test(
  'the play panel shows what the mode, the clock and the strength choice allow',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Gioca');
    await chooseSegment(page, 'Modalità', 'Contro Quorvel');
    const skill = page.getByRole('slider', { name: 'Livello (Skill Level)' });
    const elo = page.getByRole('slider', { name: 'ELO' });
    const limit = page.getByRole('checkbox', { name: 'Limita forza (UCI_LimitStrength)' });
    const moveTime = page.getByRole('spinbutton', { name: 'Tempo di riflessione' });
    const clock = page.getByRole('checkbox', { name: 'Orologio di gioco' });
    await skill.waitFor();
    assert.equal(await skill.isDisabled(), false);
    assert.equal(await elo.isDisabled(), true);
    await limit.check();
    await waitValue(page, (input) => input.disabled, await skill.elementHandle(), true, 'level disabled');
    assert.equal(await elo.isDisabled(), false);

    assert.equal(await moveTime.isVisible(), true);
    await clock.check();
    await moveTime.waitFor({ state: 'hidden' });

    await chooseSegment(page, 'Modalità', 'Analisi libera');
    await skill.waitFor({ state: 'hidden' });
    await clock.waitFor({ state: 'hidden' });
  }),
);
