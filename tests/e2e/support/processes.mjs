// The processes a program started, read from /proc (Linux).

import { readdir, readFile } from 'node:fs/promises';

async function parentOf(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    // The command name in parentheses may hold spaces; the fields after it are plain.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

// Every living descendant of `pid`, with its command line.
export async function descendants(pid) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const parent = await parentOf(entry);
    if (parent !== null) parents.set(Number(entry), parent);
  }
  const found = [];
  const wanted = new Set([pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [child, parent] of parents) {
      if (wanted.has(parent) && !wanted.has(child)) {
        wanted.add(child);
        const command = await readFile(`/proc/${child}/cmdline`, 'utf8').catch(() => '');
        found.push({ pid: child, command: command.split('\0').join(' ').trim() });
        grew = true;
      }
    }
  }
  return found;
}
