// The form controls of the panels. Each is bound to one settings key: it writes the key through the
// core (which validates and clamps) and `refresh` shows the stored value again without writing. Whether it
// is shown and enabled, its choices and its range are the core's settings form.

import { h } from '../dom';
import {
  settingWrite,
  type SettingField,
  type SettingKey,
  type SettingKeyOf,
  type SettingsPart,
} from '../parts/settings_parts';
import type { Store } from '../store';

// The settings as the controls show them: none before the core sent them.
export type ShownSettings = Partial<SettingsPart>;

export interface Control {
  element: HTMLElement;
  refresh(settings: ShownSettings): void;
}

interface Common<K extends SettingKey> {
  store: Store;
  key: K;
  label: string;
  // The element's id when the same setting has a control in two panels; else one made from the key.
  id?: string;
  title?: string;
  // Defaults to `setSetting {key, value}`.
  write?: (value: SettingsPart[K]) => Promise<unknown>;
}

function writer<K extends SettingKey>(options: Common<K>): (value: SettingsPart[K]) => Promise<unknown> {
  return (value) => {
    const sent = options.write ? options.write(value) : options.store.call('setSetting', settingWrite(options.key, value));
    return sent.catch(() => undefined);
  };
}

function controlId(key: string): string {
  return `setting-${key}`;
}

// The key's field of the core's form; none before the core sent it.
function fieldOf<K extends SettingKey>(options: Common<K>): SettingField<SettingsPart[K]> | undefined {
  return options.store.state.settingsForm?.[options.key] as SettingField<SettingsPart[K]> | undefined;
}

// Shows or hides the control and enables or disables its input as the form says.
function applyField(field: SettingField | undefined, element: HTMLElement, input?: HTMLInputElement | HTMLSelectElement): void {
  element.hidden = field?.shown === false;
  if (!input) return;
  const enabled = field?.enabled !== false;
  input.disabled = !enabled;
  element.classList.toggle('disabled', !enabled);
}

export interface SegmentOption<V = string | number> {
  value: V;
  label: string;
  title?: string;
}

type SegmentOptions<V> = ReadonlyArray<SegmentOption<V>>;

// The buttons are the choices of the key's form field, or the list `options` reads (another list the core
// sends); they are rebuilt only when the list says something else, so that a button keeps its element (and
// the focus) across updates.
export function segmented<K extends SettingKeyOf<string | number>>(
  options: Common<K> & { options?: () => SegmentOptions<SettingsPart[K]> },
): Control {
  const write = writer(options);
  const group = h('div', { id: options.id ?? controlId(options.key), class: 'segmented', role: 'group', 'aria-label': options.label });
  const list = (): SegmentOptions<SettingsPart[K]> =>
    options.options?.() ??
    (fieldOf(options)?.choices ?? []).map((choice) => ({ value: choice.value, label: choice.label, title: choice.tooltip }));
  let shownList: string | null = null;
  let buttons: Array<{ option: SegmentOption<SettingsPart[K]>; element: HTMLButtonElement }> = [];
  const fill = () => {
    const current = list();
    const described = JSON.stringify(current);
    if (described === shownList) return;
    shownList = described;
    buttons = current.map((option) => {
      const element = h(
        'button',
        { type: 'button', class: 'segment', title: option.title, 'data-value': String(option.value), 'aria-pressed': 'false' },
        option.label,
      );
      element.addEventListener('click', () => write(option.value));
      return { option, element };
    });
    group.replaceChildren(...buttons.map((button) => button.element));
  };
  fill();
  return {
    element: group,
    refresh(settings) {
      fill();
      applyField(fieldOf(options), group);
      for (const { option, element } of buttons) {
        const active = settings[options.key] === option.value;
        element.classList.toggle('active', active);
        element.setAttribute('aria-pressed', String(active));
      }
    },
  };
}

export interface Limits {
  min: number;
  max: number;
  step?: number;
}

// The range of the key's form field; none before the core sent it shows no bounds.
function limitsOf(field: SettingField | undefined): Limits | undefined {
  if (field?.min === undefined || field.max === undefined) return undefined;
  return { min: field.min, max: field.max, step: field.step };
}

// The range scaled for a slider that shows a fraction as a percentage.
function scaled(limits: Limits | undefined, scale: number): Limits | undefined {
  if (!limits) return undefined;
  return { min: limits.min * scale, max: limits.max * scale, step: (limits.step ?? 1) * scale };
}

function applyLimits(input: HTMLInputElement, limits: Limits | undefined): void {
  const set = (name: string, value: number | undefined) => {
    const text = value === undefined ? null : String(value);
    if (input.getAttribute(name) !== text) {
      if (text === null) input.removeAttribute(name);
      else input.setAttribute(name, text);
    }
  };
  set('min', limits?.min);
  set('max', limits?.max);
  set('step', limits?.step ?? 1);
}

export function slider<K extends SettingKeyOf<number>>(
  options: Common<K> & {
    // A fraction shown as a whole percentage ("60%"), its range scaled with it.
    percent?: boolean;
    // Called with every position the user moves to, as the setting's value.
    onMove?: (value: number) => void;
  },
): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const value = h('span', { class: 'slider-value' });
  const input = h('input', { id, type: 'range', title: options.title });
  const label = h('label', { for: id }, options.label);
  const field = h('div', { class: 'slider-field', title: options.title }, h('div', { class: 'field-head' }, label, value), input);
  const scale = options.percent ? 100 : 1;
  const format = (position: number): string => (options.percent ? `${position}%` : String(position));

  // While the user moves the slider (pointer held, or writes not yet answered) the stored value lags behind
  // it, so it is shown only once the movement has ended.
  let stored: ShownSettings = {};
  let pointerHeld = false;
  let writesOpen = 0;
  const show = () => {
    if (pointerHeld || writesOpen > 0) return;
    const current = Math.round(Number(stored[options.key]) * scale);
    if (Number.isFinite(current)) input.value = String(current);
    value.textContent = format(Number(input.value));
  };
  input.addEventListener('pointerdown', () => {
    pointerHeld = true;
  });
  const release = () => {
    if (!pointerHeld) return;
    pointerHeld = false;
    show();
  };
  // The pointer may be let go anywhere on the page.
  document.addEventListener('pointerup', release, true);
  document.addEventListener('pointercancel', release, true);
  input.addEventListener('input', () => {
    const number = Number(input.value);
    value.textContent = format(number);
    options.onMove?.(number / scale);
    writesOpen += 1;
    write((number / scale) as SettingsPart[K]).then(() => {
      writesOpen -= 1;
      stored = options.store.state.settings ?? stored;
      show();
    });
  });
  input.addEventListener('change', show);
  input.addEventListener('blur', release);

  return {
    element: field,
    refresh(settings) {
      stored = settings;
      const form = fieldOf(options);
      // The limits come before the value, which the browser would otherwise clamp to the old ones (a stored
      // value beyond what the engine allows shows at the bound in force).
      applyLimits(input, scaled(limitsOf(form), scale));
      show();
      applyField(form, field, input);
    },
  };
}

export function numberField<K extends SettingKeyOf<number>>(
  // `rangeTitle` gives the tooltip from the range, once the core sent it.
  options: Common<K> & { unit?: string; rangeTitle?: (limits: Limits) => string },
): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const input = h('input', {
    id,
    type: 'number',
    class: 'number-input',
    inputmode: 'numeric',
  });
  const field = h(
    'div',
    { class: 'number-field', title: options.title },
    h('label', { for: id }, options.label),
    h('span', { class: 'number-box' }, input, options.unit ? h('span', { class: 'unit' }, options.unit) : null),
  );
  let stored: ShownSettings = {};
  let limits: Limits | undefined;
  const show = () => {
    input.value = stored[options.key] === undefined ? '' : String(stored[options.key]);
  };
  const control: Control = {
    element: field,
    refresh(settings) {
      stored = settings;
      const form = fieldOf(options);
      limits = limitsOf(form);
      applyLimits(input, limits);
      if (limits && options.rangeTitle) field.title = options.rangeTitle(limits);
      // A value being typed is not overwritten by an unrelated change.
      if (document.activeElement !== input) show();
      applyField(form, field, input);
    },
  };
  input.addEventListener('change', () => {
    const text = input.value.trim();
    const number = Number(text);
    if (text === '' || !Number.isFinite(number)) {
      show();
      return;
    }
    // The core refuses values outside the range, so the entry is brought into it first (integer
    // settings only). The stored value may then be unchanged and no settings event would show it.
    const rounded = Math.round(number);
    const allowed = limits ? Math.min(limits.max, Math.max(limits.min, rounded)) : rounded;
    write(allowed as SettingsPart[K]).then(() => {
      stored = options.store.state.settings ?? stored;
      show();
    });
  });
  input.addEventListener('blur', show);
  return control;
}

export function checkField<K extends SettingKeyOf<boolean>>(options: Common<K>): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const input = h('input', { id, type: 'checkbox' });
  input.addEventListener('change', () => write(input.checked as SettingsPart[K]));
  const field = h('label', { class: 'check-field', title: options.title, for: id }, input, h('span', null, options.label));
  return {
    element: field,
    refresh(settings) {
      input.checked = settings[options.key] === true;
      applyField(fieldOf(options), field, input);
    },
  };
}

type Choices = ReadonlyArray<{ value: string; label: string }>;

const NO_CHOICES: Choices = [];

// The options are the choices of the key's form field.
export function choiceField<K extends SettingKeyOf<string>>(options: Common<K>): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const select = h('select', { id });
  const choices = (): Choices => (fieldOf(options)?.choices as Choices | undefined) ?? NO_CHOICES;
  let shownChoices: string | null = null;
  const fill = () => {
    const current = choices();
    const described = JSON.stringify(current);
    if (described === shownChoices) return;
    shownChoices = described;
    select.replaceChildren(...current.map((option) => h('option', { value: option.value }, option.label)));
  };
  fill();
  select.addEventListener('change', () => write(select.value as SettingsPart[K]));
  const field = h('div', { class: 'choice-field', title: options.title }, h('label', { for: id }, options.label), select);
  return {
    element: field,
    refresh(settings) {
      fill();
      select.value = String(settings[options.key] ?? '');
      applyField(fieldOf(options), field, select);
    },
  };
}

// A group of controls with its headings and hints, shown while any of its controls is.
export function group(...children: Array<Control | HTMLElement>): Control {
  const element = h('div', { class: 'control-group' });
  const controls: Control[] = [];
  for (const child of children) {
    if (child instanceof HTMLElement) {
      element.appendChild(child);
    } else {
      element.appendChild(child.element);
      controls.push(child);
    }
  }
  return {
    element,
    refresh(settings) {
      for (const control of controls) control.refresh(settings);
      element.hidden = controls.every((control) => control.element.hidden);
    },
  };
}
