// Shared pieces of the window benchmarks: a virtual display, serve mode, and medians.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function tempFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Resolves with the first stdout line that matches, rejects when the process ends first.
export function waitForLine(child, pattern, timeoutMs = 60000) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`no line matching ${pattern} in ${timeoutMs} ms`)), timeoutMs);
    lines.on('line', (line) => {
      const match = line.match(pattern);
      if (match) {
        clearTimeout(timer);
        resolve({ match, at: performance.now() });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`exited with ${code} before ${pattern}`));
    });
  });
}

// An X server of its own for the window runs; its start is not part of any measurement.
export async function startVirtualDisplay() {
  const display = `:${90 + Math.floor(Math.random() * 400)}`;
  const server = spawn('Xvfb', [display, '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  process.on('exit', () => server.kill());
  await new Promise((resolve) => setTimeout(resolve, 800));
  return { display, stop: () => server.kill() };
}

export async function startServe(program, dataHome) {
  const child = spawn(program, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  process.on('exit', () => child.kill());
  const { match } = await waitForLine(child, /apri (\S+)/);
  return { url: match[1], stop: () => child.kill() };
}
