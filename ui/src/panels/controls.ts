// The form controls of the panels. Each is bound to one settings key: it writes the key through the
// core (which validates and clamps) and `refresh` shows the stored value again without writing.

import { h } from '../dom';
import { settingWrite, type SettingKey, type SettingKeyOf, type SettingsPart } from '../parts/settings_parts';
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
  enabled?: (settings: ShownSettings) => boolean;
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

export interface SegmentOption<V = string | number> {
  value: V;
  label: string;
  title?: string;
}

type SegmentOptions<V> = ReadonlyArray<SegmentOption<V>>;

// `options` may be read anew at every refresh (lists the core sends); the buttons are rebuilt only when the
// list says something else, so that a button keeps its element (and the focus) across updates.
export function segmented<K extends SettingKeyOf<string | number>>(
  options: Common<K> & { options: SegmentOptions<SettingsPart[K]> | (() => SegmentOptions<SettingsPart[K]>) },
): Control {
  const write = writer(options);
  const group = h('div', { id: options.id ?? controlId(options.key), class: 'segmented', role: 'group', 'aria-label': options.label });
  const list = () => (typeof options.options === 'function' ? options.options() : options.options);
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

// Fixed limits, or limits read at every refresh (the ranges the core sends; none yet shows no bounds).
export type LimitsSource = Limits | ((settings: ShownSettings) => Limits | undefined);

function readLimits(source: LimitsSource, settings: ShownSettings): Limits | undefined {
  return typeof source === 'function' ? source(settings) : source;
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
    range: LimitsSource;
    // The slider's position from the settings, and the text shown beside the label.
    read?: (settings: ShownSettings) => number;
    format?: (value: number) => string;
    // The settings value written for a slider position.
    toSetting?: (value: number) => SettingsPart[K];
    // Called with every position the user moves to.
    onMove?: (value: number) => void;
  },
): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const value = h('span', { class: 'slider-value' });
  const input = h('input', { id, type: 'range', title: options.title });
  const label = h('label', { for: id }, options.label);
  const field = h('div', { class: 'slider-field', title: options.title }, h('div', { class: 'field-head' }, label, value), input);
  const format = options.format ?? String;

  // While the user moves the slider (pointer held, or writes not yet answered) the stored value lags behind
  // it, so it is shown only once the movement has ended.
  let stored: ShownSettings = {};
  let pointerHeld = false;
  let writesOpen = 0;
  const show = () => {
    if (pointerHeld || writesOpen > 0) return;
    const current = options.read ? options.read(stored) : Number(stored[options.key]);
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
    options.onMove?.(number);
    writesOpen += 1;
    write(options.toSetting ? options.toSetting(number) : (number as SettingsPart[K])).then(() => {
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
      // The limits come before the value, which the browser would otherwise clamp to the old ones.
      applyLimits(input, readLimits(options.range, settings));
      show();
      const enabled = options.enabled ? options.enabled(settings) : true;
      input.disabled = !enabled;
      field.classList.toggle('disabled', !enabled);
    },
  };
}

export function numberField<K extends SettingKeyOf<number>>(
  options: Common<K> & { range: LimitsSource; unit?: string },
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
      limits = readLimits(options.range, settings);
      applyLimits(input, limits);
      // A value being typed is not overwritten by an unrelated change.
      if (document.activeElement !== input) show();
      const enabled = options.enabled ? options.enabled(settings) : true;
      input.disabled = !enabled;
      field.classList.toggle('disabled', !enabled);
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
      const enabled = options.enabled ? options.enabled(settings) : true;
      input.disabled = !enabled;
      field.classList.toggle('disabled', !enabled);
    },
  };
}

type Choices = ReadonlyArray<{ value: string; label: string }>;

// `options` may be read anew at every refresh (lists the core sends).
export function choiceField<K extends SettingKeyOf<string>>(options: Common<K> & { options: Choices | (() => Choices) }): Control {
  const write = writer(options);
  const id = options.id ?? controlId(options.key);
  const select = h('select', { id });
  const choices = () => (typeof options.options === 'function' ? options.options() : options.options);
  let shownChoices: Choices | null = null;
  const fill = () => {
    const current = choices();
    if (current === shownChoices) return;
    shownChoices = current;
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
    },
  };
}

// A group of controls shown only when its rule holds.
export function group(
  visible: (settings: ShownSettings) => boolean,
  ...children: Array<Control | HTMLElement>
): Control {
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
      element.hidden = !visible(settings);
      for (const control of controls) control.refresh(settings);
    },
  };
}
