import type { Transport, TransportListener } from './transport';

const FIRST_RETRY_MS = 250;
const LONGEST_RETRY_MS = 5000;
// A lost connection is reported once it has stayed lost this long.
const LOST_AFTER_MS = 3000;

export function keyFromLocation(search: string): string {
  return new URLSearchParams(search).get('k') ?? '';
}

// Without a key in the page's address (a copied share link) the run's cookie lets the page in, and the
// core's first message tells it the key.
export function bridgeUrl(location: Location, key: string): string {
  const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
  return `${scheme}://${location.host}/bridge${key ? `?k=${encodeURIComponent(key)}` : ''}`;
}

function grantedKey(text: string): string | null {
  try {
    const message = JSON.parse(text) as { t?: unknown; k?: unknown };
    return message.t === 'key' && typeof message.k === 'string' ? message.k : null;
  } catch {
    return null;
  }
}

// Serve mode: a WebSocket to the core, reopened after a loss with a growing pause.
export class SocketTransport implements Transport {
  private socket: WebSocket | null = null;
  private retryMs = FIRST_RETRY_MS;
  private listener: TransportListener | null = null;
  private everOpened = false;
  private lostSince: number | null = null;
  // Let in by the cookie: every connection starts with the core's key message.
  private readonly byCookie: boolean;

  constructor(
    public key: string,
    private readonly url: string,
  ) {
    this.byCookie = key === '';
  }

  start(listener: TransportListener): void {
    this.listener = listener;
    this.connect();
  }

  send(text: string): void {
    if (this.socket && this.socket.readyState === WebSocket.OPEN) this.socket.send(text);
  }

  private connect(): void {
    const socket = new WebSocket(this.url);
    this.socket = socket;
    let keyKnown = !this.byCookie;
    const opened = () => {
      this.retryMs = FIRST_RETRY_MS;
      this.everOpened = true;
      this.lostSince = null;
      this.listener?.opened();
    };
    socket.addEventListener('open', () => {
      if (keyKnown) opened();
    });
    socket.addEventListener('message', (event: MessageEvent) => {
      if (typeof event.data !== 'string') return;
      if (!keyKnown) {
        const key = grantedKey(event.data);
        if (key === null) return;
        this.key = key;
        keyKnown = true;
        opened();
        return;
      }
      this.listener?.received(event.data);
    });
    socket.addEventListener('close', () => {
      if (this.socket !== socket) return;
      this.socket = null;
      // A page whose first connection is turned away has a missing or stale key: trying again cannot help.
      if (!this.everOpened) {
        this.listener?.troubled('refused');
        return;
      }
      this.listener?.closed();
      const now = Date.now();
      this.lostSince ??= now;
      if (now - this.lostSince >= LOST_AFTER_MS) this.listener?.troubled('lost');
      setTimeout(() => this.connect(), this.retryMs);
      this.retryMs = Math.min(this.retryMs * 2, LONGEST_RETRY_MS);
    });
  }
}
