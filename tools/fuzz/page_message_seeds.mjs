// Seeds for the bridge fuzz target from the messages pages sent in end-to-end runs: every page's session
// (from its "hello") becomes one seed, its per-run key replaced by the target's "k", sessions with the
// same sequence of operations kept once.
// Record:  QUORVEL_RECORD_MESSAGES=/tmp/messages.txt QUORVEL_GUI=build/host/app/quorvel-gui \
//            node --test --test-concurrency=1 tests/e2e/SOME.test.mjs
// Then:    node tools/fuzz/page_message_seeds.mjs /tmp/messages.txt fuzz/seeds/bridge
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [recording, out] = process.argv.slice(2);
// The target reads at most this many messages of an input.
const MAX_MESSAGES = 100;
const sessions = [];
for (const line of readFileSync(recording, 'utf8').split('\n')) {
  let message;
  try {
    message = JSON.parse(line);
  } catch {
    continue;
  }
  if (message.t === 'hello' || sessions.length === 0) sessions.push([]);
  sessions.at(-1).push(JSON.stringify({ ...message, k: 'k' }));
}
mkdirSync(out, { recursive: true });
const seen = new Set();
let written = 0;
for (const session of sessions) {
  const messages = session.slice(0, MAX_MESSAGES);
  const shape = messages.map((text) => JSON.parse(text).op ?? JSON.parse(text).t).join(' ');
  if (seen.has(shape)) continue;
  seen.add(shape);
  writeFileSync(join(out, `recorded-${++written}`), `${messages.join('\n')}\n`);
}
console.log(`${written} seeds from ${sessions.length} page sessions`);
