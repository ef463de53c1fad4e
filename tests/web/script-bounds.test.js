// Scripts the page must refuse or survive: too long, too many lines, a line
// too long, too much time, one that cannot be fetched; and the shipped
// page's ?script= runs, which must leave a page that plays again however
// they end. The big scripts are made here, at test time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, launchBrowser, openTab, pageRunsScripts, runInPage, waitForGame } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { sleep, tap, waitForScreen } from './lib/game.js';
import { gameSkip } from './lib/needs.js';

const skip = gameSkip();
// Three times the bound, in lines of nothing to do.
const HUGE = 'wait 0\n'.repeat(450000);
let server;
let browser;

before(async () => {
  if (skip) return;
  server = await startServer({
    root: SITE,
    extra: { '/good.txt': 'wait 0.2\ndump d.json\n', '/huge.txt': HUGE, '/bad.txt': 'wait 0.1\njump 1 2\n' },
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function open(query = '') {
  const tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/${query}`);
  await waitForGame(tab.page);
  if (!(await pageRunsScripts(tab.page))) return null;
  return tab;
}

const ended = (page) => page.evaluate(() => window.numberZoo.ended());

test('a script beyond a bound is refused with its line, and the game on the page plays on', { skip }, async (t) => {
  const tab = await open();
  if (!tab) return t.skip('this build of the page has no scripted runs');
  const { page } = tab;
  const cases = [
    { name: 'too long', script: HUGE, line: 'script.txt:149797: a script is at most 1048576 bytes' },
    // Letters of two bytes: the bound falls inside one, and it is still too long.
    { name: 'too long in letters', script: '\u00e9'.repeat(600000), line: 'script.txt:1: a script is at most 1048576 bytes' },
    { name: 'too many lines', script: '\n'.repeat(100000) + 'wait 0\n', line: 'script.txt:100001: a script is at most 100000 lines' },
    { name: 'a line too long', script: `wait 1\nhost ScaleMyView ${'9'.repeat(5000)}\n`, line: 'script.txt:2: a line is at most 4096 bytes' },
    { name: 'forever', script: 'wait 1\nwait 1e17\n', line: 'script.txt:2: a script lasts at most 604800 seconds in all' },
    { name: 'overflowing', script: 'wait 1e300\n', line: 'script.txt:1: a script lasts at most 604800 seconds in all' },
    {
      name: 'a word of bytes',
      script: `\u0001\u00ff${'z'.repeat(3000)} 1\n`,
      line: `script.txt:1: unknown command: \\x01\u00ff${'z'.repeat(62)}... (3003 bytes)`,
    },
  ];
  for (const c of cases) {
    const r = await runInPage(page, c.script);
    assert.equal(r.exitCode, 2, c.name);
    assert.equal(r.log, `${c.line}\n`, c.name);
    assert.deepEqual([r.dumps, r.audio, r.host], [{}, [], []], `${c.name}: nothing ran`);
    assert.equal(await ended(page), false, `${c.name}: the game still plays`);
  }
  // The page is not wedged: the next run, and a game after it, start.
  const good = await runInPage(page, 'wait 0.1\ndump d.json\n');
  assert.equal(good.exitCode, 0, good.log);
  assert.equal(good.dumps['d.json'].scene, 'MainScreen');
  assert.equal(await page.evaluate(() => window.numberZoo.play()), true);
  assert.deepEqual(tab.errors, []);
  await page.close();
});

test('a ?script= run, good, bad, huge or missing, ends with the page ready to play again', { skip }, async (t) => {
  const cases = [
    { url: 'good.txt', exitCode: 0, log: /\[info\]/ },
    { url: 'bad.txt', exitCode: 2, log: /^bad\.txt:2: unknown command: jump\n$/ },
    { url: 'huge.txt', exitCode: 2, log: /^huge\.txt:149797: a script is at most 1048576 bytes\n$/ },
    { url: 'missing.txt', exitCode: 2, log: /^missing\.txt: cannot be read\n$/ },
  ];
  for (const c of cases) {
    const tab = await open(`?script=${c.url}&seed=3`);
    if (!tab) return t.skip('this build of the page has no scripted runs');
    const { page } = tab;
    await page.waitForFunction(() => window.numberZoo.lastRun !== null, { polling: 50, timeout: 60000 });
    const run = await page.evaluate(() => window.numberZoo.lastRun);
    assert.equal(run.exitCode, c.exitCode, `${c.url}: ${run.log}`);
    assert.match(run.log, c.log, c.url);
    if (c.exitCode === 0) assert.equal(run.dumps['d.json'].scene, 'MainScreen');
    // No blank page, no frozen menu: the picture that offers a new game,
    // whose touch starts one.
    assert.equal(await ended(page), true, `${c.url}: the play-again picture`);
    await page.click('#play-again');
    await page.waitForFunction(() => !window.numberZoo.ended(), { polling: 50, timeout: 10000 });
    // A game that answers: the learn button opens its screen.
    await waitForScreen(page, 'menu');
    await sleep(1200);
    await tap(page, 900, 660);
    await waitForScreen(page, 'learn');
    assert.deepEqual(tab.errors, [], c.url);
    await page.close();
  }
});
