// A user move to the board showing it, in headless Chromium against serve mode: from the input event of
// the move's second click to the first frame that shows the piece gone from its square (drawn by the page
// at once), and to the frame after the core's answer (the status bar names the other side).
// Usage: node bench/window/move_latency.mjs BUILD_DIR
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { median, startServe, tempFolder } from './common.mjs';

const [build = 'build'] = process.argv.slice(2);
const server = await startServe(join(build, 'host/app/quorvel-gui'), tempFolder('qv-latency-'));
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-dev-shm-usage'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
await page.goto(server.url);
await page.getByRole('button', { name: 'Due giocatori' }).click();
await page.waitForFunction(() => document.querySelector('cg-board piece'));

// A real opening line, then the knights back and forth (no repetition within the line).
const moves = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6', 'b5a4', 'g8f6', 'e1g1', 'f8e7', 'f1e1', 'b7b5',
  'a4b3', 'd7d6', 'c2c3', 'e8g8', 'h2h3', 'c6b8', 'd2d4', 'b8d7', 'b1d2', 'c8b7', 'b3c2', 'f8e8'];

async function squareCentre(square) {
  const box = await page.locator('cg-board').boundingBox();
  const orientationWhite = await page.evaluate(() => !document.querySelector('.cg-wrap.orientation-black'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const column = orientationWhite ? file : 7 - file;
  const row = orientationWhite ? 7 - rank : rank;
  return { x: box.x + (column + 0.5) * box.width / 8, y: box.y + (row + 0.5) * box.height / 8 };
}

const shown = [];
const confirmed = [];
for (const move of moves) {
  const from = move.slice(0, 2);
  const to = move.slice(2, 4);
  const before = await page.locator('#status-left').textContent();
  const watching = page.evaluate(([origin, statusBefore]) => new Promise((resolve) => {
    const times = {};
    const board = document.querySelector('cg-board');
    const originEmpty = () => ![...board.children].some((el) => el.tagName === 'PIECE' && el.cgKey === origin);
    const statusChanged = () => document.querySelector('#status-left').textContent !== statusBefore;
    let armed = false;
    document.addEventListener('mouseup', (event) => {
      if (!armed) { armed = true; return; }  // the first click selects the piece
      times.input = event.timeStamp;
      const frame = () => {
        const now = performance.now();
        if (times.shown === undefined && originEmpty()) times.shown = now;
        if (times.confirmed === undefined && statusChanged()) times.confirmed = now;
        if (times.shown !== undefined && times.confirmed !== undefined) resolve(times);
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }, { capture: true });
  }), [from, before]);
  for (const square of [from, to]) {
    const point = await squareCentre(square);
    await page.mouse.click(point.x, point.y);
  }
  const times = await watching;
  shown.push(times.shown - times.input);
  confirmed.push(times.confirmed - times.input);
}
await browser.close();
server.stop();
const round = (values) => values.map((value) => Math.round(value * 10) / 10);
console.log(JSON.stringify({ name: 'user move to the board showing it', moves: moves.length,
  shownMedianMs: Math.round(median(shown) * 10) / 10, shownMaxMs: Math.max(...round(shown)),
  confirmedMedianMs: Math.round(median(confirmed) * 10) / 10, confirmedMaxMs: Math.max(...round(confirmed)),
  goalMs: 16 }));
