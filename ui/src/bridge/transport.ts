// A way to exchange text messages with the core. The transport tells its listener when a connection
// starts (the page then says hello), when it is lost, and each text that arrives.
export type ConnectionTrouble = 'refused' | 'lost';

export interface TransportListener {
  opened(): void;
  closed(): void;
  received(text: string): void;
  // The connection is refused, or lost for longer than a short retry; `opened` follows if it comes back.
  troubled(trouble: ConnectionTrouble): void;
}

export interface Transport {
  readonly key: string;
  start(listener: TransportListener): void;
  send(text: string): void;
}
