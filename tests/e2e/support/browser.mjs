// Headless Chromium on the served page, and waits that report what they saw when they give up.

import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const CHROMIUM = process.env.QUORVEL_CHROMIUM ?? '/usr/bin/chromium';
export const WAIT_MS = 5000;

export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      // Containers often give /dev/shm only 64 MiB, too little for the renderer.
      '--disable-dev-shm-usage',
    ],
  });
}

// Opens the page of `server` in a fresh browser context and waits until the core's snapshot is drawn.
// `prepare` gets the context before the page is loaded.
export async function openPage(browser, server, { prepare } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  await prepare?.(context);
  const page = await context.newPage();
  recordMessages(page);
  page.setDefaultTimeout(WAIT_MS);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await pageReady(page);
  return { page, context, errors };
}

// With QUORVEL_RECORD_MESSAGES=FILE every message the page sends to the core is appended to FILE, one a
// line: the bridge's fuzz seeds are made from such a recording (tools/fuzz/page_message_seeds.mjs).
function recordMessages(page) {
  const file = process.env.QUORVEL_RECORD_MESSAGES;
  if (!file) return;
  page.on('websocket', (socket) => {
    socket.on('framesent', ({ payload }) => appendFileSync(file, `${payload}\n`));
  });
}

// The status bar's left part is empty until the first snapshot has been drawn.
export async function pageReady(page) {
  await page.waitForFunction(() => (document.getElementById('status-left')?.textContent ?? '') !== '');
}

export async function reload(page) {
  await page.reload();
  await pageReady(page);
}

// A test on a server and a page of its own: `body` gets { page, server }; the page must not throw.
// `browser` is a getter, as the browser is launched in the file's `before` hook; `options` go to openPage.
export function withApp(browser, body, options) {
  return async () => {
    const server = await startServer();
    let opened = null;
    try {
      opened = await openPage(browser(), server, options);
      await body({ page: opened.page, server });
      assert.deepEqual(opened.errors, [], 'the page threw');
    } finally {
      await opened?.context.close();
      await server.stop();
    }
  };
}

// Polls `read` (run in the page with `arg`) until it gives `expected` (a value, or a RegExp for text);
// on time-out fails with the last value read.
export async function waitValue(page, read, arg, expected, message = 'value') {
  const matches = (value) =>
    expected instanceof RegExp
      ? typeof value === 'string' && expected.test(value)
      : JSON.stringify(value) === JSON.stringify(expected);
  const deadline = Date.now() + WAIT_MS;
  let value;
  for (;;) {
    value = await page.evaluate(read, arg);
    if (matches(value)) return value;
    if (Date.now() > deadline) break;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  const wanted = expected instanceof RegExp ? String(expected) : JSON.stringify(expected);
  assert.fail(`${message}: waited for ${wanted}, last saw ${JSON.stringify(value)}`);
}

export function waitText(page, selector, expected) {
  const text = (sel) => document.querySelector(sel)?.textContent ?? null;
  return waitValue(page, text, selector, expected, `text of ${selector}`);
}

export const statusText = (page) => page.locator('#status-left').textContent();
