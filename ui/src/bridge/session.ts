import type { ViewStore } from '../store';
import type { CommandName } from './commands';
import { answerMessage, callMessage, helloMessage, parseIncoming, type Incoming } from './protocol';
import type { Transport } from './transport';

// `focus` cancel: the question throws work away, so the dialog starts on "Annulla".
export type AskUser = (text: string, focus?: 'ok' | 'cancel') => Promise<boolean>;

// The core reads no message larger than this.
const MAX_MESSAGE_BYTES = 64 * 1024 * 1024;

interface PendingCall {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

// Speaks the protocol over one transport: says hello on every connection, matches replies to calls by
// id, feeds events into the store, and puts the core's questions to the user.
export class BridgeSession {
  private nextId = 1;
  private connected = false;
  private everConnected = false;
  private readonly pending = new Map<number, PendingCall>();
  // Messages made while there is no connection (the first calls, answers); written and sent after the next
  // hello, when the key is known (a page let in by the run's cookie learns it on connecting).
  private readonly outbox: Array<() => string> = [];
  private readonly openQuestions = new Set<number>();
  // The core asks open questions again after a reconnection; one the user already settled is
  // answered again without asking.
  private readonly answered = new Map<number, boolean>();

  constructor(
    private readonly transport: Transport,
    private readonly store: ViewStore,
    private readonly ask: AskUser,
  ) {
    store.setCaller((op, args) => this.call(op, args));
  }

  start(): void {
    this.transport.start({
      opened: () => this.opened(),
      closed: () => this.closed(),
      received: (text) => this.received(text),
      troubled: (trouble) => this.store.apply('connection', { connection: { trouble } }),
    });
  }

  call(op: CommandName, args: object): Promise<unknown> {
    // Before the first connection calls wait for it; an action taken while the connection is lost is
    // dropped rather than replayed later on a state the user no longer sees.
    if (this.everConnected && !this.connected) return Promise.reject(new Error('not connected to the core'));
    const id = this.nextId++;
    const text = () => callMessage(this.transport.key, id, op, args);
    // Refused here, where the caller hears of it: the core would drop it unanswered.
    const written = text();
    if (written.length * 3 > MAX_MESSAGE_BYTES && new Blob([written]).size > MAX_MESSAGE_BYTES) return Promise.reject(new Error('message too large'));
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.send(this.connected ? () => written : text);
    });
  }

  private send(text: () => string): void {
    if (this.connected) this.transport.send(text());
    else this.outbox.push(text);
  }

  private opened(): void {
    if (this.store.state.connection?.trouble) this.store.apply('connection', { connection: { trouble: null } });
    this.connected = true;
    this.everConnected = true;
    this.transport.send(helloMessage(this.transport.key, document.hidden));
    for (const text of this.outbox.splice(0)) this.transport.send(text());
  }

  // Calls in flight on a lost connection will never be answered.
  private closed(): void {
    this.connected = false;
    const lost = [...this.pending.values()];
    this.pending.clear();
    for (const call of lost) call.reject(new Error('connection to the core lost'));
  }

  private received(text: string): void {
    const message = parseIncoming(text);
    if (message) this.handle(message);
  }

  private handle(message: Incoming): void {
    switch (message.t) {
      case 'reply': {
        const call = this.pending.get(message.id);
        if (!call) return;
        this.pending.delete(message.id);
        if (message.error !== undefined) call.reject(new Error(message.error));
        else call.resolve(message.value ?? null);
        return;
      }
      case 'event':
        this.store.apply(message.name, message.state);
        // Ready once the snapshot is on screen: after the next frame has been drawn.
        if (message.name === 'snapshot') {
          requestAnimationFrame(() => setTimeout(() => this.call('ready', {}).catch(() => undefined)));
        }
        return;
      case 'confirm':
        this.question(message.id, message.text, message.focus);
        return;
    }
  }

  private question(id: number, text: string, focus: 'ok' | 'cancel'): void {
    const earlier = this.answered.get(id);
    if (earlier !== undefined) {
      this.send(() => answerMessage(this.transport.key, id, earlier));
      return;
    }
    if (this.openQuestions.has(id)) return;
    this.openQuestions.add(id);
    this.ask(text, focus).then((value) => {
      this.openQuestions.delete(id);
      this.answered.set(id, value);
      this.send(() => answerMessage(this.transport.key, id, value));
    });
  }
}
