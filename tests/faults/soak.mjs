// Many games against the engine at depth 1 through the bridge protocol, with analysis on and the move just
// played reviewed live. Afterwards the archive holds every game (also after a restart), the program's
// resident memory has not grown beyond a bound, and no engine process outlives the program.
//
// Games: 10, or 200 with QUORVEL_FAULTS_FULL=1, or QUORVEL_SOAK_GAMES. The user's moves are random; a game
// the engine has not won after MAX_USER_MOVES is resigned.

import { rmSync } from 'node:fs';
import { newDataHome } from '../e2e/support/server.mjs';
import {
  check,
  engineProcesses,
  full,
  leftRunning,
  randomMove,
  residentKiB,
  seededRandom,
  settings,
  startProgram,
} from './play_support.mjs';

const GAMES = Number(process.env.QUORVEL_SOAK_GAMES ?? (full ? 200 : 10));
const MAX_USER_MOVES = 30;
// The memory counted as the start is read after the first games, once caches and the engine have settled.
const WARM_GAMES = Math.max(1, Math.floor(GAMES / 10));
// Resident memory may grow by this much over the games after the warm-up: the archive, which the program
// keeps in memory, gains a game with an evaluation for every move each time (about 110 KiB a game measured).
const GROWTH_BOUND_KIB = 8 * 1024 + 256 * (GAMES - WARM_GAMES);
// Under AddressSanitizer freed memory waits in the sanitizer's quarantine, so resident memory says nothing
// about our own growth there: the bound holds for plain builds only (the growth is still reported).
const SANITIZED = process.env.QUORVEL_SANITIZED === '1';
const ANALYSIS_WAIT_MS = 3000;
const STEP_MS = 60000;

const random = seededRandom();
const started = performance.now();
const dataHome = await newDataHome();
process.on('exit', () => rmSync(dataHome, { recursive: true, force: true }));
const { server, client } = await startProgram({ dataHome });
await client.until((state) => state.engine?.phase === 'ready', STEP_MS);
await settings(client, {
  mode: 'play',
  playerColor: 'white',
  moveMode: 'depth',
  moveDepth: 1,
  // Full strength at depth 1: it takes what random moves leave hanging, so games end.
  skill: 20,
  analysisOn: true,
  liveReview: true,
  reviewDepth: client.state.settingsForm.reviewDepth.min,
});

const userTurn = (state) =>
  state.position?.gameOver || (state.position?.canUserMove && state.position.turn === state.position.humanColor);
const analysing = (fen) => (state) => state.analysis?.fen === fen && (state.analysis?.lines?.length ?? 0) > 0;

let warmKiB = null;
const results = new Map();
for (let game = 0; game < GAMES; game += 1) {
  check(await client.call('startNewGame'), `game ${game + 1} did not start`);
  const gameId = client.state.position.gameId;
  for (let userMoves = 0; ; userMoves += 1) {
    const state = await client.until(userTurn, STEP_MS);
    if (state.position.gameOver) break;
    if (userMoves === MAX_USER_MOVES) {
      await client.call('resign');
      await client.until((now) => now.position?.gameOver, STEP_MS);
      break;
    }
    // Analysis runs on the user's turn: let it report a line before moving on.
    await client.until(analysing(state.position.fen), ANALYSIS_WAIT_MS).catch(() => {});
    const move = randomMove(client.state.position, random);
    check(move, `no legal move in ${client.state.position.fen}`);
    check(await client.call('userMove', move), `userMove ${JSON.stringify(move)} refused`);
  }
  const { result, reason } = client.state.position.gameOver;
  results.set(gameId, `${result} ${reason}`);
  if (game + 1 === WARM_GAMES) warmKiB = await residentKiB(server.pid);
}
const endKiB = await residentKiB(server.pid);
const seconds = (performance.now() - started) / 1000;

const archived = new Set((client.state.archive ?? []).map((entry) => entry.id));
const missing = [...results.keys()].filter((id) => !archived.has(id));
check(missing.length === 0, `games missing from the archive: ${missing.join(', ')}`);

const engines = (await engineProcesses(server.pid)).map((child) => child.pid);
check(engines.length === 1, `one engine process runs (found ${engines.length})`);
client.close();
const status = await server.stop();
check(status.code === 0, `the program ended with ${JSON.stringify(status)}`);
const left = await leftRunning(engines);
check(left.length === 0, `engine processes left behind: ${left.join(', ')}`);

// The next start finds every game in the archive.
const again = await startProgram({ dataHome });
const stored = new Set((again.client.state.archive ?? []).map((entry) => entry.id));
again.client.close();
await again.server.stop();
const lost = [...results.keys()].filter((id) => !stored.has(id));
check(lost.length === 0, `games missing from the archive after a restart: ${lost.join(', ')}`);

const tally = {};
for (const result of results.values()) tally[result] = (tally[result] ?? 0) + 1;
const growthKiB = endKiB - warmKiB;
console.log(
  JSON.stringify({
    games: GAMES,
    seed: random.seed,
    results: tally,
    seconds: Math.round(seconds),
    rssAfterWarmUpMiB: Math.round(warmKiB / 102.4) / 10,
    rssAtEndMiB: Math.round(endKiB / 102.4) / 10,
    growthMiB: Math.round(growthKiB / 102.4) / 10,
    boundMiB: SANITIZED ? null : Math.round(GROWTH_BOUND_KIB / 102.4) / 10,
  }),
);
check(SANITIZED || growthKiB <= GROWTH_BOUND_KIB, `resident memory grew by ${growthKiB} KiB over ${GAMES} games`);
process.exit(0);
