// Speaks the bridge protocol to a serve-mode program as the page would, without a page: hello, calls with
// their replies, events merged into a view state, and questions answered by a rule.
// Needs node's WebSocket (node --experimental-websocket on node 20).

export class ProtocolClient {
  // `url` is the address serve mode prints (http://127.0.0.1:PORT/?k=KEY).
  static async connect(url, { hidden = false, answer = () => true } = {}) {
    const address = new URL(url);
    const key = address.searchParams.get('k');
    const socket = new WebSocket(`ws://${address.host}/bridge?k=${key}`, {
      headers: { Origin: `http://${address.host}` },
    });
    const client = new ProtocolClient(socket, key, answer);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error('the bridge refused the connection'));
    });
    client.send({ t: 'hello', hidden });
    await client.nextEvent('snapshot');
    await client.call('ready');
    return client;
  }

  constructor(socket, key, answer) {
    this.socket = socket;
    this.key = key;
    this.answer = answer;
    this.state = {};
    this.nextId = 1;
    this.pending = new Map();
    this.waiters = [];
    socket.onmessage = (message) => this.receive(JSON.parse(message.data));
  }

  send(message) {
    this.socket.send(JSON.stringify({ ...message, k: this.key }));
  }

  call(op, args = {}) {
    const id = this.nextId++;
    this.send({ t: 'call', id, op, args });
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // Resolves at the first event (after now) of that name whose state satisfies `test`.
  nextEvent(name, test = () => true, timeoutMs = 120000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${name} event in ${timeoutMs} ms`)), timeoutMs);
      this.waiters.push({
        name,
        test,
        resolve: (value) => {
          clearTimeout(timer);
          resolve(value);
        },
      });
    });
  }

  // Resolves once the merged view state satisfies `test` (checked now and after every event).
  until(test, timeoutMs = 120000) {
    if (test(this.state)) return Promise.resolve(this.state);
    return this.nextEvent('*', () => test(this.state), timeoutMs).then(() => this.state);
  }

  receive(message) {
    if (message.t === 'reply') {
      const call = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!call) return;
      if ('error' in message) call.reject(new Error(message.error));
      else call.resolve(message.value);
    } else if (message.t === 'event') {
      Object.assign(this.state, message.state);
      const at = performance.now();
      this.waiters = this.waiters.filter((waiter) => {
        if ((waiter.name !== '*' && waiter.name !== message.name) || !waiter.test(message.state, this.state)) return true;
        waiter.resolve({ at, state: this.state, name: message.name });
        return false;
      });
    } else if (message.t === 'confirm') {
      this.send({ t: 'answer', id: message.id, value: this.answer(message.text) });
    }
  }

  close() {
    this.socket.close();
  }
}
