// Small helpers for building the page's elements without a framework.

export type AttrValue = string | number | boolean | null | undefined;
export type Child = Node | string | null | undefined | false;

export function h<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attrs: Record<string, AttrValue> | null = null,
  ...children: Child[]
): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (attrs) {
    for (const [name, value] of Object.entries(attrs)) setAttr(element, name, value);
  }
  append(element, ...children);
  return element;
}

export function setAttr(element: Element, name: string, value: AttrValue): void {
  if (value === null || value === undefined || value === false) {
    element.removeAttribute(name);
  } else {
    element.setAttribute(name, value === true ? '' : String(value));
  }
}

export function append(parent: Node, ...children: Child[]): void {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    parent.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
  }
}

// Live regions read every write aloud, even of the text they already hold; so only a change is written.
export function setText(element: Element, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

export function clear(element: Element): void {
  while (element.firstChild) element.removeChild(element.firstChild);
}

export type ButtonKind = 'normal' | 'primary' | 'danger' | 'ghost';

export interface ButtonOptions {
  id?: string;
  kind?: ButtonKind;
  // Tooltip; it is also the accessible name when `label` is only a symbol.
  title?: string;
  ariaLabel?: string;
  className?: string;
  onClick: (event: MouseEvent) => void;
}

export function button(label: string, options: ButtonOptions): HTMLButtonElement {
  const kind = options.kind ?? 'normal';
  const classes = ['btn', `btn-${kind}`];
  if (options.className) classes.push(options.className);
  const element = h(
    'button',
    { type: 'button', id: options.id, class: classes.join(' '), title: options.title, 'aria-label': options.ariaLabel },
    label,
  );
  element.addEventListener('click', options.onClick);
  return element;
}

export function heading(text: string): HTMLHeadingElement {
  return h('h3', { class: 'section-head' }, text);
}

export function hint(text: string): HTMLParagraphElement {
  return h('p', { class: 'hint' }, text);
}

// Spinners turn in eight steps a turn, stepped by one timer for all of them, which stops once none is on
// the page. A CSS animation would have the web view recompute the page's style at every frame, even with
// steps: several percent of a core in a window that shows a spinner for as long as the engine analyses.
const SPINNER_STEP_MS = 100;
const turningSpinners = new Set<HTMLElement>();
// Spinners that have been on the page: once one leaves it, it is done with.
const shownSpinners = new WeakSet<HTMLElement>();
let spinnerTimer: ReturnType<typeof setInterval> | undefined;
let spinnerStep = 0;

function stepSpinners(): void {
  spinnerStep = (spinnerStep + 1) % 8;
  for (const element of turningSpinners) {
    if (element.isConnected) {
      shownSpinners.add(element);
      element.style.transform = `rotate(${spinnerStep * 45}deg)`;
    } else if (shownSpinners.has(element)) {
      turningSpinners.delete(element);
    }
  }
  if (turningSpinners.size === 0) {
    clearInterval(spinnerTimer);
    spinnerTimer = undefined;
  }
}

function reducedMotion(): boolean {
  return matchMedia('(prefers-reduced-motion: reduce)').matches;
}

// A spinner turns while it is on the page; once removed it stays still (make a new one to show again).
// `byData`: it turns only when its owner calls `turnSpinner`, as new data arrives, so that a spinner shown
// for minutes (the engine analysing) never draws the page faster than what it stands for changes.
export function spinner(byData = false): HTMLSpanElement {
  const element = h('span', { class: 'spinner', 'aria-hidden': 'true' });
  if (!byData && !reducedMotion()) {
    turningSpinners.add(element);
    spinnerTimer ??= setInterval(stepSpinners, SPINNER_STEP_MS);
  }
  return element;
}

// One step of a spinner made with `byData`.
export function turnSpinner(element: HTMLElement): void {
  if (reducedMotion()) return;
  const step = (Number(element.dataset.step ?? '0') + 1) % 8;
  element.dataset.step = String(step);
  element.style.transform = `rotate(${step * 45}deg)`;
}

export function show(element: HTMLElement, visible: boolean): void {
  element.hidden = !visible;
}

// Dispatched on the document whenever a side tab is shown.
export const TAB_SHOWN_EVENT = 'quorvel:tab-shown';

// True while the element is not displayed because it, or a tab panel around it, is hidden.
export function inHiddenPanel(element: HTMLElement): boolean {
  return !element.isConnected || element.closest('[hidden]') !== null;
}
