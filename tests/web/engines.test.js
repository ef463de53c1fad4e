// A short play in the other browser engines, Firefox ESR and WebKitGTK (the
// engine of Safari), windowed under Xvfb: the page starts, the menu draws as
// the desktop draws it, a click opens Learn Numbers and Back returns, what the
// game keeps survives a reload, and nothing is thrown. The rest of the suite
// runs on Chromium alone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, siteIsBuilt } from './lib/browser.js';
import { gameSkip, skipUnless } from './lib/needs.js';
import { startServer } from './lib/server.js';
import { sleep, screenOfPng } from './lib/game.js';
import { engineMissing, openFirefox, openWebKit, startXvfb } from './lib/engines.js';

let server;
let xvfb;

before(async () => {
  if (siteIsBuilt()) server = await startServer({ root: SITE });
});

after(async () => {
  xvfb?.stop();
  await server?.stop();
});

async function waitUntil(what, check, timeout = 60000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await sleep(250);
  }
  throw new Error(`${what} within ${timeout / 1000} s`);
}

const ready = (tab) =>
  waitUntil('the game never became ready', () =>
    tab.evaluate('() => Boolean(window.numberZoo) && window.numberZoo.ready.then(() => true)'),
  );

async function tapDesign(tab, x, y) {
  const { w, h } = await tab.evaluate('() => ({ w: innerWidth, h: innerHeight })');
  await tab.click((x / 1024) * w, ((768 - y) / 768) * h);
}

async function waitForScreen(tab, name) {
  let seen;
  await waitUntil(`the page never showed ${name}`, async () => {
    seen = screenOfPng(await tab.screenshot());
    return seen === name;
  }, 15000).catch((e) => {
    throw new Error(`${e.message} (it shows ${seen})`);
  });
}

const stored = (tab, key) => tab.evaluate(`() => localStorage.getItem('numberzoo/${key}')`);

const unbuilt = gameSkip();
for (const [engine, open] of [['firefox', openFirefox], ['webkit', openWebKit]]) {
  const why = unbuilt || skipUnless(engineMissing(engine));
  test(`${engine}: the page starts, plays and keeps its settings`, { skip: why }, async () => {
    xvfb ??= await startXvfb();
    const tab = await open(xvfb.display);
    try {
      await tab.goto(`${server.origin}/`);
      await ready(tab);
      await waitForScreen(tab, 'menu');

      await tapDesign(tab, 900, 660);
      await waitForScreen(tab, 'learn');
      await sleep(1000); // the screen takes touches 0.8 s after it slid in
      await tapDesign(tab, 70, 710);
      await waitForScreen(tab, 'menu');

      // Two numbered entries as an older game left them: the next launch
      // marks each of them, which it can only do if it read them.
      assert.equal(await stored(tab, 'SpineResetData'), 'int:1000');
      await tab.evaluate(`() => {
        localStorage.setItem('numberzoo/SpineResetData', 'int:1002');
        localStorage.setItem('numberzoo/1001', 'string:lion');
        localStorage.setItem('numberzoo/1002', 'string:owl');
      }`);
      await tab.reload();
      await ready(tab);
      assert.equal(await stored(tab, 'SpineDataFlag_lion'), 'bool:false');
      assert.equal(await stored(tab, 'SpineDataFlag_owl'), 'bool:false');
      await waitForScreen(tab, 'menu');

      assert.deepEqual(await tab.errors(), []);
    } finally {
      await tab.close();
    }
  });
}
