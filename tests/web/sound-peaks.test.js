// The page's mix never clips: on every screen, the music at that screen's
// volume and the loudest effects that can overlap there, their peaks on the
// same sample (the worst case), rendered offline through the page's own
// master output, peak under full scale with 1 dB to spare.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, openGame, siteIsBuilt } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { skipUnless } from './lib/needs.js';

const skip = skipUnless(siteIsBuilt() ? false : 'build the page (preset web) first');
const CEILING = 10 ** (-1 / 20);
const NUMBERS = Array.from({ length: 15 }, (_, i) => `Number_Vocal_${i + 1}.mp3`);
// "number": the loudest of the fifteen.
const SCREENS = [
  ['menu', 0.5, ['zindletitle.mp3', 'zindletitle.mp3', 'MainButtonSound.mp3']],
  ['learn numbers', 0.2, ['number', 'number', 'Tap Button.mp3']],
  ['number matching', 0.2, ['number', 'MainButtonSound.mp3', 'Tap Button.mp3', 'Wrong_SFX_1.mp3']],
  ['find the number', 0.2, ['number', 'MainButtonSound.mp3', 'MainButtonSound.mp3', 'Tap Button.mp3', 'Wrong_SFX_3.mp3']],
];

let server;
let browser;
let tab;
let loudestNumber;

const mixPeak = (plan) => tab.page.evaluate((p) => window.numberZoo.mixPeak(p), plan);

before(async () => {
  if (skip) return;
  server = await startServer({ root: SITE });
  ({ browser, tab } = await openGame(server));
  const { inputs } = await mixPeak({ music: 0, effects: NUMBERS });
  loudestNumber = NUMBERS[inputs.indexOf(Math.max(...inputs))];
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

for (const [screen, music, effects] of SCREENS) {
  test(`${screen}: the loudest overlap stays under full scale`, { skip }, async () => {
    const plan = { music, effects: effects.map((e) => (e === 'number' ? loudestNumber : e)) };
    const { peak, inputs } = await mixPeak(plan);
    const sum = inputs.reduce((a, b) => a + b, 0);
    assert.ok(sum > 1, `the case is one that would clip unlimited (sum of peaks ${sum.toFixed(2)})`);
    assert.ok(peak < CEILING, `peak ${(20 * Math.log10(peak)).toFixed(2)} dBFS`);
    assert.ok(peak > 0.25, `the sounds are heard (peak ${peak.toFixed(2)})`);
  });
}

// The game's own sounds take that output: while the child taps the title
// (its voice) and the learn button (the chime) over the music, the speakers
// get them, under the same ceiling.
test('the game plays through the master output, under full scale', { skip }, async () => {
  const { page } = tab;
  const click = (x, y) => page.mouse.click(x, 768 - y); // design units, origin bottom left
  await click(340, 630);
  let loudest = 0;
  for (let i = 0; i < 30; ++i) {
    if (i === 5) await click(900, 660);
    loudest = Math.max(loudest, await page.evaluate(() => window.numberZoo.outputPeak()));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(loudest > 0.05, `the speakers get the game's sounds (peak ${loudest.toFixed(3)})`);
  assert.ok(loudest < CEILING, `peak ${(20 * Math.log10(loudest)).toFixed(2)} dBFS`);
});
