// Prints the picture and online import figures of a Google Benchmark JSON file (CPU time).
import { readFileSync } from 'node:fs';

const results = JSON.parse(readFileSync(process.argv[2], 'utf8')).benchmarks ?? [];
const find = (name) => results.find((b) => b.name === name);
const ms = (b) => (b.time_unit === 'ms' ? b.cpu_time : b.cpu_time / 1e6);

const gif = find('BM_GameGif100Plies');
if (gif) {
  const perFrame = ms(gif) / gif.frames;
  const baselinePerFrame = 60 / 93;
  console.log(
    `GIF, 100 half-moves (${gif.frames} frames, 400 px): ${ms(gif).toFixed(1)} ms (goal < 300 ms); ` +
      `${perFrame.toFixed(2)} ms per frame, ${(perFrame / baselinePerFrame).toFixed(2)}x the reference ` +
      `60 ms / 93 frames (${(ms(gif) / 60).toFixed(2)}x in total)`,
  );
}
const png = find('BM_PositionPng640');
if (png) console.log(`PNG of one position, 640 px: ${ms(png).toFixed(2)} ms`);
const parse = find('BM_ParseRecentGames100');
if (parse) console.log(`100 recent games into the import list (parsing): ${ms(parse).toFixed(2)} ms`);
const download = find('BM_DownloadRecentGames100Loopback');
if (download) console.log(`100 recent games, loopback download + parsing (wall clock): ${download.real_time.toFixed(2)} ms`);
