// The test server itself: what the browser tests stand on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import http from 'node:http';
import { startServer } from './lib/server.js';
import { scratchDir } from './lib/scratch.js';

function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('the server answers from its folder with the types a browser insists on, and only there', async () => {
  const root = scratchDir('nz-serve-');
  fs.mkdirSync(path.join(root, 'sub'));
  for (const f of ['index.html', 'game.wasm', 'manifest.webmanifest', 'sub/Tap Button.mp3']) {
    fs.writeFileSync(path.join(root, f), f);
  }
  fs.writeFileSync(path.join(os.tmpdir(), 'nz-outside.txt'), 'secret');
  const server = await startServer({ root, extra: { '/scripts/a.txt': 'wait 1\n' } });
  try {
    assert.match(server.origin, /^http:\/\/127\.0\.0\.1:\d+$/);
    const cases = [
      ['/', 200, 'text/html; charset=utf-8', 'index.html'],
      ['/game.wasm', 200, 'application/wasm', 'game.wasm'],
      ['/manifest.webmanifest', 200, 'application/manifest+json', 'manifest.webmanifest'],
      ['/sub/Tap%20Button.mp3', 200, 'audio/mpeg', 'sub/Tap Button.mp3'],
      ['/scripts/a.txt', 200, 'text/plain; charset=utf-8', 'wait 1\n'],
      ['/missing.png', 404],
      ['/..%2Fnz-outside.txt', 403],
      ['/%E0%A4%A', 400],
    ];
    for (const [p, status, type, body] of cases) {
      const r = await get(server.origin + p);
      assert.equal(r.status, status, p);
      if (type) assert.equal(r.type, type, p);
      if (body) assert.equal(r.body.toString(), body, p);
    }
    assert.deepEqual(server.log.map((e) => [e.path, e.status]), cases.map(([p, s]) => [p, s]));
    // Stopped, it refuses; started again, it is back on the same address.
    await server.stop();
    await assert.rejects(get(server.origin + '/'));
    await server.start();
    assert.equal((await get(server.origin + '/')).status, 200);
  } finally {
    await server.stop();
  }
});

test('the server stops by itself after its time limit', async () => {
  const server = await startServer({ root: os.tmpdir(), timeLimitMs: 100 });
  await new Promise((r) => setTimeout(r, 300));
  await assert.rejects(get(server.origin + '/'));
});
