import type { HostBridge } from './host_bridge';
import type { Transport, TransportListener } from './transport';

// Inside the desktop window the host's bridge object carries the messages; it never disconnects.
export class DesktopTransport implements Transport {
  constructor(private readonly bridge: HostBridge) {}

  get key(): string {
    return this.bridge.key;
  }

  start(listener: TransportListener): void {
    this.bridge.listen((text) => listener.received(text));
    listener.opened();
  }

  send(text: string): void {
    this.bridge.post(text);
  }
}
