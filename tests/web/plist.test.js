// The page reads property lists as the desktop does: the fixture page
// (tests/web/fixtures/plist) runs every case of the table the desktop's
// reader passes (tests/engine/platform/plist_cases.json) through the page's
// reader, the engine's own XML parser under the shared rules, which names the
// byte of every fault as the desktop does, and reads a broken file and a
// missing one as the game reads its files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { REPO } from './lib/browser.js';
import { fixtureSkip, runFixture } from './lib/fixture.js';

const skip = fixtureSkip('plist');
const TABLE = JSON.parse(fs.readFileSync(path.join(REPO, 'tests/engine/platform/plist_cases.json'), 'utf8'));

test('every case of the shared table reads in the page as the table says', { skip }, async () => {
  const got = await runFixture('plist');
  assert.equal(got.count, TABLE.cases.length, 'the fixture read the whole table');
  assert.equal(got.wrong, '', got.wrong);
  // A broken file and a missing one: one line each, the broken file's read
  // once (the second load is the first's answer again), placed where the
  // desktop places it.
  const lines = got.warnings.split('\n').filter(Boolean);
  assert.equal(lines.length, 2, got.warnings);
  assert.match(lines[0], /^plist: \/broken\.plist is malformed at byte 25: integer "fifteen" is not written in digits$/);
  assert.match(lines[1], /^plist: cannot read \/missing\.plist/);
});
