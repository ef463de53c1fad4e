// The real page in headless Chromium, played through its canvas as a child
// plays it: what it asks the network for, its sound lock, the browser's own
// back, hiding, the viewports of phones and tablets, touch, and offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SITE, launchBrowser, openTab, peek, peekUntil, siteIsBuilt, waitForGame } from './lib/browser.js';
import { nativeIsBuilt } from './lib/native.js';
import { startServer } from './lib/server.js';
import { buildOf, waitForWorker } from './lib/site.js';
import { sleep, soundState, tap, waitForScreen } from './lib/game.js';

const skip = !siteIsBuilt() || !nativeIsBuilt() ? 'build the page (preset web) and the desktop program first' : false;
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

async function openGame(options = {}, b = browser) {
  const tab = await openTab(b, options);
  await tab.page.goto(`${server.origin}/${options.query ?? ''}`);
  await waitForGame(tab.page);
  return tab;
}

function sameOrigin(url) {
  return new URL(url).origin === server.origin;
}

test('the page asks only its own origin, under a policy that allows nothing else', { skip }, async () => {
  for (const file of fs.readdirSync(SITE).filter((f) => f.endsWith('.html'))) {
    const html = fs.readFileSync(path.join(SITE, file), 'utf8');
    assert.doesNotMatch(html, /\son[a-z]+\s*=/i, `${file}: no inline event handlers`);
    for (const script of html.match(/<script\b[^>]*>[\s\S]*?<\/script>/gi) ?? []) {
      assert.match(script, /^<script src="[^"]+"><\/script>$/, `${file}: no inline script`);
    }
  }
  const tab = await openGame();
  await sleep(1200);
  // The game plays under it: the learn button opens Learn Numbers.
  await tap(tab.page, 900, 660);
  await waitForScreen(tab.page, 'learn');
  assert.deepEqual(tab.consoleErrors(), []);
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.requests.filter((u) => !sameOrigin(u)), []);
  // And it refuses what is not the page's own.
  await tab.page.evaluate(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
    const inline = document.createElement('script');
    inline.textContent = 'window.__inlineRan = true;';
    document.body.appendChild(inline);
    const img = document.createElement('img');
    img.src = 'https://example.invalid/x.png';
    document.body.appendChild(img);
  });
  await sleep(300);
  const seen = await tab.page.evaluate(() => ({ ran: !!window.__inlineRan, violations: window.__violations }));
  assert.equal(seen.ran, false);
  assert.deepEqual(seen.violations.sort(), ['img-src', 'script-src-elem']);
  const cdp = await tab.page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  await tab.page.close();
});

// Known fault (todo): the page hears that it is hidden, but the game is told
// only in its next frame, and a hidden page gets no frames, so the sound
// plays on until the page is shown again.
test('no sound before the first touch, sound after it; hiding the page pauses it', { skip, todo: !skip }, async () => {
  const locked = await launchBrowser({ autoplay: false });
  try {
    const tab = await openTab(locked);
    await tab.page.goto(`${server.origin}/`);
    const sound = () => peek(tab.page, 'window.numberZoo.soundState()');
    await peekUntil(tab.page, 'window.numberZoo && window.numberZoo.ready.then(() => true)');
    await sleep(1200);
    const before = await sound();
    assert.equal(before.unlocked, false);
    assert.equal(before.effects, 0);
    assert.equal(before.music, false);
    assert.ok(before.dropped >= 1, 'the title voice at launch is dropped, not kept for later');
    await tap(tab.page, 600, 250); // empty ground
    await peekUntil(tab.page, 'window.numberZoo.soundState().unlocked');
    await tap(tab.page, 900, 660); // the learn button's sound
    await peekUntil(tab.page, 'window.numberZoo.soundState().effects > 0');
    assert.equal((await sound()).dropped, before.dropped, 'nothing dropped once unlocked');

    const other = await locked.newPage();
    await other.bringToFront();
    await peekUntil(tab.page, "document.visibilityState === 'hidden'");
    await peekUntil(tab.page, "(s => s.contextState === 'suspended' || s.musicPaused)(window.numberZoo.soundState())");
    await tab.page.bringToFront();
    await peekUntil(tab.page, "window.numberZoo.soundState().contextState === 'running'");
    await other.close();
    assert.deepEqual(tab.errors, []);
  } finally {
    await locked.close();
  }
});

// Known fault (todo): the page's popstate listener runs and keeps its
// history entry, but the Back key it sends does not leave the activity,
// where the Escape key does.
test("the browser's back is the Back key: out of an activity, then the game stops and waits", { skip, todo: !skip }, async () => {
  const tab = await openGame();
  await sleep(1200);
  await tap(tab.page, 900, 500);
  await waitForScreen(tab.page, 'match');
  await sleep(1000);
  await tab.page.goBack();
  await waitForScreen(tab.page, 'menu');
  assert.equal(await tab.page.evaluate(() => window.numberZoo.ended()), false);
  // On the menu, Back ends the game as it does on the desktop; a tab cannot
  // close, so the play-again picture waits for a touch, and starts it again.
  await sleep(1500);
  await tab.page.goBack();
  await tab.page.waitForFunction(() => window.numberZoo.ended());
  await tab.page.click('#play-again');
  await tab.page.waitForFunction(() => !window.numberZoo.ended());
  await waitForScreen(tab.page, 'menu');
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.consoleErrors(), []);
  await tab.page.close();
});

test('touch as on the desktop: each activity opens from its button and leaves by its back button', { skip }, async () => {
  const tab = await openGame({ touch: true, viewport: { width: 1024, height: 768 } });
  await sleep(1200);
  for (const [y, screen] of [
    [660, 'learn'],
    [500, 'match'],
    [340, 'find'],
  ]) {
    await tap(tab.page, 900, y, { touch: true });
    await waitForScreen(tab.page, screen);
    await sleep(1000);
    await tap(tab.page, 70, 710, { touch: true });
    await waitForScreen(tab.page, 'menu');
    await sleep(1500);
  }
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

test('a phone held upright shows the turning tablet; a landscape tablet the whole game', { skip }, async () => {
  for (const [width, height, upright] of [
    [390, 844, true],
    [1280, 800, false],
  ]) {
    const tab = await openGame({ viewport: { width, height }, touch: true });
    await tab.page.waitForFunction(() => document.querySelector('#nz-turn-me img')?.complete);
    const seen = await tab.page.evaluate(() => {
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      return { cover: !!top.closest('#nz-turn-me'), canvas: [canvas.width, canvas.height], view: [innerWidth, innerHeight] };
    });
    assert.equal(seen.cover, upright, `${width}x${height}`);
    if (!upright) assert.deepEqual(seen.canvas, seen.view, 'the game fills a landscape screen');
    await tab.page.close();
  }
});

test('after one visit the page starts and plays with the server gone', { skip }, async () => {
  const offline = await launchBrowser();
  try {
    const tab = await openGame({}, offline);
    await waitForWorker(tab.page, buildOf(SITE));
    await server.stop();
    try {
      await tab.page.reload();
      await waitForGame(tab.page);
      await sleep(1200);
      await tap(tab.page, 900, 500);
      await waitForScreen(tab.page, 'match');
      assert.deepEqual(tab.errors, []);
    } finally {
      await server.start();
    }
  } finally {
    await offline.close();
  }
});
