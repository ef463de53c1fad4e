// The game's settings in the browser's storage, through reloads: what the
// game reads at launch decides what it writes (it marks one flag for every
// numbered entry up to "SpineResetData"), so a value that survived a reload
// shows in what the next launch writes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, launchBrowser, openTab, waitForGame } from './lib/browser.js';
import { gameSkip } from './lib/needs.js';
import { startServer } from './lib/server.js';
import { sleep, tap, waitForScreen } from './lib/game.js';

const skip = gameSkip();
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

const stored = (page) =>
  page.evaluate(() => {
    const out = {};
    for (let i = 0; i < localStorage.length; ++i) {
      const k = localStorage.key(i);
      if (k.startsWith('numberzoo/')) out[k.slice('numberzoo/'.length)] = localStorage.getItem(k);
    }
    return out;
  });

test('what the game keeps survives a reload, and a damaged value reads as missing', { skip }, async () => {
  const tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  const first = await stored(tab.page);
  assert.equal(first.SpineResetData, 'int:1000');
  assert.equal(first.SpineIndex, 'int:1');

  // Two more numbered entries, as an older version of the game left them.
  await tab.page.evaluate(() => {
    localStorage.setItem('numberzoo/SpineResetData', 'int:1002');
    localStorage.setItem('numberzoo/1001', 'string:lion');
    localStorage.setItem('numberzoo/1002', 'string:owl');
  });
  await tab.page.reload();
  await waitForGame(tab.page);
  const second = await stored(tab.page);
  assert.equal(second.SpineDataFlag_lion, 'bool:false');
  assert.equal(second.SpineDataFlag_owl, 'bool:false');
  assert.equal(second.SpineResetData, 'int:1000');

  // Damaged: not a value of ours. It reads as missing, one log line says
  // so, and the game starts and writes its own again.
  await tab.page.evaluate(() => localStorage.setItem('numberzoo/SpineResetData', '\u0000garbage{'));
  await tab.page.reload();
  await waitForGame(tab.page);
  assert.equal((await stored(tab.page)).SpineResetData, 'int:1000');
  const log = await tab.page.evaluate(() => window.numberZoo.log());
  assert.equal(log.split('\n').filter((l) => l.includes('"SpineResetData" is not one of ours')).length, 1, log);
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

test('with storage refused the game still plays, its settings in memory', { skip }, async () => {
  const tab = await openTab(browser);
  // What Chromium does when a page may keep no data (site data blocked).
  await tab.page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('The user denied permission to access the database.', 'SecurityError');
      },
    });
  });
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  await sleep(1200);
  await tap(tab.page, 900, 660);
  await waitForScreen(tab.page, 'learn');
  const log = await tab.page.evaluate(() => window.numberZoo.log());
  assert.equal(log.split('\n').filter((l) => l.includes('in memory for this run')).length, 1, log);
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.consoleErrors(), []);
  await tab.page.close();
});

// --- the store on its own page (tests/web/fixtures/store) ---------------------
const { runFixture, fixtureSkip } = await import('./lib/fixture.js');
const { readFileSync } = await import('node:fs');
const { REPO } = await import('./lib/browser.js');

// The table every store is held to (the desktop's in test_store.cpp).
const conversions = readFileSync(`${REPO}/tests/engine/platform/store_conversions.txt`, 'utf8')
  .split('\n')
  .filter((line) => line.trim() && !line.startsWith('#'))
  .map((line) => {
    const [stored, getter, result] = line.trim().split(/\s+/);
    return { stored, getter, result };
  });

const resultsOf = (text) => Object.fromEntries(text.trim().split('\n').map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));

test('the browser\'s store converts stored numbers as every store does', { skip: fixtureSkip('store') }, async () => {
  const plant = {};
  conversions.forEach((c, n) => (plant[`nzfixture/${c.getter}/${n}`] = c.stored));
  const got = await runFixture('store', { query: `?plant=${encodeURIComponent(JSON.stringify(plant))}` });
  const results = resultsOf(got.results);
  conversions.forEach((c, n) => assert.equal(results[`${c.getter}/${n}`], c.result, `${c.stored} read as ${c.getter}`));
  assert.equal(got.warnings, '');
});

test('with the storage quota full the stored values are read and the run\'s writes live in memory', { skip: fixtureSkip('store') }, async () => {
  const plant = { 'nzfixture/int/SpineResetData': 'int:1002', 'nzfixture/string/1001': 'string:lion' };
  const got = await runFixture('store', { query: `?fill=1&plant=${encodeURIComponent(JSON.stringify(plant))}` });
  assert.ok(got.filled > 1, 'the quota was filled');
  assert.deepEqual(resultsOf(got.results), { 'int/SpineResetData': '1002', 'string/1001': 'lion', 'int/written': '5' });
  assert.equal(got.warnings.split('\n').filter((l) => l.includes('in memory for this run')).length, 1, got.warnings);
  assert.deepEqual(got.stored, plant, 'what the browser held is left as it was');
});
