// Seeds for the stored-value fuzz targets, written by the program itself: serve mode on a fresh data
// folder imports a few games of the PGN sample (the first opens, the rest go to the archive), plays some
// moves, changes settings and archives the game; the values it stored then become the seeds of
// stored_game, settings and archive.
// Usage: node --experimental-websocket tools/fuzz/stored_value_seeds.mjs SAMPLE_PGN OUT_DIR
// (QUORVEL_GUI names the program, as for the end-to-end tests.)
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { newDataHome } from '../../tests/e2e/support/server.mjs';
import { randomMove, seededRandom, settings, startProgram } from '../../tests/faults/play_support.mjs';

const [sample, out] = process.argv.slice(2);
const games = readFileSync(sample, 'utf8').split(/(?=^\[Event )/m);
const dataHome = await newDataHome();
const { server, client } = await startProgram({ dataHome });
const random = seededRandom();

await settings(client, { mode: 'analysis', pieceSet: 'merida', hash: 16, multiPv: 2, liveReview: false });
await client.call('importPgn', { text: games.slice(0, 3).join('') });
await client.call('saveToArchive');
await client.call('importPgn', { text: games[20] + games[21] });
for (let i = 0; i < 6; i++) {
  const move = randomMove(client.state.position ?? {}, random);
  if (move) await client.call('userMove', move);
}
await client.call('saveToArchive');
await new Promise((resolve) => setTimeout(resolve, 1500));
client.close();
await server.stop();

const folder = join(dataHome, 'quorvel-gui');
const seeds = {
  settings: ['qvgui.settings'],
  stored_game: ['qvgui.current'],
  archive: ['qvgui.archive', 'qvgui.puzzles'],
};
for (const [target, prefixes] of Object.entries(seeds)) {
  mkdirSync(join(out, target), { recursive: true });
  for (const file of readdirSync(folder)) {
    if (prefixes.some((prefix) => file.startsWith(prefix)) && existsSync(join(folder, file))) {
      copyFileSync(join(folder, file), join(out, target, `written-${file}`));
    }
  }
}
console.log(readdirSync(folder).join(' '));
rmSync(dataHome, { recursive: true, force: true });
process.exit(0);
