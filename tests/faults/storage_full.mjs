// The whole program in serve mode on a full disk and on a read-only data folder: it starts, the page is
// told of every failed save in the program's own words, calls keep working, and it ends cleanly.
//
// The data folder is a small tmpfs filled to the last byte, or a read-only bind mount, in a mount namespace
// of the program's own (`unshare -m`). Where mounting is refused, a file-size limit of 0 stands in for the
// full disk, and the read-only case is left to the core-level test (QUORVEL_FAULTS_NO_MOUNTS=1 takes this
// way everywhere).

import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ProtocolClient } from '../../bench/window/protocol_client.mjs';
import { waitForLine } from '../../bench/window/common.mjs';
import { check } from './play_support.mjs';

const program = process.env.QUORVEL_GUI;
check(program, 'QUORVEL_GUI must name the built quorvel-gui program');

// Each failed save names the cause and the data folder, and keeps the user's way out.
const WAY_OUT = '. Esporta il PGN o usa «Svuota archivio».';
const failureTexts = (problem) => ({
  autosave: `Salvataggio automatico non riuscito: ${problem}${WAY_OUT}`,
  settings: `Impostazioni non salvate: ${problem}${WAY_OUT}`,
  end: `Partita conclusa ma non archiviata: ${problem}${WAY_OUT}`,
  cannotSave: `Impossibile salvare: ${problem}.`,
});
// The data folder as the program names it: under "~" when it lies in the home folder.
function shownFolder(folder) {
  const home = (process.env.HOME ?? '').replace(/\/$/, '');
  return home && folder.startsWith(`${home}/`) ? `~${folder.slice(home.length)}` : folder;
}

const FILL_DISK = 'mount -t tmpfs -o size=256k,mode=0700 tmpfs "$1" && (cat /dev/zero > "$1/.filler") 2>/dev/null;';
const READ_ONLY = 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" &&';

function mountingPermitted(folder) {
  if (process.env.QUORVEL_FAULTS_NO_MOUNTS) return false;
  return spawnSync('unshare', ['-m', 'sh', '-c', 'mount -t tmpfs tmpfs "$1"', 'sh', folder]).status === 0;
}

// Starts serve mode on `dataHome` after `prepare` (shell text run on the data folder); with `limitFiles`
// under a file-size limit of 0 instead.
async function startProgram(dataHome, { prepare, limitFiles = false }) {
  const folder = join(dataHome, 'quorvel-gui');
  mkdirSync(folder, { recursive: true });
  const command = limitFiles
    ? ['prlimit', '--fsize=0', program, '--serve', '--port', '0']
    : ['unshare', '-m', 'sh', '-c', `${prepare} exec "$2" --serve --port 0`, 'sh', folder, program];
  const child = spawn(command[0], command.slice(1), {
    env: { ...process.env, XDG_DATA_HOME: dataHome, QUORVEL_ENGINE: '/bin/false' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let stopping = false;
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // A program that dies answers no call: say so instead of waiting for ever.
  exited.then(({ code, signal }) => {
    if (stopping) return;
    console.error(`quorvel-gui ended during the test (status ${code}, signal ${signal})`);
    process.exit(1);
  });
  process.on('exit', () => child.kill('SIGKILL'));
  const { match } = await waitForLine(child, /apri (\S+)/, 30000);
  const client = await ProtocolClient.connect(match[1], { answer: () => true });
  const toasts = [];
  const receive = client.receive.bind(client);
  client.receive = (message) => {
    if (message.t === 'event') for (const toast of message.state?.toasts ?? []) toasts.push(toast.text);
    receive(message);
  };
  return {
    client,
    toasts,
    alive: () => child.exitCode === null && child.signalCode === null,
    async stop() {
      stopping = true;
      client.close();
      child.kill('SIGTERM');
      return exited;
    },
  };
}

async function play(client, ucis) {
  for (const uci of ucis) {
    check(await client.call('userMove', { from: uci.slice(0, 2), to: uci.slice(2, 4) }), `${uci} refused`);
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 700));

async function expectFailuresReported(run, problem) {
  const { client, toasts } = run;
  const texts = failureTexts(problem);
  await client.call('setSetting', { key: 'mode', value: 'two' });
  check(await client.call('setSetting', { key: 'chess960Id', value: 123 }) === false, 'a failed setting save says so');
  check(client.state.settings.chess960Id === 123, 'the setting holds for this run');
  await play(client, ['e2e4', 'e7e5']);
  await settle();
  await client.call('saveToArchive');
  await client.call('startNewGame');
  await play(client, ['f2f3', 'e7e5', 'g2g4', 'd8h4']);
  await settle();
  for (const text of [texts.settings, texts.autosave, texts.cannotSave, texts.end]) {
    check(toasts.includes(text), `no toast "${text}" (toasts: ${JSON.stringify(toasts)})`);
  }
  check(toasts.filter((text) => text === texts.autosave).length === 1, 'the autosave warning shows once');
  check(client.state.position.gameOver?.result === '0-1', 'the finished game stays on the board');
  check(run.alive(), 'the program still runs');
  const status = await run.stop();
  check(status.code === 0, `the program ended with ${JSON.stringify(status)}`);
}

const dataHome = mkdtempSync(join(tmpdir(), 'quorvel-faults-'));
process.on('exit', () => rmSync(dataHome, { recursive: true, force: true }));
const mounting = mountingPermitted(dataHome);
const dataFolder = shownFolder(join(dataHome, 'quorvel-gui'));

// A full disk from the start.
await expectFailuresReported(
  await startProgram(dataHome, { prepare: FILL_DISK, limitFiles: !mounting }),
  mounting
    ? `disco pieno (cartella ${dataFolder})`
    : `scrittura non riuscita nella cartella dei dati ${dataFolder} (File too large)`,
);

if (mounting) {
  // A read-only folder holding a game in progress: the program starts and shows it.
  const folder = join(dataHome, 'quorvel-gui');
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'qvgui.settings.v1'), JSON.stringify({ mode: 'two' }));
  const first = await startProgram(dataHome, { prepare: '' });
  await play(first.client, ['d2d4', 'd7d5']);
  await first.stop();
  const run = await startProgram(dataHome, { prepare: READ_ONLY });
  check(run.client.state.game.nodes.length === 3, 'the stored game comes back from the read-only folder');
  await run.client.call('back');
  await run.client.call('back');
  await run.client.call('toEnd');
  await expectFailuresReported(run, `il programma non può scrivere nella cartella dei dati ${dataFolder}`);
} else {
  console.log('mounting refused here: the read-only folder is left to the core-level test');
}
console.log(JSON.stringify({ fullDisk: mounting ? 'tmpfs' : 'file-size limit', readOnly: mounting ? 'bind mount' : 'skipped' }));
process.exit(0);
