// Prints our rates beside the baselines' and the ratio, from Google Benchmark's JSON and the
// baseline scripts' JSON lines. Usage: node compare.mjs <benchmark.json> <pairs.json> <baseline.jsonl>...
import { readFileSync } from 'node:fs';

const [benchFile, pairsFile, ...baselineFiles] = process.argv.slice(2);
const ours = new Map();
for (const b of JSON.parse(readFileSync(benchFile, 'utf8')).benchmarks) {
  if (b.run_type === 'aggregate') continue;
  ours.set(b.name.split('/')[0], b);
}
const baseline = new Map();
for (const file of baselineFiles) {
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (!line.trim()) continue;
    const entry = JSON.parse(line);
    baseline.set(`${entry.tool}:${entry.name}`, entry);
  }
}

const pairs = JSON.parse(readFileSync(pairsFile, 'utf8'));
const fmt = (x, digits = 2) => x.toLocaleString('en-US', { maximumFractionDigits: digits, minimumFractionDigits: digits });
let failed = false;
for (const { name, benchmark, tool, baselineName, unit, perItem, goal, absoluteGoal } of pairs) {
  const b = ours.get(benchmark);
  const base = baseline.get(`${tool}:${baselineName}`);
  if (!b || !base) {
    console.log(`${name}: missing measurement (${!b ? benchmark : tool})`);
    failed = true;
    continue;
  }
  // Google Benchmark's cpu_time is per iteration in its time unit.
  const scale = { ns: 1e-9, us: 1e-6, ms: 1e-3, s: 1 }[b.time_unit];
  const ourRate = b[perItem] / (b.cpu_time * scale);
  const baseRate = base.items / base.cpuSeconds;
  const ratio = ourRate / baseRate;
  const verdicts = [];
  if (goal) verdicts.push(ratio >= goal ? `goal ${goal}x met` : `goal ${goal}x NOT met`);
  if (absoluteGoal) {
    verdicts.push(ourRate >= absoluteGoal ? `goal ${absoluteGoal} ${unit}/s met` : `goal ${absoluteGoal} ${unit}/s NOT met`);
  }
  const verdict = verdicts.join(', ');
  // Rates in millions, except games, which read better as they are.
  const [div, suffix] = unit === 'games' ? [1, ''] : [1e6, ' M'];
  console.log(
    `${name.padEnd(32)} quorvel ${fmt(ourRate / div, 1).padStart(10)}${suffix} ${unit}/s   ${tool.padEnd(8)} ${fmt(baseRate / div, 2).padStart(9)}${suffix} ${unit}/s   ratio ${fmt(ratio, 1).padStart(6)}x  ${verdict}`,
  );
}
process.exitCode = failed ? 1 : 0;
