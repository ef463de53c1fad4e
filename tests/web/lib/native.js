// The desktop program run headless with the same script, for the browser's
// results to be held against.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { REPO } from './browser.js';

export const NATIVE = process.env.NZ_NUMBERZOO ?? path.join(REPO, 'build/default/host/numberzoo');

export function nativeIsBuilt() {
  return fs.existsSync(NATIVE);
}

function jsonLines(text) {
  return text
    .split('\n')
    .filter((l) => l.trim() !== '')
    .map((l) => JSON.parse(l));
}

// The files a script names after `dump` and `screenshot`.
export function outputsOf(script) {
  const dumps = [];
  const screenshots = [];
  for (const line of script.split('\n')) {
    const words = line.replace(/#.*/, '').trim().split(/\s+/);
    if (words[0] === 'dump') dumps.push(words[1]);
    if (words[0] === 'screenshot') screenshots.push(words[1]);
  }
  return { dumps, screenshots };
}

// {exitCode, dumps: {path: object}, screenshots: {path: PNG Buffer}, audio,
// host, log, stderr}, as the page's numberZoo.run gives (its screenshots
// as data URLs, its dumps parsed).
export function runNative(script, { seed = 0, args = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'nz-native-'));
  try {
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    const r = spawnSync(
      NATIVE,
      ['--headless', '--script', 'script.txt', '--seed', String(seed), '--store', 'store.sqlite', '--log', 'log.txt',
        '--audio-log', 'audio.jsonl', '--host-log', 'host.jsonl', ...args],
      {
        cwd: dir,
        encoding: 'utf8',
        timeout: 240000,
        env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', LP_NUM_THREADS: '1' },
      },
    );
    const read = (f) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f)) : null);
    const { dumps, screenshots } = outputsOf(script);
    const run = { exitCode: r.status, stderr: r.stderr, dumps: {}, screenshots: {} };
    for (const d of dumps) {
      const body = read(d);
      if (body) run.dumps[d] = JSON.parse(body.toString('utf8'));
    }
    for (const s of screenshots) {
      const body = read(s);
      if (body) run.screenshots[s] = body;
    }
    run.audio = jsonLines((read('audio.jsonl') ?? '').toString());
    run.host = jsonLines((read('host.jsonl') ?? '').toString());
    run.log = (read('log.txt') ?? '').toString();
    return run;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
