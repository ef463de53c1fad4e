// The real page in headless Chromium, played through its canvas as a child
// plays it: what it asks the network for, its sound lock, the browser's own
// back, hiding, the viewports of phones and tablets, touch, and offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SITE, gameSide, launchBrowser, openTab, pageRunsScripts, peek, peekUntil, runInPage, waitForGame } from './lib/browser.js';
import { runNative } from './lib/native.js';
import { differingShare } from './lib/compare.js';
import { findNode } from './lib/dump.js';
import { gameSkip } from './lib/needs.js';
import { startServer } from './lib/server.js';
import { buildOf, cachedFiles, copySite, makeInstallable, visitUntil, waitForWorker } from './lib/site.js';
import { cacheName } from './lib/worker.js';
import { drag, sleep, tap, waitForScreen } from './lib/game.js';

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

async function openGame(options = {}, b = browser) {
  const tab = await openTab(b, options);
  await tab.page.goto(`${server.origin}/${options.query ?? ''}`);
  await waitForGame(tab.page);
  return tab;
}

// The game runs in a worker of its own, drawing on the canvas the page hands
// it; where the browser cannot hand a canvas over, on the page's thread.
// Either way it plays the same: the menu, an activity, the Back key.
for (const [where, prepare] of [
  ['worker', null],
  ['page', () => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; }],
]) {
  test(`the game plays from the ${where === 'worker' ? 'worker it runs in' : "page's thread where the browser cannot draw from a worker"}`, { skip }, async () => {
    const tab = await openTab(browser);
    if (prepare) await tab.page.evaluateOnNewDocument(prepare);
    await tab.page.goto(`${server.origin}/`);
    await waitForGame(tab.page);
    assert.equal(await tab.page.evaluate(() => window.numberZoo.thread()), where);
    // In the worker the context is asked for before the renderer asks (game.js):
    // it is the one the renderer wants either way.
    const attributes = await gameSide(tab.page).evaluate(() => {
      const a = Module.canvas.getContext('webgl').getContextAttributes();
      return [a.alpha, a.depth, a.stencil, a.antialias, a.premultipliedAlpha, a.preserveDrawingBuffer];
    });
    assert.deepEqual(attributes, [false, false, false, false, true, false]);
    await waitForScreen(tab.page, 'menu');
    await tap(tab.page, 900, 660);
    await waitForScreen(tab.page, 'learn');
    await sleep(2500);
    await tab.page.keyboard.press('Escape');
    await waitForScreen(tab.page, 'menu');
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });
}

function sameOrigin(url) {
  return new URL(url).origin === server.origin;
}

test('the page asks only its own origin, under a policy that allows nothing else', { skip }, async () => {
  for (const file of fs.readdirSync(SITE).filter((f) => f.endsWith('.html'))) {
    const html = fs.readFileSync(path.join(SITE, file), 'utf8');
    assert.doesNotMatch(html, /\son[a-z]+\s*=/i, `${file}: no inline event handlers`);
    for (const script of html.match(/<script\b[^>]*>[\s\S]*?<\/script>/gi) ?? []) {
      assert.match(script, /^<script src="[^"]+"( defer)?><\/script>$/, `${file}: no inline script`);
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

// The star opens the store link in a tab of its own with no way back to the
// game (noopener), and only an https one; without a link of its own the
// page has the desktop's (appstream:), refused with one log line. The page
// with a link is served from a server of its own (its own origin, so no
// service worker of the other hands it the plain page).
const STORE_LINK = 'https://store.numberzoo.invalid/app';
const RATING_CASES = [
  { name: 'the page as built (no store link)', link: null },
  { name: 'a page with an https store link', link: STORE_LINK },
];
for (const { name, link } of RATING_CASES) {
  test(`the rating star, ${name}: only an https link opens, in a tab with no way back to the game`, { skip }, async () => {
    let linked = null;
    if (link) {
      const html = fs
        .readFileSync(path.join(SITE, 'index.html'), 'utf8')
        .replace('<meta name="numberzoo-store-url" content="">', `<meta name="numberzoo-store-url" content="${link}">`);
      assert.ok(html.includes(link), 'the page has the store link meta to fill');
      linked = await startServer({ root: SITE, extra: { '/index.html': html } });
    }
    const origin = linked?.origin ?? server.origin;
    const tab = await openTab(browser);
    try {
      await tab.page.goto(`${origin}/index.html`);
      await waitForGame(tab.page);
      await sleep(1200);
      const opened = new Promise((resolve) => {
        const seen = (target) => {
          if (target.type() !== 'page') return;
          browser.off('targetcreated', seen);
          resolve(target);
        };
        browser.on('targetcreated', seen);
        setTimeout(() => {
          browser.off('targetcreated', seen);
          resolve(null);
        }, 4000);
      });
      await tap(tab.page, 65, 710);
      const target = await opened;
      const log = await tab.page.evaluate(() => window.numberZoo.log());
      if (link) {
        assert.ok(target, `a tab opened\n${log}`);
        assert.equal(target.url(), link);
        // The tab still names its opener (openerId); noopener is whether it
        // can reach it.
        const cdp = await browser.target().createCDPSession();
        const { targetInfos } = await cdp.send('Target.getTargets');
        await cdp.detach();
        const info = targetInfos.find((i) => i.type === 'page' && i.url === link);
        assert.ok(info, JSON.stringify(targetInfos));
        assert.equal(info.canAccessOpener, false, 'opened with noopener');
        await (await target.page())?.close();
        assert.doesNotMatch(log, /open link refused/);
      } else {
        assert.equal(target, null, 'no tab opened');
        assert.equal(log.split('\n').filter((l) => /open link refused \(the page opens https addresses only\)/.test(l)).length, 1, log);
      }
      assert.deepEqual(tab.requests.filter((u) => new URL(u).origin !== origin), [], 'the game itself asks nothing of the store');
      assert.deepEqual(tab.errors, []);
    } finally {
      await tab.page.close();
      await linked?.stop();
    }
  });
}

// The music is not in numberzoo.data: the game starts without waiting for
// it. Held back until after the first touch, it sounds once it is in;
// missing, the game says so once and plays on with its other sounds.
for (const late of ['held back', 'missing']) {
  test(`the music fetched apart from the game's files, ${late}`, { skip }, async () => {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const music = fs.readFileSync(path.join(SITE, 'apart/Background_Music.mp3'));
    const site = await startServer({
      root: SITE,
      extra: { '/apart/Background_Music.mp3': () => (late === 'missing' ? null : held.then(() => music)) },
    });
    const locked = await launchBrowser({ autoplay: false });
    try {
      const tab = await openTab(locked);
      await tab.page.goto(`${site.origin}/`);
      await peekUntil(tab.page, 'window.numberZoo && window.numberZoo.ready.then(() => true)');
      await waitForScreen(tab.page, 'menu');
      await tap(tab.page, 600, 250); // empty ground: sound unlocked
      await peekUntil(tab.page, 'window.numberZoo.soundState().unlocked');
      await sleep(500);
      assert.equal((await peek(tab.page, 'window.numberZoo.soundState()')).music, false, 'no music before its file is in');
      release();
      if (late === 'held back') {
        await peekUntil(tab.page, 'window.numberZoo.soundState().music');
      } else {
        await peekUntil(tab.page, "window.numberZoo.log().includes('Background_Music.mp3 cannot be read')");
        const log = await peek(tab.page, 'window.numberZoo.log()');
        assert.equal(log.split('\n').filter((l) => /Background_Music\.mp3 cannot be read/.test(l)).length, 1, log);
        await tap(tab.page, 900, 660); // the learn button's sound still plays
        await peekUntil(tab.page, 'window.numberZoo.soundState().effects > 0');
      }
      assert.deepEqual(tab.errors, []);
    } finally {
      release();
      await locked.close();
      await site.stop();
    }
  });
}

// A browser that keeps sound locked until a touch, and a tab of it with the
// game started, read without lending the page a user gesture.
async function openLockedGame() {
  const locked = await launchBrowser({ autoplay: false });
  const tab = await openTab(locked);
  await tab.page.goto(`${server.origin}/`);
  await peekUntil(tab.page, 'window.numberZoo && window.numberZoo.ready.then(() => true)');
  return { locked, tab, sound: () => peek(tab.page, 'window.numberZoo.soundState()') };
}

test('no sound before the first touch, sound after it; hiding the page pauses it', { skip }, async () => {
  const { locked, tab, sound } = await openLockedGame();
  try {
    await sleep(1200);
    const before = await sound();
    assert.equal(before.unlocked, false);
    assert.equal(before.effects, 0);
    assert.equal(before.music, false);
    assert.ok(before.dropped >= 1, 'the title voice at launch is dropped, not kept for later');
    await tap(tab.page, 600, 250); // empty ground
    await peekUntil(tab.page, 'window.numberZoo.soundState().unlocked');
    // The music, a file the page fetches apart from the game's (host/web/stage_site.cmake).
    await peekUntil(tab.page, 'window.numberZoo.soundState().music');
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

// The first touch is the learn button's: its chime is heard, not dropped
// (the page's sound judges the lock as the game's call for it arrives, not
// by what the game last heard of it). Each screen lets its sounds go as it
// goes; played again on the next visit, they are heard again (the page asks
// the game's program for their files anew).
test("the touch that unlocks sound is heard, and a screen's sounds are heard again on its next visit", { skip }, async () => {
  const { locked, tab, sound } = await openLockedGame();
  try {
    await waitForScreen(tab.page, 'menu');
    await sleep(1200);
    const before = await sound();
    assert.equal(before.unlocked, false);
    for (const visit of ['first', 'second']) {
      await tap(tab.page, 900, 660);
      // The chime, the one sound while the menu is still there.
      await peekUntil(tab.page, "window.numberZoo.soundState().effects > 0 && window.numberZoo.scene() === 'MainScreen'")
        .catch(() => assert.fail(`${visit} visit: the chime is not heard`));
      await waitForScreen(tab.page, 'learn');
      await sleep(BACK_KEY_ANSWERED_MS.activity);
      await tab.page.keyboard.press('Escape');
      await waitForScreen(tab.page, 'menu');
      // Long enough for Learn Numbers to have gone, and its sounds with it.
      await sleep(BACK_KEY_ANSWERED_MS.menu);
    }
    assert.equal((await sound()).dropped, before.dropped, "the first touch's chime was not dropped");
    assert.doesNotMatch(await peek(tab.page, 'window.numberZoo.log()'), /cannot be (read|decoded)/);
    assert.deepEqual(tab.errors, []);
  } finally {
    await locked.close();
  }
});

// The game answers the Back key only once a screen has run for a while (2 s
// on the menu, 3 s in an activity); a screen starts running as it begins to
// slide in, before it can be seen, so waiting this long after seeing it
// always finds the key answered.
const BACK_KEY_ANSWERED_MS = { menu: 2000 + 700, activity: 3000 + 700 };

// Each way a Back key comes: the browser's back (the page sends it pressed
// and released at once), Escape tapped, and Escape held for a few frames as a
// parent presses it, whose release comes frames after its press.
const BACK_KEYS = [
  ["the browser's back", (page) => page.goBack()],
  ['Escape tapped', (page) => page.keyboard.press('Escape')],
  ['Escape held for a few frames', (page) => page.keyboard.press('Escape', { delay: 150 })],
];

test('a browser that refuses a sound context: the game plays silent, without an error', { skip }, async () => {
  const tab = await openTab(browser);
  await tab.page.evaluateOnNewDocument(() => {
    window.AudioContext = function () {
      throw new DOMException('no more contexts', 'NotSupportedError');
    };
  });
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  await sleep(1200);
  await tap(tab.page, 900, 660);
  await waitForScreen(tab.page, 'learn');
  assert.equal((await peek(tab.page, 'window.numberZoo.soundState()')).contextState, 'none');
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

test("the browser's back and Escape, quick or slow, are the Back key: out of an activity, then the game stops and waits", { skip }, async () => {
  const tab = await openGame();
  await sleep(1200);
  for (const [way, back] of BACK_KEYS) {
    await tap(tab.page, 900, 500);
    await waitForScreen(tab.page, 'match');
    await sleep(BACK_KEY_ANSWERED_MS.activity);
    await back(tab.page);
    await waitForScreen(tab.page, 'menu').catch((e) => assert.fail(`${way}: ${e.message}`));
    assert.equal(await tab.page.evaluate(() => window.numberZoo.ended()), false, way);
    await sleep(1200);
  }
  // On the menu, Back ends the game as it does on the desktop; a tab cannot
  // close, so the play-again picture waits for a touch, and starts it again.
  await sleep(BACK_KEY_ANSWERED_MS.menu - 1200);
  await tab.page.goBack();
  await tab.page.waitForFunction(() => window.numberZoo.ended());
  await tab.page.click('#play-again');
  await tab.page.waitForFunction(() => !window.numberZoo.ended());
  await waitForScreen(tab.page, 'menu');
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.consoleErrors(), []);
  await tab.page.close();
});

// A fault in the game's program, each way one comes: the page stops it (no
// frame of it runs again), silences it and shows the play-again picture, whose
// touch loads the page anew, which plays.
const FAULTS = [
  ['an error out of one of its frames (the drawing fails)', () => {
    for (const name of ['drawElements', 'drawArrays']) {
      WebGLRenderingContext.prototype[name] = () => { throw new Error('the drawing failed'); };
    }
  }],
  // Called by a timer, not by its frame loop: it reads a script past the end
  // of its memory.
  ['a trap outside its frames', () => {
    setTimeout(() => {
      const seed = Module._malloc(2);
      Module.HEAPU8.set([0x30, 0], seed);
      Module._numberzoo_run(Module.HEAPU8.length - 8, 64, 0, seed);
    });
  }],
];
for (const [fault, cause] of FAULTS) {
  test(`${fault}: the game stops, silent, and a touch starts the page anew`, { skip }, async () => {
    const tab = await openGame();
    await sleep(1200);
    await gameSide(tab.page).evaluate(cause);
    await tab.page.waitForFunction(() => window.numberZoo.ended() && window.numberZoo.stopped() !== '');
    const frames = await tab.page.evaluate(() => JSON.stringify(window.numberZoo.frameTimes()));
    await sleep(500);
    assert.equal(await tab.page.evaluate(() => JSON.stringify(window.numberZoo.frameTimes())), frames, 'no frame after the fault');
    assert.equal((await tab.page.evaluate(() => window.numberZoo.soundState())).contextState, 'closed');
    assert.equal(await tab.page.evaluate(() => window.numberZoo.play()), false);
    assert.equal(tab.consoleErrors().filter((line) => /^the game stopped: /.test(line)).length, 1, tab.consoleErrors().join('\n'));
    await Promise.all([tab.page.waitForNavigation(), tab.page.click('#play-again')]);
    await waitForGame(tab.page);
    await waitForScreen(tab.page, 'menu');
    assert.equal(await tab.page.evaluate(() => window.numberZoo.stopped()), '');
    await tap(tab.page, 900, 660);
    await waitForScreen(tab.page, 'learn');
    await tab.page.close();
  });
}

// A trap while the run plays (from a timer, as above), or in the program as
// the page starts the run (its entry point handed a script past the end of
// its memory).
const RUN_FAULTS = [
  ['while it plays', { after: FAULTS[1][1] }],
  ['as it starts', {
    before: () => {
      const start = Module._numberzoo_run;
      Module._numberzoo_run = (text, length, name, seed) => start(Module.HEAPU8.length - 8, 64, name, seed);
    },
  }],
];
for (const [when, { before: startFault, after: playFault }] of RUN_FAULTS) {
  test(`a scripted run whose program traps ${when} fails with the fault instead of waiting for ever`, { skip }, async () => {
    const tab = await openGame();
    if (startFault) await gameSide(tab.page).evaluate(startFault);
    const outcome = tab.page.evaluate(() => window.numberZoo.run('wait 3600\n').then(() => 'finished', (e) => `failed: ${e.message}`));
    if (playFault) {
      await sleep(300);
      await gameSide(tab.page).evaluate(playFault);
    }
    assert.match(await outcome, /^failed: .*memory access out of bounds/);
    assert.match(await tab.page.evaluate(() => window.numberZoo.stopped()), /memory access out of bounds/);
    await assert.rejects(tab.page.evaluate(() => window.numberZoo.run('wait 1\n')), /memory access out of bounds/);
    assert.equal(await tab.page.evaluate(() => window.numberZoo.ended()), true);
    await tab.page.close();
  });
}

test('a program that does not compile (its download cut short): the page says so, and a touch tries again', { skip }, async () => {
  const whole = fs.readFileSync(path.join(SITE, 'numberzoo.wasm'));
  let cut = true;
  const host = await startServer({ root: SITE, extra: { '/numberzoo.wasm': () => (cut ? whole.subarray(0, whole.length >> 1) : whole) } });
  const tab = await openTab(browser);
  try {
    await tab.page.goto(`${host.origin}/`);
    await tab.page.waitForFunction(() => window.numberZoo.ended());
    assert.match(await tab.page.evaluate(() => window.numberZoo.stopped()), /^numberzoo\.wasm: /);
    assert.equal(await tab.page.evaluate(() => document.getElementById('loading').hidden), true);
    // Its picture is drawn from the site's files: the game never had them.
    await tab.page.waitForFunction(() => [...document.querySelectorAll('#play-again img')].every((img) => img.complete && img.naturalWidth > 0));
    cut = false;
    await Promise.all([tab.page.waitForNavigation(), tab.page.click('#play-again')]);
    await waitForGame(tab.page);
    await waitForScreen(tab.page, 'menu');
  } finally {
    await tab.page.close();
    await host.stop();
  }
});

// The spinner is for a start that keeps a child waiting: it shows a second
// after the navigation, not before, and goes with the loading screen.
test('a slow start shows the spinner after a second; the menu takes its place', { skip }, async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const data = fs.readFileSync(path.join(SITE, 'numberzoo.data'));
  const host = await startServer({ root: SITE, extra: { '/numberzoo.data': () => held.then(() => data) } });
  const tab = await openTab(browser);
  try {
    await tab.page.goto(`${host.origin}/`);
    const shown = await tab.page.waitForFunction(() => {
      const spinner = document.querySelector('#loading .spinner');
      return spinner && !spinner.hidden && { at: performance.now(), loading: !document.getElementById('loading').hidden };
    }, { polling: 20 });
    const { at, loading } = await shown.jsonValue();
    assert.ok(at >= 1000, `shown ${at.toFixed(0)} ms after the navigation`);
    assert.equal(loading, true);
    release();
    await waitForGame(tab.page);
    await tab.page.waitForFunction(() => document.getElementById('loading').hidden);
    assert.deepEqual(tab.errors, []);
  } finally {
    release();
    await tab.page.close();
    await host.stop();
  }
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

test('a finger drags the number onto its twin in Number matching, as on the desktop', { skip }, async () => {
  // The board comes from the seed; the desktop shows where its pieces lie
  // and what the next board looks like.
  const before = runNative('wait 1\ntap 900 500\nwait 2.5\ndump board.json\nscreenshot board.png\n', { seed: 11 });
  const board = before.dumps['board.json'];
  const from = findNode(board.nodes, 'Drag_Label').position;
  const target = findNode(board.nodes, 'Target_Label').position;
  const to = [target[0], target[1] - 60];
  const after = runNative(
    `wait 1\ntap 900 500\nwait 2.5\ndrag ${from[0]} ${from[1]} ${to[0]} ${to[1]} 0.5\nwait 2.5\nscreenshot next.png\n`,
    { seed: 11 },
  );
  const tab = await openGame({ touch: true, query: '?seed=11' });
  await sleep(1000);
  await tap(tab.page, 900, 500, { touch: true });
  await sleep(2500);
  const shown = await tab.page.screenshot({ type: 'png' });
  assert.ok(differingShare(before.screenshots['board.png'], shown) < 0.05, 'the same board as the desktop');
  await drag(tab.page, from, to, 500, { touch: true });
  await sleep(2500);
  const next = await tab.page.screenshot({ type: 'png' });
  assert.ok(differingShare(after.screenshots['next.png'], next) < 0.05, 'the next board, as the desktop shows it');
  assert.ok(differingShare(shown, next) > 0.05, 'the board changed');
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

// A tablet turned, a window dragged to another size: the canvas takes the
// new number of pixels, and the frames after it fill them.
test('a window resized during a game: the canvas takes the new size and the board fills it, as on the desktop', { skip }, async () => {
  const native = runNative('wait 1\ntap 900 500\nwait 2.5\nscreenshot board.png\n', { seed: 11 });
  const tab = await openGame({ viewport: { width: 1280, height: 800 }, query: '?seed=11' });
  await sleep(1000);
  await tap(tab.page, 900, 500);
  await waitForScreen(tab.page, 'match');
  await sleep(2500);
  const wide = await tab.page.screenshot({ type: 'png' });
  // Sized within a few frames, and drawn at that size in the one after.
  // (The canvas's backing store is the game's: in its worker, or on the page.)
  const sizedTo = async (width, height) => {
    await tab.page.setViewport({ width, height });
    const game = gameSide(tab.page), end = Date.now() + 5000;
    while (!(await game.evaluate((w, h) => Module.canvas.width === w && Module.canvas.height === h, width, height))) {
      if (Date.now() > end) throw new Error(`the canvas never took ${width}x${height}`);
      await sleep(100);
    }
    await sleep(500);
  };
  await sizedTo(1024, 768);
  const shown = await tab.page.screenshot({ type: 'png' });
  assert.ok(differingShare(native.screenshots['board.png'], shown) < 0.05, 'the board as the desktop draws it at 1024x768');
  await sizedTo(1280, 800);
  assert.ok(differingShare(wide, await tab.page.screenshot({ type: 'png' })) < 0.05, 'and back at 1280x800 as before');
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

// The page's arguments are read by the desktop's rules: a seed the desktop
// refuses (2^64 does not fit) is refused in its words, not cut to 2^64 - 1,
// and the child still gets a game.
test('a seed the desktop refuses is refused by the page too, and the game plays without it', { skip }, async () => {
  const tab = await openGame({ query: '?seed=18446744073709551616' });
  const line = 'numberzoo: --seed needs a whole number below 2^64';
  assert.deepEqual(tab.consoleErrors(), [line]);
  assert.ok((await tab.page.evaluate(() => window.numberZoo.log())).includes(line));
  await waitForScreen(tab.page, 'menu');
  await sleep(1200);
  await tap(tab.page, 900, 660);
  await waitForScreen(tab.page, 'learn');
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});

test('a phone held upright shows the turning tablet; a landscape tablet the whole game', { skip }, async () => {
  for (const [width, height, upright] of [
    [390, 844, true],
    [1280, 800, false],
  ]) {
    const tab = await openGame({ viewport: { width, height }, touch: true });
    // The picture is fetched only once it shows: upright, wait for it.
    if (upright) await tab.page.waitForFunction(() => document.querySelector('#nz-turn-me img')?.complete);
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

test('a host that serves the program under another type than application/wasm: the page starts and plays', { skip }, async () => {
  const plain = await startServer({ root: SITE, types: { '/numberzoo.wasm': 'application/octet-stream' } });
  const b = await launchBrowser();
  try {
    const tab = await openTab(b);
    await tab.page.goto(`${plain.origin}/`);
    await waitForGame(tab.page);
    await sleep(1200);
    await tap(tab.page, 900, 660);
    await waitForScreen(tab.page, 'learn');
    assert.deepEqual(tab.consoleErrors(), []);
    assert.deepEqual(tab.errors, []);
  } finally {
    await b.close();
    await plain.stop();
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
      // And a scripted play, where this build of the page runs scripts.
      if (await pageRunsScripts(tab.page)) {
        const run = await runInPage(
          tab.page,
          'wait 1\ntap 900 660\nwait 2.5\ndump learn.json\ntap 70 710\nwait 3\ntap 900 340\nwait 2\ndump find.json\n',
          3,
        );
        assert.equal(run.exitCode, 0, run.log);
        assert.deepEqual([run.dumps['learn.json'].scene, run.dumps['find.json'].scene], ['LearnNumbers', 'LearnJigsawPuzzle']);
      }
      assert.deepEqual(tab.errors, []);
    } finally {
      await server.start();
    }
  } finally {
    await offline.close();
  }
});

test('a new build of the page replaces the old one and its cache on a later visit', { skip }, async () => {
  const copy = copySite(SITE);
  const host = await startServer({ root: copy });
  const b = await launchBrowser();
  try {
    const first = buildOf(copy);
    const tab = await openTab(b);
    await tab.page.goto(`${host.origin}/`);
    await waitForGame(tab.page);
    await waitForWorker(tab.page, first);
    const precached = (await cachedFiles(tab.page))[cacheName(host.origin, first)];
    assert.ok(['/index.html', '/numberzoo.wasm', '/numberzoo.data', '/numberzoo.js'].every((f) => precached.includes(f)));
    // The next build: one changed file is a new build.
    fs.appendFileSync(path.join(copy, 'page.css'), '\n/* the next build */\n');
    const second = makeInstallable(copy);
    assert.notEqual(second, first);
    await tab.page.close();
    const next = await visitUntil(b, host.origin, second);
    await waitForGame(next.page);
    assert.deepEqual(Object.keys(await cachedFiles(next.page)), [cacheName(host.origin, second)]);
    const css = await next.page.evaluate(() => fetch('page.css').then((r) => r.text()));
    assert.match(css, /the next build/);
    assert.deepEqual(next.errors, []);
  } finally {
    await b.close();
    await host.stop();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});
