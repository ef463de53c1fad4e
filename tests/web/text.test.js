// Labels drawn by the web platform in a real browser: an outline keeps its
// own colour whatever the label's colour, as on the desktop, and the fill
// inside it takes the label's colour. The fixture page (tests/web/fixtures/
// label_outlines) draws one outlined "8" per case and hands back the frame
// read from the canvas and a screenshot; both are measured along the middle
// row of each label's slot, from the sky inwards, on both sides.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { pngOfDataUrl } from './lib/browser.js';
import { decodePng } from './lib/compare.js';
import { fixtureSkip, runFixture } from './lib/fixture.js';

const skip = fixtureSkip('label_outlines');

const SKY = [120, 200, 250];
const OUTLINE = 12;
// [name, fill, outline colour]. Black outlines share the fill's picture;
// every other colour takes the path that draws the outline apart.
const CASES = [
  ['black on green', [0, 200, 0], [0, 0, 0]],
  ['red on green', [0, 200, 0], [230, 20, 20]],
  ['white on blue', [20, 40, 220], [255, 255, 255]],
  ['yellow on black', [0, 0, 0], [250, 220, 0]],
];
const DESIGN_WIDTH = 256 * CASES.length;

let drawn;

before(async () => {
  if (skip) return;
  const labels = CASES.map(([, fill, outline]) => [...fill, ...outline, OUTLINE]);
  const got = await runFixture('label_outlines', { query: `?labels=${encodeURIComponent(JSON.stringify(labels))}` });
  drawn = { frame: decodePng(pngOfDataUrl(got.frame)), screenshot: decodePng(pngOfDataUrl(got.screenshot)) };
});

const near = (p, c) => p.every((v, k) => Math.abs(v - c[k]) < 40);
const rgb = (p) => `rgb(${p.join(',')})`;

// The runs of one colour along row y from x0 towards x1 (either way), each
// {colour, length}; the blends at the glyph's edges, shorter than 3 pixels,
// are left out.
function runs(png, y, x0, x1) {
  const at = (x) => {
    const i = (y * png.width + x) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
  };
  const step = x1 > x0 ? 1 : -1;
  const out = [];
  let run = null;
  for (let x = x0; x !== x1; x += step) {
    const p = at(x);
    if (run && p.every((v, k) => Math.abs(v - run.colour[k]) < 30)) {
      run.length += 1;
    } else {
      run = { colour: p, length: 1 };
      out.push(run);
    }
  }
  return out.filter((r) => r.length >= 3);
}

// What is wrong with each label's outline and fill, as text naming the
// colours measured; empty when all are right.
function faults(png) {
  const scale = png.width / DESIGN_WIDTH;
  const y = Math.floor(png.height / 2);
  const out = [];
  CASES.forEach(([name, fill, outline], i) => {
    const x0 = Math.floor((png.width * i) / CASES.length);
    const x1 = Math.floor((png.width * (i + 1)) / CASES.length);
    for (const [side, from, to] of [
      ['left', x0, x1],
      ['right', x1 - 1, x0 - 1],
    ]) {
      const seen = runs(png, y, from, to);
      const shown = seen.map((r) => `${rgb(r.colour)} x${r.length}`).join(', ');
      const [sky, band, inside] = seen;
      const bandFits = band && band.length >= OUTLINE * scale * 0.5 && band.length <= OUTLINE * scale * 1.5;
      if (!sky || !near(sky.colour, SKY) || !band || !near(band.colour, outline) || !bandFits) {
        out.push(`${name}, ${side}: outline should be ${rgb(outline)} about ${OUTLINE * scale} px wide; runs: ${shown}`);
      } else if (!inside || !near(inside.colour, fill)) {
        out.push(`${name}, ${side}: fill inside the outline should be ${rgb(fill)}; runs: ${shown}`);
      }
    }
  });
  return out;
}

test('each outline keeps its own colour around a fill of the label colour, in the frame read back', { skip }, () => {
  assert.deepEqual(faults(drawn.frame), []);
});

test('the screenshot is drawn again at the configured size, outlines in their own colours', { skip }, () => {
  assert.deepEqual([drawn.screenshot.width, drawn.screenshot.height], [640, 360]);
  assert.deepEqual(faults(drawn.screenshot), []);
});
