// The engine process killed at random moments while it plays its move (or reviews the user's), while
// it analyses and while it reviews the whole game. Every time the view state shows the engine alert (phase
// `error`), and `startEngine` (the alert's "Riprova") brings back an engine that works, with the game as it
// was. A full review the kill cut short stops without a summary; it is not resumed by itself, but started
// again it runs to its end.
//
// Kills: 4, or 20 with QUORVEL_FAULTS_FULL=1, or QUORVEL_ENGINE_KILLS.

import {
  check,
  engineProcesses,
  full,
  leftRunning,
  randomMove,
  running,
  seededRandom,
  settings,
  sleep,
  startProgram,
} from './play_support.mjs';

const KILLS = Number(process.env.QUORVEL_ENGINE_KILLS ?? (full ? 20 : 4));
const STEP_MS = 60000;
// The engine thinks this long over its move, so that a kill can fall into the search.
const MOVE_TIME_MS = 1500;

const random = seededRandom();
const startedAt = performance.now();
const { server, client } = await startProgram();
await client.until((state) => state.engine?.phase === 'ready', STEP_MS);
await settings(client, {
  playerColor: 'white',
  moveMode: 'time',
  moveTime: MOVE_TIME_MS,
  liveReview: true,
  reviewDepth: client.state.settingsForm.reviewDepth.min,
});

const userTurn = (state) =>
  state.position?.gameOver || (state.position?.canUserMove && state.position.turn === state.position.humanColor);
const analysing = (fen) => (state) => state.analysis?.fen === fen && (state.analysis?.lines?.length ?? 0) > 0;
const mainLine = (state) => state.game.nodes.map((node) => `${node.id}:${node.uci ?? ''}`);
const mainlineMoves = (state) => {
  const byId = new Map(state.game.nodes.map((node) => [node.id, node]));
  let moves = 0;
  for (let node = state.game.nodes[0]; node?.children?.length; node = byId.get(node.children[0])) moves += 1;
  return moves;
};
const reviewIdle = (state) => state.fullAnalysis && !state.fullAnalysis.running;

// Brings the game to a moment where the engine works on the given kind of job; resolves when it does.
const phases = {
  async play() {
    await settings(client, { mode: 'play' });
    let state = await client.until(userTurn, STEP_MS);
    if (state.position.gameOver) {
      check(await client.call('startNewGame'), 'a new game did not start');
      state = await client.until(userTurn, STEP_MS);
    }
    check(await client.call('userMove', randomMove(state.position, random)), 'the user move was refused');
  },
  async analysis() {
    await settings(client, { mode: 'analysis' });
    let state = await client.until((now) => now.position?.canUserMove || now.position?.gameOver, STEP_MS);
    if (state.position.gameOver) {
      check(await client.call('startNewGame'), 'a new game did not start');
      state = await client.until((now) => now.position?.canUserMove, STEP_MS);
    }
    check(await client.call('userMove', randomMove(state.position, random)), 'the analysis move was refused');
  },
  // The deepest review, so that the kill falls into it however short the game.
  async review() {
    await settings(client, { mode: 'analysis', fullDepth: client.state.fullAnalysis.depth.max });
    let state = await client.until((now) => now.position?.canUserMove || now.position?.gameOver, STEP_MS);
    while (mainlineMoves(state) < 2 && !state.position.gameOver) {
      const move = randomMove(state.position, random);
      check(await client.call('userMove', move), 'the move before the review was refused');
      state = await client.until((now) => now.position?.canUserMove || now.position?.gameOver, STEP_MS);
    }
    await client.call('runFullAnalysis');
    await client.until((now) => now.fullAnalysis?.running, STEP_MS);
  },
};
// Whether the engine does its job again after the restart.
const working = {
  play: () => client.until(userTurn, STEP_MS),
  analysis: () => client.until(analysing(client.state.position.fen), STEP_MS),
  async review() {
    await settings(client, { fullDepth: client.state.fullAnalysis.depth.min });
    await client.call('runFullAnalysis');
    await client.until((state) => state.fullAnalysis?.running, STEP_MS);
    const done = await client.until(reviewIdle, STEP_MS);
    check(done.fullAnalysis.summary, 'the review started again after the restart did not finish');
    check(done.fullAnalysis.done === done.fullAnalysis.total, 'the review started again left positions out');
  },
};
// What the kill leaves of the job it cut short, checked before the restart.
const cutShort = {
  async review(kill) {
    const stopped = await client.until(reviewIdle, STEP_MS);
    check(!stopped.fullAnalysis.summary, `kill ${kill}: the review cut short shows a summary`);
    const offered = stopped.fullAnalysis.button.command;
    check(offered === 'runFullAnalysis', `kill ${kill}: the review button offers ${offered}, not a new run`);
  },
};

const names = Object.keys(phases);
const recoveries = [];
const counts = {};
for (let kill = 0; kill < KILLS; kill += 1) {
  const phase = names[kill % names.length];
  await phases[phase]();
  await sleep(random.below(MOVE_TIME_MS + 500));

  const engines = await engineProcesses(server.pid);
  check(engines.length === 1, `kill ${kill + 1}: one engine process runs (found ${engines.length})`);
  if (phase === 'review') {
    check(client.state.fullAnalysis.running, `kill ${kill + 1}: the review ended before the kill`);
  }
  process.kill(engines[0].pid, 'SIGKILL');
  const failed = await client.until((state) => state.engine?.phase === 'error', STEP_MS);
  check(failed.engine.texts?.alert, `kill ${kill + 1}: the view state carries no engine alert`);
  const gameId = failed.position.gameId;
  const line = mainLine(failed);
  await cutShort[phase]?.(kill + 1);

  const restartAt = performance.now();
  await client.call('startEngine');
  await client.until((state) => state.engine?.phase === 'ready', STEP_MS);
  recoveries.push(performance.now() - restartAt);
  check(client.state.position.gameId === gameId, `kill ${kill + 1}: the game was replaced`);
  const now = new Set(mainLine(client.state));
  check(line.every((node) => now.has(node)), `kill ${kill + 1}: the game lost moves`);
  await working[phase]();
  check(!(await running(engines[0].pid)), `kill ${kill + 1}: the killed engine still runs`);
  counts[phase] = (counts[phase] ?? 0) + 1;
}

const engines = (await engineProcesses(server.pid)).map((child) => child.pid);
client.close();
const status = await server.stop();
check(status.code === 0, `the program ended with ${JSON.stringify(status)}`);
const left = await leftRunning(engines);
check(left.length === 0, `engine processes left behind: ${left.join(', ')}`);

const sorted = [...recoveries].sort((a, b) => a - b);
console.log(
  JSON.stringify({
    kills: KILLS,
    byPhase: counts,
    seed: random.seed,
    restartMedianMs: Math.round(sorted[Math.floor(sorted.length / 2)]),
    restartWorstMs: Math.round(sorted.at(-1)),
    seconds: Math.round((performance.now() - startedAt) / 1000),
  }),
);
process.exit(0);
