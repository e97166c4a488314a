// Shared by the serve-mode fault scripts: the program under test, a client on its bridge, random legal
// moves, and the processes it started.

import { readFile } from 'node:fs/promises';
import { ProtocolClient } from '../../bench/window/protocol_client.mjs';
import { descendants } from '../e2e/support/processes.mjs';
import { startServer } from '../e2e/support/server.mjs';

export const full = process.env.QUORVEL_FAULTS_FULL === '1';

export async function startProgram(options) {
  const server = await startServer(options);
  const client = await ProtocolClient.connect(server.url, { answer: () => true });
  return { server, client };
}

// A small seeded generator, so a failing run can be repeated with QUORVEL_FAULT_SEED.
export function seededRandom() {
  const seed = Number(process.env.QUORVEL_FAULT_SEED ?? Math.floor(Math.random() * 2 ** 31));
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { seed, next, below: (n) => Math.floor(next() * n) };
}

// A legal move of the position part, as userMove arguments (promotions become queens).
export function randomMove(position, random) {
  const moves = [];
  for (const [from, targets] of Object.entries(position.dests ?? {})) {
    for (const to of targets) moves.push({ from, to });
  }
  if (moves.length === 0) return null;
  const move = moves[random.below(moves.length)];
  return position.promotions?.[move.from]?.includes(move.to) ? { ...move, promotion: 'q' } : move;
}

export async function settings(client, values) {
  for (const [key, value] of Object.entries(values)) {
    await client.call('setSetting', { key, value });
  }
}

export async function engineProcesses(pid) {
  return (await descendants(pid)).filter((child) => /stockfish|quorvel-19|engine/i.test(child.command));
}

// Alive and not a zombie waiting for its parent.
export async function running(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

export async function residentKiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until none of `pids` runs any more; the ones still running after `ms`.
export async function leftRunning(pids, ms = 5000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const left = [];
    for (const pid of pids) if (await running(pid)) left.push(pid);
    if (left.length === 0 || Date.now() > deadline) return left;
    await sleep(100);
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
