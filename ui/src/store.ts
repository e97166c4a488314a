// The page's mirror of the core's view state. Every event carries whole parts that replace the old
// ones; the store then tells the views the event's name and they redraw from `state`.

import type { AnalysisPart, ClockPart, EnginePart, EvalsPart, PlayPart } from './parts/engine_parts';
import type { FullAnalysisPart, ReviewPart } from './parts/review_parts';

export type Part = Record<string, any>;

export interface ViewState {
  game?: any;
  position?: any;
  settings?: any;
  appearance?: any;
  archive?: any[];
  toasts?: any[];
  sound?: any;
  import?: any;
  shell?: any;
  // Absent until the core sends them; `clock` is null while there is no clock to show.
  engine?: EnginePart | null;
  analysis?: AnalysisPart | null;
  clock?: ClockPart | null;
  evals?: EvalsPart | null;
  play?: PlayPart;
  fullAnalysis?: FullAnalysisPart | null;
  review?: ReviewPart;
  // Kept by the page itself: trouble with the connection to the program (serve mode).
  connection?: { trouble: 'refused' | 'lost' | null };
  [part: string]: any;
}

export interface Store {
  readonly state: ViewState;
  readonly desktop: boolean;
  on(event: string, fn: (name: string) => void): () => void;
  call<T = unknown>(op: string, args?: Record<string, unknown>): Promise<T>;
}

export type Caller = (op: string, args: Record<string, unknown>) => Promise<unknown>;

type Listener = (name: string) => void;

export class ViewStore implements Store {
  readonly state: ViewState = {};
  private readonly listeners = new Map<string, Listener[]>();
  private caller: Caller = () => Promise.reject(new Error('bridge not connected'));

  constructor(readonly desktop: boolean) {}

  setCaller(caller: Caller): void {
    this.caller = caller;
  }

  on(event: string, fn: Listener): () => void {
    const list = this.listeners.get(event) ?? [];
    if (!list.includes(fn)) list.push(fn);
    this.listeners.set(event, list);
    return () => {
      const current = this.listeners.get(event);
      if (!current) return;
      const index = current.indexOf(fn);
      if (index >= 0) current.splice(index, 1);
    };
  }

  call<T = unknown>(op: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.caller(op, args) as Promise<T>;
  }

  // Replaces the parts the event carries, then notifies the listeners of that name and of '*'.
  apply(name: string, parts: Record<string, unknown>): void {
    for (const [key, value] of Object.entries(parts)) this.state[key] = value;
    this.emit(name);
  }

  private emit(name: string): void {
    const handlers = [...(this.listeners.get(name) ?? []), ...(this.listeners.get('*') ?? [])];
    for (const handler of handlers) {
      try {
        handler(name);
      } catch (error) {
        // One broken view must not keep the others from drawing; the error still reaches the console.
        setTimeout(() => {
          throw error;
        });
      }
    }
  }
}

// A call whose answer nobody needs: an error reply only means the action did not happen.
export function fire(store: Store, op: string, args: Record<string, unknown> = {}): void {
  store.call(op, args).catch(() => undefined);
}
