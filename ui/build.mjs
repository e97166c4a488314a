// Builds the page: `node ui/build.mjs OUTDIR` type-checks ui/, empties OUTDIR and writes
// index.html, manifest.webmanifest, LICENSE.txt, README.txt and the hashed assets/app-<hash>.js and assets/app-<hash>.css.

import { spawnSync } from 'node:child_process';
import { copyFile, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const uiDir = path.dirname(fileURLToPath(import.meta.url));
const repoDir = path.dirname(uiDir);

function fail(message) {
  console.error(`build.mjs: ${message}`);
  process.exit(1);
}

function typeCheck() {
  const tsc = path.join(repoDir, 'node_modules', 'typescript', 'bin', 'tsc');
  const run = spawnSync(process.execPath, [tsc, '-p', uiDir, '--noEmit'], { stdio: 'inherit' });
  if (run.status !== 0) fail('type check failed');
}

// Emptying a folder that holds the sources (or the repository itself) would be a disaster.
function checkOutDir(outDir) {
  const relative = path.relative(outDir, uiDir);
  if (relative === '' || (!relative.startsWith('..') && !path.isAbsolute(relative))) {
    fail(`refusing to empty ${outDir}: it contains the sources`);
  }
}

async function emptyDir(dir) {
  await mkdir(dir, { recursive: true });
  for (const entry of await readdir(dir)) await rm(path.join(dir, entry), { recursive: true, force: true });
}

async function bundle(outDir) {
  const result = await build({
    entryPoints: [path.join(uiDir, 'src', 'main.ts')],
    bundle: true,
    minify: true,
    format: 'iife',
    target: 'es2020',
    outdir: path.join(outDir, 'assets'),
    entryNames: 'app-[hash]',
    // Pictures referenced from style sheets travel inside them; nothing else is written.
    loader: { '.svg': 'dataurl', '.png': 'dataurl', '.woff2': 'dataurl', '.woff': 'dataurl' },
    metafile: true,
    logLevel: 'warning',
  });
  const outputs = Object.keys(result.metafile.outputs).map((file) => path.resolve(file));
  const js = outputs.filter((file) => file.endsWith('.js'));
  const css = outputs.filter((file) => file.endsWith('.css'));
  if (js.length !== 1 || css.length !== 1 || outputs.length !== 2) {
    fail(`expected one script and one style sheet, got: ${outputs.join(', ')}`);
  }
  return { js: path.basename(js[0]), css: path.basename(css[0]) };
}

async function writeIndex(outDir, names) {
  let html = await readFile(path.join(uiDir, 'index.html'), 'utf8');
  for (const [placeholder, name] of [
    ['./assets/app.js', names.js],
    ['./assets/app.css', names.css],
  ]) {
    if (!html.includes(placeholder)) fail(`index.html does not reference ${placeholder}`);
    html = html.replace(placeholder, `./assets/${name}`);
  }
  await writeFile(path.join(outDir, 'index.html'), html);
}

async function main() {
  if (process.argv.length !== 3) {
    console.error('usage: node ui/build.mjs OUTDIR');
    process.exit(2);
  }
  const outDir = path.resolve(process.argv[2]);
  checkOutDir(outDir);
  typeCheck();
  await emptyDir(outDir);
  const names = await bundle(outDir);
  await writeIndex(outDir, names);
  await copyFile(path.join(repoDir, 'assets', 'manifest.webmanifest'), path.join(outDir, 'manifest.webmanifest'));
  // The licence and the README the About section shows.
  await copyFile(path.join(repoDir, 'LICENSE'), path.join(outDir, 'LICENSE.txt'));
  await copyFile(path.join(repoDir, 'README.md'), path.join(outDir, 'README.txt'));
  console.log(`built ${path.join(outDir, 'assets', names.js)} and ${names.css}`);
}

main().catch((error) => fail(error instanceof Error ? error.message : String(error)));
