// The side column and its controls, reached by their visible names.

import { waitValue } from './browser.mjs';

export async function selectTab(page, label) {
  const tab = page.getByRole('tab', { name: label, exact: true });
  await tab.click();
  await waitValue(page, readSelectedTab, null, label, 'selected tab');
}

function readSelectedTab() {
  return document.querySelector('[role="tab"][aria-selected="true"]')?.textContent ?? null;
}

export function selectedTab(page) {
  return page.evaluate(readSelectedTab);
}

// Presses a segment of the labelled group (such as "Modalità") and waits until the core has taken it.
export async function chooseSegment(page, group, label) {
  const segments = page.getByRole('group', { name: group, exact: true });
  const segment = segments.getByRole('button', { name: label, exact: true });
  await segment.click();
  const pressed = (element) => element.getAttribute('aria-pressed');
  await waitValue(page, pressed, await segment.elementHandle(), 'true', `${label} pressed`);
}

export async function playTwoPlayers(page) {
  await selectTab(page, 'Gioca');
  await chooseSegment(page, 'Modalità', 'Due giocatori');
}
