// The page's mirror of the core's view state. Every event carries whole parts that replace the old ones at
// once; the views hear of it in the next frame, each once, with every event since the frame before.

import type { ArgsParameter, CommandName, CommandReply } from './bridge/commands';
import { nextFrame, type FrameClock } from './frames';
import type { EventName, PartName, Parts, ViewState } from './parts/view_state';

export interface Arrival<Part extends PartName> {
  event: EventName;
  value: Parts[Part];
}

// What came since the last frame.
export interface Frame {
  // The events, in the order they came.
  readonly events: ReadonlySet<EventName>;
  // Every value `part` took, oldest first, with the event that brought it: for the parts that are news
  // rather than state (a toast, a sound), of which a frame may bring more than one.
  arrivals<Part extends PartName>(part: Part): Array<Arrival<Part>>;
}

export type Listener = (frame: Frame) => void;

// '*' listens to every event; such listeners run after those that name their events.
export type Events = EventName | readonly EventName[] | '*';

export interface Store {
  readonly state: ViewState;
  readonly desktop: boolean;
  // Runs `fn` in the next frame after one of `events` came, once however many came; returns the removal.
  on(events: Events, fn: Listener): () => void;
  call<Op extends CommandName>(op: Op, ...args: ArgsParameter<Op>): Promise<CommandReply<Op>>;
}

export type Caller = (op: CommandName, args: object) => Promise<unknown>;

interface Subscription {
  // Null for every event.
  events: ReadonlySet<EventName> | null;
  fn: Listener;
}

interface Message {
  event: EventName;
  parts: ViewState;
}

function frameOf(messages: readonly Message[]): Frame {
  return {
    events: new Set(messages.map((message) => message.event)),
    arrivals<Part extends PartName>(part: Part) {
      const found: Array<Arrival<Part>> = [];
      for (const { event, parts } of messages) {
        const value = parts[part];
        if (value !== undefined) found.push({ event, value });
      }
      return found;
    },
  };
}

export class ViewStore implements Store {
  readonly state: ViewState = {};
  private readonly subscriptions: Subscription[] = [];
  private messages: Message[] = [];
  private frameRequested = false;
  private caller: Caller = () => Promise.reject(new Error('bridge not connected'));

  constructor(
    readonly desktop: boolean,
    private readonly clock: FrameClock = nextFrame,
  ) {}

  setCaller(caller: Caller): void {
    this.caller = caller;
  }

  on(events: Events, fn: Listener): () => void {
    const names = typeof events === 'string' ? (events === '*' ? null : [events]) : events;
    const subscription: Subscription = { events: names && new Set(names), fn };
    this.subscriptions.push(subscription);
    return () => {
      const index = this.subscriptions.indexOf(subscription);
      if (index >= 0) this.subscriptions.splice(index, 1);
    };
  }

  call<Op extends CommandName>(op: Op, ...args: ArgsParameter<Op>): Promise<CommandReply<Op>> {
    return this.caller(op, args[0] ?? {}) as Promise<CommandReply<Op>>;
  }

  // Replaces the parts the event carries now, so that a caller awaiting a reply reads them; the listeners
  // run in the next frame.
  apply(event: string, parts: ViewState): void {
    const state = this.state as Record<string, unknown>;
    for (const [key, value] of Object.entries(parts)) state[key] = value;
    this.messages.push({ event: event as EventName, parts });
    if (this.frameRequested) return;
    this.frameRequested = true;
    this.clock(() => this.flush());
  }

  // The listeners of the events that came, in the order they were added, then those of every event; a
  // listener added more than once still runs once.
  private flush(): void {
    this.frameRequested = false;
    const frame = frameOf(this.messages.splice(0));
    const subscriptions = [...this.subscriptions];
    const ran = new Set<Listener>();
    const run = ({ fn }: Subscription) => {
      if (ran.has(fn)) return;
      ran.add(fn);
      try {
        fn(frame);
      } catch (error) {
        // One broken view must not keep the others from drawing; the error still reaches the console.
        setTimeout(() => {
          throw error;
        });
      }
    };
    for (const subscription of subscriptions) {
      const { events } = subscription;
      if (events && [...frame.events].some((event) => events.has(event))) run(subscription);
    }
    for (const subscription of subscriptions) {
      if (!subscription.events) run(subscription);
    }
  }
}

// A call whose answer nobody needs: an error reply only means the action did not happen.
export function fire<Op extends CommandName>(store: Store, op: Op, ...args: ArgsParameter<Op>): void {
  store.call(op, ...args).catch(() => undefined);
}
