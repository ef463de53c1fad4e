// Pictures through the web platform in a real browser: a good one is drawn
// with its colours (its half-transparent half blended as premultiplied
// alpha), and a damaged, a missing, and a too wide one each show the
// placeholder (magenta and white squares) with one log line naming it, as on
// the desktop, whether it was made before WebGL's context (which comes with
// the first frame) or after. The fixture page (tests/web/fixtures/pictures)
// draws them side by side, one to a slot of the canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pngOfDataUrl } from './lib/browser.js';
import { decodePng } from './lib/compare.js';
import { fixtureSkip, runFixture } from './lib/fixture.js';

const skip = fixtureSkip('pictures');

// In the fixture's slots, left to right.
const NAMES = ['good.png', 'damaged.png', 'missing.png', 'far-too-wide.png', 'too-wide.png'];
const SKY = [120, 200, 250];
const ORANGE = [255, 128, 0];
// White at half opacity over the sky.
const HALF_WHITE = SKY.map((c) => Math.round((c + 255) / 2));
const MAGENTA = [255, 0, 255];
const WHITE = [255, 255, 255];

const near = (p, c) => p.every((v, k) => Math.abs(v - c[k]) < 12);

// The colours seen across the middle of slot i, as counts by colour name.
function colours(png, i, named) {
  const slot = png.width / NAMES.length;
  const counts = Object.fromEntries(Object.keys(named).map((k) => [k, 0]));
  counts.other = 0;
  for (const y of [png.height * 0.3, png.height * 0.5, png.height * 0.7].map(Math.floor)) {
    for (let x = Math.floor(slot * i + 4); x < Math.floor(slot * (i + 1) - 4); ++x) {
      const o = (y * png.width + x) * 4;
      const p = [png.data[o], png.data[o + 1], png.data[o + 2]];
      const name = Object.keys(named).find((k) => near(p, named[k]));
      counts[name ?? 'other'] += 1;
    }
  }
  return counts;
}

test('a good picture is drawn; damaged, missing and too wide ones show the placeholder with one log line each, before the first frame or after', { skip }, async () => {
  const got = await runFixture('pictures');
  const { log, limit } = got;
  const frame = decodePng(pngOfDataUrl(got.frame));
  assert.ok(limit > 0, 'WebGL says how wide a picture it takes');

  const good = colours(frame, 0, { ORANGE, HALF_WHITE, MAGENTA });
  assert.equal(good.MAGENTA, 0, 'the good picture is not the placeholder');
  // Left half orange, right half white blended into the sky; only the edge
  // between them (filtered) is neither.
  const total = Object.values(good).reduce((a, b) => a + b, 0);
  assert.ok(good.ORANGE > total * 0.4 && good.HALF_WHITE > total * 0.4, JSON.stringify(good));

  for (let i = 1; i < NAMES.length; ++i) {
    const seen = colours(frame, i, { MAGENTA, WHITE, SKY });
    assert.ok(seen.MAGENTA > 100 && seen.WHITE > 100, `${NAMES[i]} shows the placeholder: ${JSON.stringify(seen)}`);
    assert.equal(seen.SKY, 0, `${NAMES[i]}'s slot is covered`);
  }

  const placeholderLines = (name) => log.filter((l) => l.includes(`"${name}"`) && l.includes('placeholder'));
  assert.deepEqual(placeholderLines('good.png'), []);
  assert.deepEqual(placeholderLines('damaged.png'), ['[warning] image "damaged.png" could not be read: showing a placeholder']);
  assert.deepEqual(placeholderLines('missing.png'), ['[warning] image "missing.png" not found: showing a placeholder']);
  assert.deepEqual(placeholderLines('too-wide.png'), ['[warning] image "too-wide.png" could not be read: showing a placeholder']);
  // Made before there was a context to ask: the texture says it when it
  // goes up with the first frame.
  assert.deepEqual(log.filter((l) => l.includes('65537x1')), [
    `[warning] texture 65537x1 is more than WebGL takes (${limit}): showing a placeholder`,
  ]);
});
