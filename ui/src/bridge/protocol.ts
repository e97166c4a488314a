// Messages between the page and the core, one JSON text each, all carrying the per-run key.

import type { ViewState } from '../parts/view_state';
import type { CommandName } from './commands';

// An event's parts are taken as the core writes them (see parts/).
export type Incoming =
  | { t: 'reply'; id: number; value?: unknown; error?: string }
  | { t: 'event'; name: string; state: ViewState }
  | { t: 'confirm'; id: number; text: string; focus: 'ok' | 'cancel' };

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Anything that is not a well-formed message of the core is dropped.
export function parseIncoming(text: string): Incoming | null {
  let message: unknown;
  try {
    message = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(message)) return null;
  switch (message.t) {
    case 'reply':
      if (typeof message.id !== 'number') return null;
      return {
        t: 'reply',
        id: message.id,
        value: message.value,
        error: typeof message.error === 'string' ? message.error : undefined,
      };
    case 'event':
      if (typeof message.name !== 'string') return null;
      return { t: 'event', name: message.name, state: isObject(message.state) ? (message.state as ViewState) : {} };
    case 'confirm':
      if (typeof message.id !== 'number' || typeof message.text !== 'string') return null;
      return { t: 'confirm', id: message.id, text: message.text, focus: message.focus === 'cancel' ? 'cancel' : 'ok' };
    default:
      return null;
  }
}

// `hidden` is the page's visibility as it connects, so that a reloaded page tells the core at once.
export function helloMessage(key: string, hidden: boolean): string {
  return JSON.stringify({ t: 'hello', k: key, hidden });
}

export function callMessage(key: string, id: number, op: CommandName, args: object): string {
  return JSON.stringify({ t: 'call', k: key, id, op, args });
}

export function answerMessage(key: string, id: number, value: boolean): string {
  return JSON.stringify({ t: 'answer', k: key, id, value });
}
