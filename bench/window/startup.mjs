// Process start to page ready of the real window under Xvfb, with a restored game of at least 80 moves
// per side, against a bare window (GTK, one web view, a two-line page, the same software drawing) started
// in the same run, in turns, so that both see the same machine. A start not ready within 30 s counts as
// frozen and is killed with its children.
// Usage: node bench/window/startup.mjs BUILD_DIR SHARED_DIR [STARTS]   (STARTS: 50 unless given)
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { median, startVirtualDisplay, tempFolder } from './common.mjs';

const [build = 'build', shared = '../shared', startsText = '50'] = process.argv.slice(2);
const starts = Math.max(1, Number.parseInt(startsText, 10) || 50);
const program = join(build, 'host/app/quorvel-gui');
const bare = join(build, 'bench/quorvel_bare_window');
const frozenAfterMs = 30000;
const dataHome = tempFolder('qv-startup-');
const made = execFileSync(join(build, 'bench/quorvel_stored_game'),
  [join(shared, 'data/pgn/lichess-sample.pgn'), '160', dataHome]).toString().trim();

const { display, stop } = await startVirtualDisplay();

// Milliseconds from spawn to the "pronto in" line, or null when the start froze (or failed).
function timeStart(file, args) {
  return new Promise((resolve) => {
    const started = performance.now();
    // A group of its own, so that a frozen start is killed with the web processes and the engine.
    const child = spawn(file, args, {
      env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome },
      stdio: ['ignore', 'pipe', 'ignore'],
      detached: true,
    });
    let readyAt = null;
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      if (readyAt === null && /pronto in \d+ ms/.test(buffered)) readyAt = performance.now();
    });
    const timer = setTimeout(() => {
      try { process.kill(-child.pid, 'SIGKILL'); } catch { /* already gone */ }
    }, frozenAfterMs);
    child.on('exit', () => {
      clearTimeout(timer);
      resolve(readyAt === null ? null : readyAt - started);
    });
  });
}

const ours = [];
const baseline = [];
let frozen = 0;
let bareFailed = 0;
// One warm-up of each fills the page cache; it is not counted.
await timeStart(bare, []);
await timeStart(program, ['--smoke', '--smoke-timeout-ms', String(frozenAfterMs * 2)]);
for (let run = 0; run < starts; ++run) {
  const bareMs = await timeStart(bare, []);
  if (bareMs === null) ++bareFailed; else baseline.push(bareMs);
  const ms = await timeStart(program, ['--smoke', '--smoke-timeout-ms', String(frozenAfterMs * 2)]);
  if (ms === null) ++frozen; else ours.push(ms);
}
stop();
const oursMedian = median(ours);
const bareMedian = median(baseline);
const result = {
  name: 'window start to page ready (restored game) against a bare window',
  game: made,
  starts,
  frozen,
  medianMs: Math.round(oursMedian),
  bareMedianMs: Math.round(bareMedian),
  ratio: Number((oursMedian / bareMedian).toFixed(3)),
  goalRatio: 1.15,
  bareFailed,
  runsMs: ours.map(Math.round),
  bareRunsMs: baseline.map(Math.round),
};
console.log(JSON.stringify(result));
if (frozen > 0) process.exitCode = 1;
