// The engine end to end in serve mode: Quorvel answers a move with the clocks running, analysis shows its
// lines, arrows and the evaluation bar, a killed engine is brought back with "Riprova", and a reloaded page
// finds the analysis still running.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mainLine, playMoves } from './support/board.mjs';
import { launchBrowser, reload, waitText, waitValue, withApp } from './support/browser.mjs';
import { chooseSegment, selectTab } from './support/panels.mjs';
import { descendants } from './support/processes.mjs';

// The real engine loads and searches in a few seconds at most on a busy machine.
const ENGINE_MS = 30000;

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

function waitEngine(page, predicate, arg, message) {
  return page.waitForFunction(predicate, arg, { timeout: ENGINE_MS }).catch(async (error) => {
    const pill = await page.locator('#engine-pill').textContent();
    const status = await page.locator('#status-right').textContent();
    throw new Error(`${message}: ${error.message} (pill "${pill}", status "${status}")`);
  });
}

const waitReady = (page) =>
  waitEngine(page, () => document.querySelector('#engine-pill')?.textContent === 'Quorvel pronto', null, 'engine ready');

// Runs in the page: the analysis lines shown, as "score d<depth> moves...".
function readLines() {
  return [...document.querySelectorAll('#analysis-lines .analysis-line:not([hidden])')].map((row) =>
    [...row.querySelectorAll('.score-badge, .line-depth, .line-item:not([hidden]) .line-move')]
      .map((part) => part.textContent)
      .join(' '),
  );
}

function waitLines(page, count) {
  return waitEngine(
    page,
    (wanted) => document.querySelectorAll('#analysis-lines .analysis-line:not([hidden])').length >= wanted,
    count,
    `${count} analysis lines`,
  );
}

async function setNumber(page, id, value) {
  const input = page.locator(`#${id}`);
  await input.fill(String(value));
  await input.press('Enter');
  await input.blur();
  await waitValue(page, (sel) => document.querySelector(sel)?.value, `#${id}`, String(value), id);
}

async function startAnalysis(page, lines = 3) {
  await selectTab(page, 'Gioca');
  await chooseSegment(page, 'Modalità', 'Analisi libera');
  await selectTab(page, 'Analisi');
  await chooseSegment(page, 'Linee (MultiPV)', String(lines));
  await waitValue(page, () => document.querySelector('#setting-analysisOn')?.checked, null, true, 'analysis on');
  await waitReady(page);
  await waitLines(page, lines);
}

async function engineProcess(server) {
  const engines = (await descendants(server.pid)).filter((process) => /stockfish|quorvel-19|engine/i.test(process.command));
  assert.ok(engines.length > 0, 'the engine process runs');
  return engines[0];
}

test(
  'Quorvel answers a move on a clock, and the clocks run',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Gioca');
    await chooseSegment(page, 'Modalità', 'Contro Quorvel');
    await chooseSegment(page, 'Limite di riflessione', 'Profondità fissa');
    await setNumber(page, 'setting-moveDepth', 1);
    // The presets are the core's, with their tooltips.
    await page.locator('#setting-clockOn').check();
    const presets = page.getByRole('group', { name: 'Cadenza', exact: true }).getByRole('button');
    await waitValue(
      page,
      () => [...document.querySelectorAll('[role="group"][aria-label="Cadenza"] button')].map((b) => b.textContent),
      null,
      ['1+0', '3+2', '5+0', '10+5', 'Personalizzato'],
      'clock presets',
    );
    assert.equal(await presets.nth(1).getAttribute('title'), '3 min + 2 s per mossa');
    // With a clock the engine manages its own time (the depth is not used): the shortest control answers soonest.
    await chooseSegment(page, 'Cadenza', '1+0');
    await waitText(page, '#clock-white .clock-time', '1:00');
    await waitText(page, '#clock-black .clock-time', '1:00');
    await waitReady(page);

    await playMoves(page, [['e2', 'e4']]);
    await waitEngine(page, () => document.querySelectorAll('#panel-play .move-grid > button.move').length === 2, null, 'reply');
    assert.equal((await mainLine(page)).length, 2);
    // Black was charged for its thought; now White's time flows.
    await waitValue(page, () => document.querySelector('#clock-white')?.classList.contains('running'), null, true, 'white runs');
    assert.equal(await page.locator('#clock-black').evaluate((box) => box.classList.contains('running')), false);
    const before = await page.locator('#clock-white .clock-time').textContent();
    await waitValue(
      page,
      (shown) => document.querySelector('#clock-white .clock-time')?.textContent !== shown,
      before,
      true,
      'white clock ticking',
    );
    assert.equal(await page.getByRole('timer', { name: 'Orologio di gioco' }).isVisible(), true);
  }),
);

test(
  'analysis shows lines, arrows and the bar, and a clicked move plays its line',
  withApp(() => browser, async ({ page }) => {
    await startAnalysis(page, 3);
    const lines = await page.evaluate(readLines);
    assert.ok(lines.length >= 3, `three lines: ${lines.join(' | ')}`);
    for (const line of lines) assert.match(line, /^(\+|-)?(\d+\.\d\d|M\d+) d\d+ \S+/);
    // White moves first from the start: every line begins with a numbered White move.
    assert.equal(await page.locator('#analysis-lines .analysis-line .move-number').first().textContent(), '1.');

    await waitValue(page, () => document.querySelectorAll('#board svg.cg-shapes g line').length >= 3, null, true, 'three arrows');
    const bar = page.locator('#eval-bar');
    assert.equal(await bar.isVisible(), true);
    await waitValue(page, () => document.querySelector('#eval-bar .eval-label')?.textContent !== '–', null, true, 'bar label');
    assert.match(await bar.getAttribute('title'), /^Valutazione: .+ \(punto di vista del Bianco\)$/);
    const size = await bar.boundingBox();
    const board = await page.locator('#board-area').boundingBox();
    assert.equal(Math.round(size.width), 26);
    assert.ok(Math.abs(size.height - board.height) < 1, `bar ${size.height} beside board ${board.height}`);

    // The second move of the first line plays both moves.
    await page.locator('#analysis-lines .analysis-line').first().locator('.line-move').nth(1).click();
    await selectTab(page, 'Mosse');
    await waitValue(page, () => document.querySelectorAll('#panel-moves .move-grid > button.move').length, null, 2, 'line played');
    await selectTab(page, 'Analisi');
    await waitLines(page, 3);
    assert.equal(await page.locator('#analysis-lines .analysis-line .move-number').first().textContent(), '2.');

    // Arrows off: none drawn, while the lines stay.
    await page.locator('#analysis-showArrow').uncheck();
    await waitValue(page, () => document.querySelectorAll('#board svg.cg-shapes g line').length, null, 0, 'no arrows');
    await page.locator('#setting-analysisOn').uncheck();
    await waitText(page, '#analysis-note', 'Analisi disattivata. Attiva "Analisi continua" per vedere le linee dell\'engine.');
  }),
);

test(
  'a killed engine shows the alert, and "Riprova" brings it back with the game intact',
  withApp(() => browser, async ({ page, server }) => {
    await startAnalysis(page, 1);
    await page.locator('#analysis-lines .analysis-line').first().locator('.line-move').nth(1).click();
    await waitLines(page, 1);
    await selectTab(page, 'Mosse');
    await waitValue(page, () => document.querySelectorAll('#panel-moves .move-grid > button.move').length, null, 2, 'line played');
    const moves = await mainLine(page);

    process.kill((await engineProcess(server)).pid, 'SIGKILL');
    const alert = page.locator('#engine-alert');
    await alert.waitFor({ state: 'visible', timeout: ENGINE_MS });
    // An engine that ended while in use says so, with how it ended.
    assert.match(await alert.textContent(), /^⚠ Quorvel si è interrotto: .+terminato dal segnale 9 \(SIGKILL\)\. Puoi comunque usare la scacchiera in modalità "Due giocatori"\./);
    await waitText(page, '#engine-pill .pill-text', 'Quorvel: errore');
    await waitText(page, '#status-right', '⚠ Engine non disponibile');

    await page.getByRole('button', { name: 'Riprova', exact: true }).click();
    await waitReady(page);
    await alert.waitFor({ state: 'hidden' });
    assert.deepEqual(await mainLine(page), moves);
    await selectTab(page, 'Analisi');
    await waitLines(page, 1);
  }),
);

test(
  'a page reloaded while analysing finds the analysis going on',
  withApp(() => browser, async ({ page }) => {
    await startAnalysis(page, 2);
    await reload(page);
    await waitLines(page, 2);
    await waitEngine(
      page,
      () => /^Analisi (in corso|completata)/.test(document.querySelector('#status-right')?.textContent ?? ''),
      null,
      'status shows the analysis',
    );
    assert.equal(await page.locator('#status-right .spinner').count() <= 1, true);
  }),
);

test(
  'a browser page cannot choose an engine executable',
  withApp(() => browser, async ({ page }) => {
    await selectTab(page, 'Impostazioni');
    const choice = page.locator('#settings-engine-choice');
    await waitValue(page, () => document.querySelector('#settings-engine-choice')?.value, null, 'builtin', 'choice shown');
    assert.equal(await choice.locator('option[value="other"]').isDisabled(), true);
    assert.equal(await choice.locator('option[value="other"]').textContent(), 'Altro motore UCI…');
    await waitText(page, '#panel-settings .engine-choice .hint:not(#settings-engine-name)',
      'Nel browser non si può scegliere un programma: avvia quorvel-gui con QUORVEL_ENGINE=/percorso.');
  }),
);
