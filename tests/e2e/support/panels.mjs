// The side column and its controls, reached by their visible names.

import { waitValue } from './browser.mjs';

export async function selectTab(page, label) {
  const tab = page.getByRole('tab', { name: label, exact: true });
  await tab.click();
  await waitValue(page, (name) => document.querySelector('[role="tab"][aria-selected="true"]')?.textContent, label, label, 'selected tab');
}

export function selectedTab(page) {
  return page.evaluate(() => document.querySelector('[role="tab"][aria-selected="true"]')?.textContent ?? null);
}

// Presses a segment of the labelled group (such as "Modalità") and waits until the core has taken it.
export async function chooseSegment(page, group, label) {
  const segment = page.getByRole('group', { name: group, exact: true }).getByRole('button', { name: label, exact: true });
  await segment.click();
  await waitValue(page, (element) => element.getAttribute('aria-pressed'), await segment.elementHandle(), 'true', `${label} pressed`);
}

export async function playTwoPlayers(page) {
  await selectTab(page, 'Gioca');
  await chooseSegment(page, 'Modalità', 'Due giocatori');
}
