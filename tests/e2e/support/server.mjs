// Starts `quorvel-gui --serve` on a free port with a data folder of its own and stops it again.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

const ADDRESS_LINE = /Quorvel GUI: apri (http:\/\/127\.0\.0\.1:(\d+)\/\?k=([0-9A-Za-z]+))/;
const START_TIMEOUT_MS = 15000;

export function programPath() {
  const program = process.env.QUORVEL_GUI;
  if (!program) throw new Error('QUORVEL_GUI must name the built quorvel-gui program');
  return path.resolve(program);
}

export async function newDataHome() {
  return mkdtemp(path.join(tmpdir(), 'quorvel-e2e-'));
}

// Runs the program with `args` (and a data folder of its own) and resolves with its exit status and output.
// `dataHome`: a folder the caller owns; otherwise a fresh one, removed afterwards.
export async function runProgram(args, { timeoutMs = 10000, dataHome } = {}) {
  const home = dataHome ?? (await newDataHome());
  try {
    return await runToEnd(args, home, timeoutMs);
  } finally {
    if (!dataHome) await rm(home, { recursive: true, force: true });
  }
}

function runToEnd(args, dataHome, timeoutMs) {
  return new Promise((resolve, reject) => {
    const child = spawn(programPath(), args, {
      env: { ...process.env, XDG_DATA_HOME: dataHome },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`quorvel-gui ${args.join(' ')} did not exit within ${timeoutMs} ms`));
    }, timeoutMs);
    child.on('error', reject);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stdout, stderr });
    });
  });
}

// `dataHome`: reuse a folder (to see what an earlier run stored); otherwise a fresh one, removed on stop.
// `env`: variables added to the program's environment.
export async function startServer({ dataHome, env = {} } = {}) {
  const ownsData = !dataHome;
  const home = dataHome ?? (await newDataHome());
  const child = spawn(programPath(), ['--serve', '--port', '0'], {
    env: { ...process.env, ...env, XDG_DATA_HOME: home },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));

  const address = await new Promise((resolve, reject) => {
    let stdout = '';
    let settled = false;
    const fail = (why) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      child.kill('SIGKILL');
      reject(new Error(`quorvel-gui --serve ${why}\n${stdout}${output}`));
    };
    const timer = setTimeout(() => fail(`printed no address within ${START_TIMEOUT_MS} ms`), START_TIMEOUT_MS);
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const match = ADDRESS_LINE.exec(stdout);
      if (!match || settled) return;
      settled = true;
      clearTimeout(timer);
      resolve({ url: match[1], port: Number(match[2]), key: match[3] });
    });
    child.on('error', (error) => fail(`could not start: ${error.message}`));
    exited.then(({ code, signal }) => fail(`exited early (status ${code}, signal ${signal})`));
  });
  // Keep reading so a chatty program never blocks on a full pipe.
  child.stdout.resume();

  let stopped = null;
  return {
    ...address,
    origin: `http://127.0.0.1:${address.port}`,
    host: `127.0.0.1:${address.port}`,
    dataHome: home,
    pid: child.pid,
    // Ends the program at once, as a crash or `kill -9` would (nothing is saved), and waits for its end.
    async kill() {
      child.kill('SIGKILL');
      return exited;
    },
    // Ends the program as the system would (it saves on SIGTERM) and resolves with its exit status.
    stop() {
      stopped ??= (async () => {
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        const status = await exited;
        clearTimeout(timer);
        if (ownsData) await rm(home, { recursive: true, force: true });
        return status;
      })();
      return stopped;
    },
  };
}
