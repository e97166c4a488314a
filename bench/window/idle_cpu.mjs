// CPU of the window: the program and the web view's processes over 10 s after the page is ready, in
// percent of one core. Idle by default; with --analysing the window starts in "Analisi libera" with
// continuous analysis on, and the engine's own processes are left out of the total.
// The resident memory of each process is reported at the end of the measurement.
// Usage: node bench/window/idle_cpu.mjs BUILD_DIR [--analysing]
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startVirtualDisplay, tempFolder } from './common.mjs';

const [build = 'build', mode = ''] = process.argv.slice(2);
const analysing = mode === '--analysing';
const ENGINE_PROCESSES = new Set(['node', 'stockfish']);
const program = join(build, 'host/app/quorvel-gui');
const SETTLE_MS = 8000;
const MEASURE_MS = 10000;
const TICKS_PER_SECOND = 100;

// utime + stime of a process in clock ticks, and its parent.
function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), name: text.slice(text.indexOf('(') + 1, text.lastIndexOf(')')) };
  } catch {
    return null;
  }
}

// Resident memory in MB, or null when the process is gone.
function residentMb(pid) {
  try {
    const match = readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+) kB/);
    return match ? Math.round(Number(match[1]) / 102.4) / 10 : null;
  } catch {
    return null;
  }
}

// The program and every process below it (the web view's, the engine's if any).
function family(root) {
  const all = readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);
  const members = new Map([[root, stat(root)]]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const pid of all) {
      if (members.has(pid)) continue;
      const info = stat(pid);
      if (info && members.has(info.parent)) {
        members.set(pid, info);
        grew = true;
      }
    }
  }
  return members;
}

const { display, stop } = await startVirtualDisplay();
const dataHome = tempFolder('qv-idle-');
if (analysing) {
  mkdirSync(join(dataHome, 'quorvel-gui'), { recursive: true });
  writeFileSync(join(dataHome, 'quorvel-gui', 'qvgui.settings.v1'), JSON.stringify({ mode: 'analysis', analysisOn: true, maxDepth: 0 }));
}
const child = spawn(program, [], {
  env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome },
  stdio: 'ignore',
});
await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
const before = family(child.pid);
await new Promise((resolve) => setTimeout(resolve, MEASURE_MS));
const after = family(child.pid);
const memory = [...after].map(([pid, info]) => ({ name: info?.name, residentMb: residentMb(pid) }));
child.kill('SIGTERM');
stop();

const processes = [];
for (const [pid, start] of before) {
  const end = after.get(pid);
  if (!start || !end) continue;
  const seconds = (end.ticks - start.ticks) / TICKS_PER_SECOND;
  processes.push({ name: start.name, cpuPercent: Math.round((seconds / (MEASURE_MS / 1000)) * 1000) / 10 });
}
const windowOnly = processes.filter((entry) => !ENGINE_PROCESSES.has(entry.name));
const total = Math.round(windowOnly.reduce((sum, entry) => sum + entry.cpuPercent, 0) * 10) / 10;
console.log(
  JSON.stringify({
    name: analysing ? 'window CPU over 10 s while analysing (engine left out)' : 'idle window CPU over 10 s',
    processes,
    totalPercent: total,
    memory,
    goalPercent: analysing ? 5 : 1,
  }),
);
