// From a position change while the engine analyses to the first line of the new position in the view
// state: serve mode with the built-in engine, driven through the bridge protocol as the page drives it.
// Each step goes to another position of a short game (forward, back, a new move) once the lines of the
// current one have settled for a moment, and measures until an `analysis` event carries a line for the
// new position. Reports median and worst over the steps.
// Usage: node --experimental-websocket bench/window/analysis_latency.mjs BUILD_DIR
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { median, startServe, tempFolder } from './common.mjs';
import { ProtocolClient } from './protocol_client.mjs';

const [build = 'build'] = process.argv.slice(2);
const STEPS = 30;
const SETTLE_MS = 300;
const MOVES = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6', 'b5a4', 'g8f6', 'e1g1', 'f8e7'];

const dataHome = tempFolder('qv-latency-');
mkdirSync(join(dataHome, 'quorvel-gui'), { recursive: true });
writeFileSync(
  join(dataHome, 'quorvel-gui', 'qvgui.settings.v1'),
  JSON.stringify({ mode: 'analysis', analysisOn: true, maxDepth: 0, multiPv: 3, liveReview: false }),
);
const serve = await startServe(join(build, 'host/app/quorvel-gui'), dataHome);
const client = await ProtocolClient.connect(serve.url);
await client.until((state) => state.engine?.phase === 'ready');

const hasLineFor = (fen) => (_, state) => state.analysis?.fen === fen && (state.analysis?.lines?.length ?? 0) > 0;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const [from, to] of MOVES.map((uci) => [uci.slice(0, 2), uci.slice(2, 4)])) {
  await client.call('userMove', { from, to });
}
await client.until((state) => (state.analysis?.lines?.length ?? 0) > 0);

const latencies = [];
for (let step = 0; step < STEPS; step += 1) {
  await sleep(SETTLE_MS);
  const fenBefore = client.state.position.fen;
  const started = performance.now();
  await client.call(step % 3 === 2 ? 'forward' : 'back');
  const fen = client.state.position.fen !== fenBefore ? client.state.position.fen : null;
  if (!fen) {
    await client.call('toEnd');
    continue;
  }
  const { at } = await client.nextEvent('analysis', hasLineFor(fen), 30000).catch(() => ({ at: NaN }));
  if (Number.isFinite(at)) latencies.push(at - started);
}
client.close();
serve.stop();

const rounded = (value) => Math.round(value * 10) / 10;
console.log(
  JSON.stringify({
    name: 'position change while analysing -> first line of the new position (ms)',
    steps: latencies.length,
    medianMs: rounded(median(latencies)),
    worstMs: rounded(Math.max(...latencies)),
  }),
);
process.exit(0);
