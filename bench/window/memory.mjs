// Resident memory of the real window under Xvfb once the page is ready and the engine has started: the
// program's own process, the web view's processes and the engine apart. First with a restored game of 160
// moves, then with the same game and an archive of 1,000 games, to give the cost per 1,000 archived games.
// RSS counts every shared library page the process touched, so the program's own process is also given as
// PSS (shared pages divided among the processes that map them), private (USS) and anonymous memory. PSS
// is also given for every process and in total (the goal is the total): the program, the web view's web
// and network processes, and the engine.
// Usage: node bench/window/memory.mjs BUILD_DIR SHARED_DIR
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startVirtualDisplay, tempFolder } from './common.mjs';

const [build = 'build', shared = '../shared'] = process.argv.slice(2);
// QUORVEL_GUI measures another build of the program (a baseline) with this build's tools.
const program = process.env.QUORVEL_GUI ?? join(build, 'host/app/quorvel-gui');
const sample = join(shared, 'data/pgn/lichess-sample.pgn');
// On a busy machine the engine may need longer to be ready: QUORVEL_SETTLE_MS waits longer.
const SETTLE_MS = Number(process.env.QUORVEL_SETTLE_MS ?? 12000);

function processInfo(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const rss = status.match(/VmRSS:\s+(\d+) kB/);
    return {
      name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
      parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]),
      mb: rss ? Number(rss[1]) / 1024 : 0,
    };
  } catch {
    return null;
  }
}

// The program process's totals from /proc/PID/smaps_rollup, in MB.
function rollup(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kb = (field) => Number(text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
  const mb = (value) => Math.round((value / 1024) * 10) / 10;
  return {
    programPssMb: mb(kb('Pss')),
    programPrivateMb: mb(kb('Private_Clean') + kb('Private_Dirty')),
    programAnonymousMb: mb(kb('Anonymous')),
  };
}

// Where the program process's resident memory lies: RSS in MB by mapping (a library or data file by its
// name, anonymous memory as "[anon]"), the largest first.
function residentByMapping(pid, count = 12) {
  const byName = new Map();
  let name = '';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const mapping = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (mapping) {
      name = mapping[1].split('/').pop() || '[anon]';
      continue;
    }
    const rss = line.match(/^Rss:\s+(\d+) kB/);
    if (rss) byName.set(name, (byName.get(name) ?? 0) + Number(rss[1]));
  }
  return Object.fromEntries(
    [...byName]
      .sort((a, b) => b[1] - a[1])
      .slice(0, count)
      .map(([key, kb]) => [key, Math.round((kb / 1024) * 10) / 10]),
  );
}

// PSS of one process in MB (0 once it is gone).
function pssMb(pid) {
  try {
    const kb = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return kb ? Number(kb[1]) / 1024 : 0;
  } catch {
    return 0;
  }
}

function groupOf(pid, root, info) {
  if (pid === root) return 'program';
  if (info.name === 'node' || info.name.startsWith('stockfish')) return 'engine';
  if (info.name.startsWith('WebKitNetwork')) return 'network';
  return 'web';
}

// Memory of the program and of every process below it, grouped.
function measure(root) {
  const all = new Map();
  for (const entry of readdirSync('/proc')) {
    if (/^\d+$/.test(entry)) all.set(Number(entry), processInfo(Number(entry)));
  }
  const members = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, info] of all) {
      if (!members.has(pid) && info && members.has(info.parent)) {
        members.add(pid);
        grew = true;
      }
    }
  }
  const round = (value) => Math.round(value * 10) / 10;
  const groups = { programMb: 0, webMb: 0, engineMb: 0 };
  const pss = { program: 0, web: 0, network: 0, engine: 0 };
  const pssByProcess = [];
  for (const pid of members) {
    const info = all.get(pid);
    if (!info) continue;
    const group = groupOf(pid, root, info);
    groups[group === 'network' ? 'webMb' : `${group}Mb`] += info.mb;
    const mb = pssMb(pid);
    pss[group] += mb;
    pssByProcess.push({ pid, name: info.name, group, pssMb: round(mb) });
  }
  for (const key of Object.keys(groups)) groups[key] = round(groups[key]);
  for (const key of Object.keys(pss)) pss[key] = round(pss[key]);
  const pssTotalMb = round(Object.values(pss).reduce((sum, mb) => sum + mb, 0));
  return {
    ...groups,
    pssMb: pss,
    pssTotalMb,
    pssByProcess,
    ...rollup(root),
    programByMappingMb: residentByMapping(root),
  };
}

async function run(display, dataHome) {
  const child = spawn(program, [], { env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: dataHome }, stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
  const groups = measure(child.pid);
  child.kill('SIGTERM');
  await new Promise((resolve) => child.on('exit', resolve));
  return groups;
}

const { display, stop } = await startVirtualDisplay();
const gameOnly = tempFolder('qv-memory-');
execFileSync(join(build, 'bench/quorvel_stored_game'), [sample, '160', gameOnly]);
const withArchive = tempFolder('qv-memory-archive-');
execFileSync(join(build, 'bench/quorvel_stored_game'), [sample, '160', withArchive]);
execFileSync(join(build, 'bench/quorvel_stored_archive'), [sample, '1000', withArchive]);
const ready = await run(display, gameOnly);
const archived = await run(display, withArchive);
stop();
console.log(
  JSON.stringify({
    name: 'resident memory at ready (MB): program, web view, engine; PSS per process and in total',
    restoredGame: ready,
    withThousandArchived: archived,
    programPerThousandArchivedMb: Math.round((archived.programMb - ready.programMb) * 10) / 10,
    programPrivatePerThousandArchivedMb: Math.round((archived.programPrivateMb - ready.programPrivateMb) * 10) / 10,
    goalProgramMb: 100,
    goalPssTotalMb: 250,
  }),
);
process.exit(0);
