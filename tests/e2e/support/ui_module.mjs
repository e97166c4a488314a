// A module of the page's sources (TypeScript), bundled with what it imports and loaded into Node, for the
// tests of the page's own logic that need no browser.

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

export const repoDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// `file` is relative to ui/src, e.g. 'store.ts'.
export async function loadUiModule(file) {
  const result = await build({
    entryPoints: [path.join(repoDir, 'ui', 'src', file)],
    bundle: true,
    write: false,
    format: 'esm',
    platform: 'neutral',
    target: 'es2020',
    logLevel: 'warning',
  });
  const code = result.outputFiles[0].text;
  return import(`data:text/javascript;base64,${Buffer.from(code).toString('base64')}`);
}
