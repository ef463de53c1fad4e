// Folders a test file makes for the sites it serves: all are removed when
// its process ends (each test file runs in one), so that a tools/test leaves
// no copies of the page behind in /tmp. Where a test failed they are kept
// and named, to be looked into; NZ_KEEP_TEST_FOLDERS=1 keeps them whatever
// happened.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const made = [];

process.on('exit', (code) => {
  const keep = process.env.NZ_KEEP_TEST_FOLDERS;
  if ((keep && keep !== '0') || code !== 0 || process.exitCode) {
    if (made.length) console.error(`test folders kept: ${made.join(' ')}`);
    return;
  }
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

// A new empty folder under the system's temporary folder, named `prefix`…
export function scratchDir(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}
