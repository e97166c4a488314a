// Process start to page ready of the real window under Xvfb, with a restored game of at least 80 moves
// per side, median of 5 runs after one warm-up. Usage: node bench/window/startup.mjs BUILD_DIR SHARED_DIR
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { median, startVirtualDisplay, tempFolder, waitForLine } from './common.mjs';

const [build = 'build', shared = '../shared'] = process.argv.slice(2);
const program = join(build, 'host/app/quorvel-gui');
const dataHome = tempFolder('qv-startup-');
const made = execFileSync(join(build, 'bench/quorvel_stored_game'),
  [join(shared, 'data/pgn/lichess-sample.pgn'), '160', dataHome]).toString().trim();

const { display, stop } = await startVirtualDisplay();
const runs = [];
for (let run = 0; run < 6; ++run) {
  const started = performance.now();
  const child = spawn(program, ['--smoke', '--smoke-timeout-ms', '30000'], {
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const { at } = await waitForLine(child, /pronto in \d+ ms/);
  await new Promise((resolve) => child.on('exit', resolve));
  if (run > 0) runs.push(at - started);
}
stop();
const result = { name: 'window start to page ready (restored game)', game: made, runsMs: runs.map(Math.round),
  medianMs: Math.round(median(runs)), goalMs: 500 };
console.log(JSON.stringify(result));
