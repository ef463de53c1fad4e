// The pictures the browser decodes ahead of the game (host/web/picture-decoder.js,
// in a worker, while the program downloads) are the very pixels the game's own
// decoder makes of the files: a run drawn from them and a run in a page that
// has no worker to decode with (the game decodes every file itself, as in a
// browser without ImageDecoder) give the same screenshots to the last bit, in
// both picture sets, premultiplied edges included; and the pictures the
// screens showed were taken from the page's, not decoded again. The workers
// also fetch the pictures, each its share of the set, and one of them compiles
// the program: one that goes away after a few leaves the page to fetch the
// rest of its share (and the program) itself, the other goes on with its
// own, and the game starts with every one. The one that compiled the program
// stays, so that the browser's code cache gets the compiled program for a
// later start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SITE, gameSide, launchBrowser, openTab, pngOfDataUrl, siteIsBuilt, waitForGame } from './lib/browser.js';
import { sleep } from './lib/game.js';
import { decodePng } from './lib/compare.js';
import { startServer } from './lib/server.js';
import { skipUnless } from './lib/needs.js';

const skip = skipUnless(siteIsBuilt() ? false : 'build the page (preset web) first');
let server;
let browser;

// The menu, then Learn Numbers and Find the number, whose backgrounds and
// buttons the menu does not use.
const SCRIPT =
  'wait 1.5\nscreenshot menu.png\ntap 900 660\nwait 2\nscreenshot learn.png\ntap 70 710\nwait 3\n' +
  'tap 900 340\nwait 2\nscreenshot find.png\n';

before(async () => {
  if (skip) return;
  server = await startServer({ root: SITE, extra: { '/decoding.txt': SCRIPT } });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The ?script= run (the page's first game, so the one the decoded pictures
// are handed to) at this density, with or without a worker to decode in.
async function runAt(deviceScaleFactor, { worker, from = server, cores }) {
  const tab = await openTab(browser, { viewport: { width: 1024, height: 768, deviceScaleFactor } });
  try {
    if (!worker) await tab.page.evaluateOnNewDocument(() => delete window.Worker);
    // How many cores the page believes it has (how many workers share the set).
    if (cores) await tab.page.evaluateOnNewDocument((n) => Object.defineProperty(navigator, 'hardwareConcurrency', { get: () => n }), cores);
    await tab.page.goto(`${from.origin}/?script=decoding.txt&seed=3`);
    await tab.page.waitForFunction(() => window.numberZoo && window.numberZoo.lastRun, { timeout: 60000, polling: 100 });
    const { run, set, handed } = await tab.page.evaluate(() => ({
      run: window.numberZoo.lastRun,
      handed: window.numberZoo.picturesDecoded(),
      set: window.numberZoo.pictureSet,
    }));
    // The game's side's own requests (in its worker, or the page's): a
    // decoder's are not among them.
    const programByPage = await gameSide(tab.page).evaluate(() =>
      performance.getEntriesByType('resource').some((e) => e.name.endsWith('/numberzoo.wasm')));
    const left = await gameSide(tab.page).evaluate(() =>
      [...(Module.decodedPictures || new Map()).keys()].map((p) => p.replace(/^.*\//, '')));
    const decoderAsked = tab.requests.some((u) => new URL(u).pathname.endsWith('/picture-decoder.js'));
    return { run, left, set, handed, programByPage, decoderAsked, errors: tab.errors };
  } finally {
    await tab.page.close();
  }
}

function samePixels(a, b) {
  const pa = decodePng(pngOfDataUrl(a));
  const pb = decodePng(pngOfDataUrl(b));
  if (pa.width !== pb.width || pa.height !== pb.height) return `${pa.width}x${pa.height} against ${pb.width}x${pb.height}`;
  let differ = 0;
  for (let i = 0; i < pa.data.length; i += 4) {
    if (pa.data[i] !== pb.data[i] || pa.data[i + 1] !== pb.data[i + 1] || pa.data[i + 2] !== pb.data[i + 2]) ++differ;
  }
  return differ ? `${differ} pixels differ` : '';
}

for (const deviceScaleFactor of [1, 2]) {
  test(`${deviceScaleFactor}x screen: the pictures the browser decoded draw exactly as those the game decodes itself`, { skip }, async () => {
    const ahead = await runAt(deviceScaleFactor, { worker: true });
    const itself = await runAt(deviceScaleFactor, { worker: false });
    assert.equal(ahead.set, `${deviceScaleFactor}x`);
    for (const r of [ahead, itself]) {
      assert.equal(r.run.exitCode, 0, r.run.log);
      assert.doesNotMatch(r.run.log, /placeholder/);
      assert.deepEqual(r.errors, []);
    }
    assert.ok(ahead.decoderAsked && !itself.decoderAsked);
    // The program too is compiled by a worker where there is one.
    assert.deepEqual([ahead.programByPage, itself.programByPage], [false, true]);
    assert.equal(itself.handed, 0);
    // The start waits for the decoder only while it keeps up, so on a busy
    // machine a few may be left to the game; the pictures handed over that
    // are still waiting are those no screen of the run showed (a fifth of
    // the set), and the game took the rest instead of decoding them.
    assert.ok(ahead.handed > 0, 'the browser decoded pictures for the game');
    assert.ok(ahead.handed - ahead.left.length >= ahead.handed * 0.6, `handed ${ahead.handed}, left ${ahead.left}`);
    for (const shown of ['Title.png', 'mainscreen_background.png', 'mainscreen_animal1.png', 'Background_5.png']) {
      assert.ok(!ahead.left.includes(shown), `${shown} was not left waiting`);
    }

    assert.deepEqual(Object.keys(ahead.run.screenshots), ['menu.png', 'learn.png', 'find.png']);
    for (const [name, shot] of Object.entries(ahead.run.screenshots)) {
      assert.equal(samePixels(shot, itself.run.screenshots[name]), '', name);
    }
  });
}

// In place of picture-decoder.js: one of two workers answers the index and
// three pictures of its share (fetched, not decoded), then fails; the other
// is the real decoder. The second worker is also the one asked to compile
// the program: when it is the one that fails, the page compiles it itself.
const dyingDecoder = (dies) => `
const asked = new URL(self.location.href).searchParams;
if (asked.get('share') !== '${dies}') {
  importScripts('/real-decoder.js');
} else {
  // Its answers go through the channel the page hands over.
  const port = new Promise((resolve) => { self.onmessage = (e) => resolve(e.data.port); });
  (async () => {
    const [index, set, folder] = ['index', 'set', 'folder'].map((k) => asked.get(k));
    const names = (await (await fetch(index)).json())[set];
    const to = await port;
    to.postMessage({ names });
    for (const name of names.filter((n, at) => at % 2 === ${dies}).slice(0, 3)) {
      const bytes = await (await fetch(folder + set + '/' + encodeURIComponent(name))).arrayBuffer();
      to.postMessage({ name, bytes }, [bytes]);
      to.postMessage({ name, error: 'not decoded here' });
    }
    setTimeout(() => { throw new Error('the decoder is gone'); }, 0);
  })();
}`;

for (const [dies, which] of [[0, 'the first of two decoders'], [1, 'the decoder that compiles the program']]) {
  test(`${which} fails after a few pictures: the page fetches the rest of its share (and the program), the other decodes its own`, { skip }, async () => {
    const real = fs.readFileSync(path.join(SITE, 'picture-decoder.js'));
    const dying = await startServer({
      root: SITE,
      extra: { '/decoding.txt': SCRIPT, '/picture-decoder.js': dyingDecoder(dies), '/real-decoder.js': real },
    });
    try {
      const r = await runAt(1, { worker: true, from: dying, cores: 8 });
      const itself = await runAt(1, { worker: false });
      assert.equal(r.run.exitCode, 0, r.run.log);
      assert.doesNotMatch(r.run.log, /placeholder/);
      assert.deepEqual(r.errors, []);
      const index = JSON.parse(fs.readFileSync(path.join(SITE, 'pictures/index.json'), 'utf8'))['1x'];
      // A scripted run waits for every picture a working decoder takes.
      assert.equal(r.handed, index.filter((name, at) => at % 2 !== dies).length);
      const asked = (file) => dying.log.filter((e) => e.path === `/${file}` && e.status === 200).length;
      // Each picture once: the three the failing worker had and the rest of
      // its share by the page, the other share by its own worker; and the
      // program once, by whichever compiled it.
      assert.deepEqual(index.filter((name) => asked(`pictures/1x/${name}`) !== 1), []);
      assert.equal(asked('numberzoo.wasm'), 1);
      assert.equal(r.programByPage, dies === 1);
      for (const [name, shot] of Object.entries(r.run.screenshots)) {
        assert.equal(samePixels(shot, itself.run.screenshots[name]), '', name);
      }
    } finally {
      await dying.stop();
    }
  });
}

const CACHE_EVENTS = ['disabled-by-default-devtools.timeline', 'v8.wasm'];
// The names of the browser's compiled-code cache events in a trace.
async function cacheEvents(page, traced) {
  await page.tracing.start({ categories: CACHE_EVENTS });
  await traced();
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
  return new Set(trace.traceEvents.map((e) => e.name).filter((name) => /^v8\.wasm\.(cachedModule|moduleCacheHit)$/.test(name)));
}

// The browser keeps a program's compiled code in its cache, written once
// enough of it has been optimised, through the context that compiled it: the
// worker, which must still be there then. This browser is told to write it at
// each step (as it comes, it waits for a quiet spell of its compiler, which
// a menu's few seconds may not give).
test('the program a worker compiled goes to the browser\'s code cache, and a later start takes it from there', { skip }, async () => {
  const own = await launchBrowser({ args: ['--js-flags=--wasm-caching-timeout-ms=0'] });
  const visit = async (during) => {
    const tab = await openTab(own);
    try {
      return await during(tab.page, async () => {
        await tab.page.goto(`${server.origin}/`);
        await waitForGame(tab.page);
        await tab.page.evaluate(() => navigator.serviceWorker.ready);
      });
    } finally {
      await tab.page.close();
    }
  };
  try {
    // The first visit's program comes from the network, the next ones' from
    // the app's cache: the second writes that one's compiled code, the
    // third takes it.
    await visit(async (page, start) => { await start(); await sleep(1000); });
    const written = await visit(async (page, start) => {
      await start();
      for (let tries = 0; tries < 10; ++tries) {
        if ((await cacheEvents(page, () => sleep(2000))).has('v8.wasm.cachedModule')) {
          await sleep(500);
          return true;
        }
      }
      return false;
    });
    assert.ok(written, 'the browser wrote the compiled program');
    const third = await visit((page, start) => cacheEvents(page, start));
    assert.ok(third.has('v8.wasm.moduleCacheHit'), 'the start took the compiled program from the browser\'s cache');
  } finally {
    await own.close();
  }
});
