// The page's picture sets: a screen of two device pixels a CSS pixel fetches
// the 2x pictures and not one of the 1x ones, draws them, and plays the same
// game as a 1x screen: the same dumps, box for box.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, gameSide, launchBrowser, openTab, pageRunsScripts, runInPage, siteIsBuilt, waitForGame } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { skipUnless } from './lib/needs.js';

const skip = skipUnless(siteIsBuilt() ? false : 'build the page (preset web) first');
let server;
let browser;

before(async () => {
  if (skip) return;
  server = await startServer({ root: SITE });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const SCRIPT =
  'wait 1.5\ndump menu.json\ntap 900 660\nwait 2\ndump learn.json\ntap 70 710\nwait 3\ntap 900 500\nwait 2\n' +
  'dump match.json\ntap 70 710\nwait 3\ntap 900 340\nwait 2\ndump find.json\n';

// The page at this density: which picture files it asked for, and the
// dumps of the script.
async function playAt(deviceScaleFactor) {
  const tab = await openTab(browser, { viewport: { width: 1024, height: 768, deviceScaleFactor } });
  try {
    await tab.page.goto(`${server.origin}/`);
    await waitForGame(tab.page);
    const pictures = (set) => tab.requests.filter((u) => new URL(u).pathname.includes(`/pictures/${set}/`));
    // The canvas's backing store: the game's, in its worker or on the page.
    const canvas = [await gameSide(tab.page).evaluate(() => Module.canvas.width),
                    await tab.page.evaluate(() => window.numberZoo.pictureSet)];
    const log = await tab.page.evaluate(() => window.numberZoo.log());
    const run = (await pageRunsScripts(tab.page)) ? await runInPage(tab.page, SCRIPT, 5) : null;
    return { one: pictures('1x'), two: pictures('2x'), canvas, log, run, errors: tab.errors };
  } finally {
    await tab.page.close();
  }
}

test('a 2x screen fetches only the 2x pictures, draws with them, and plays the 1x screen\'s game', { skip }, async (t) => {
  const single = await playAt(1);
  const double = await playAt(2);

  assert.deepEqual(single.canvas, [1024, '1x']);
  assert.ok(single.one.length > 40, `the 1x page fetched ${single.one.length} pictures`);
  assert.deepEqual(single.two, []);
  assert.match(single.log, /pictures: the 1x set/);

  // The canvas's backing store is at device pixels, so the engine wants the
  // 2x set too, and the page had it fetched before the game started.
  assert.deepEqual(double.canvas, [2048, '2x']);
  assert.deepEqual(double.one, [], 'no 1x picture is fetched');
  assert.equal(double.two.length, single.one.length, 'every picture of the 2x set');
  assert.match(double.log, /pictures: the 2x set/);
  assert.doesNotMatch(double.log, /placeholder/);
  assert.deepEqual(double.errors, []);

  if (!single.run) {
    t.skip('this build of the page has no scripted runs');
    return;
  }
  assert.equal(single.run.exitCode, 0, single.run.log);
  assert.equal(double.run.exitCode, 0, double.run.log);
  assert.deepEqual(Object.keys(double.run.dumps), ['menu.json', 'learn.json', 'match.json', 'find.json']);
  for (const [name, dump] of Object.entries(single.run.dumps)) {
    // The frame's own size is all that may differ.
    const other = double.run.dumps[name];
    assert.equal(other.GlobalSizeX, 2048, name);
    for (const d of [dump, other]) {
      delete d.GlobalSizeX;
      delete d.GlobalSizeY;
    }
    assert.deepEqual(other, dump, name);
  }
});
