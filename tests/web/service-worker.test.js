// The service worker on a small site of its own, where its rules show
// plainly: what it precaches, what it refuses, how a new build takes over.
// The real page's offline play is in page.test.js.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openTab } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { scratchDir } from './lib/scratch.js';
import { cachedFiles as cached, makeInstallable, filesOf, smallSite, visitUntil, waitForWorker } from './lib/site.js';
import { cacheName } from './lib/worker.js';

let site;
let server;
let browser;

function write(rel, body) {
  fs.mkdirSync(path.dirname(path.join(site, rel)), { recursive: true });
  fs.writeFileSync(path.join(site, rel), body);
}

before(async () => {
  site = smallSite({
    'numberzoo.js': '// build one\n',
    'assets/Tap Button.mp3': 'tap',
    'assets/lang/fr/Number_Vocal_1.mp3': 'un',
    'assets/lang/de/Number_Vocal_1.mp3': 'eins',
  });
  server = await startServer({ root: site });
  browser = await launchBrowser({ args: ['--accept-lang=de-DE,de,en-US'] });
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function text(page, rel) {
  return page.evaluate(async (u) => {
    const r = await fetch(u);
    return `${r.status} ${await r.text()}`;
  }, rel);
}


test('the worker keeps one build: precached, offline, foreign files refused, replaced by the next', async () => {
  const first = makeInstallable(site);
  const files = filesOf(site);
  assert.ok(Object.hasOwn(files, 'assets/Tap Button.mp3') && Object.hasOwn(files, 'manifest.webmanifest'));
  assert.ok(!Object.hasOwn(files, 'sw.js'), 'the worker does not cache itself');

  const tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/`);
  await waitForWorker(tab.page, first);
  // Everything but the voices of languages the browser does not ask for.
  const want = Object.keys(files).filter((f) => !f.includes('lang/fr/')).map((f) => `/${f}`).sort();
  assert.deepEqual(await cached(tab.page), { [cacheName(server.origin, first)]: want });

  // Served with the server gone: the page, under any query, and its files.
  await server.stop();
  await tab.page.goto(`${server.origin}/?script=x.txt&seed=3`);
  assert.equal(await text(tab.page, 'numberzoo.js'), '200 // build one\n');
  assert.equal(await text(tab.page, 'assets/Tap%20Button.mp3'), '200 tap');
  assert.equal(await text(tab.page, 'assets/lang/fr/Number_Vocal_1.mp3').then((t) => t.slice(0, 3)), '404');
  await server.start();

  // A language first used online is kept, once it proves to be this build's.
  assert.equal(await text(tab.page, 'assets/lang/fr/Number_Vocal_1.mp3'), '200 un');
  assert.ok((await cached(tab.page))[cacheName(server.origin, first)].includes('/assets/lang/fr/Number_Vocal_1.mp3'));

  // The host now has the next build. The open page still gets only files of
  // its own: a file it has not cached yet but the new build changed is refused.
  write('numberzoo.js', '// build two\n');
  write('assets/lang/de/Number_Vocal_1.mp3', 'zwei');
  fs.rmSync(path.join(site, 'assets/lang/fr/Number_Vocal_1.mp3'));
  const second = makeInstallable(site);
  assert.notEqual(second, first);
  const forget = () =>
    tab.page.evaluate(async () => {
      const c = await caches.open((await caches.keys())[0]);
      await c.delete('assets/lang/de/Number_Vocal_1.mp3');
    });
  // The browser's HTTP cache still has this build's copy: that one will do.
  await forget();
  assert.equal(await text(tab.page, 'assets/lang/de/Number_Vocal_1.mp3'), '200 eins');
  // Without it only the host's copy is left, and that is the next build's.
  await forget();
  await (await tab.page.createCDPSession()).send('Network.clearBrowserCache');
  assert.match(await text(tab.page, 'assets/lang/de/Number_Vocal_1.mp3'), /^404 .*another build/);
  await tab.page.reload();
  assert.equal(await text(tab.page, 'numberzoo.js'), '200 // build one\n', 'a game in progress keeps its build');

  // The next visit, with no page of the old build left open, is the new build,
  // and only its cache is left.
  await tab.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await tab.page.close();
  const next = await visitUntil(browser, server.origin, second);
  assert.equal(await text(next.page, 'numberzoo.js'), '200 // build two\n');
  assert.deepEqual(Object.keys(await cached(next.page)), [cacheName(server.origin, second)]);
  assert.equal(await text(next.page, 'assets/lang/de/Number_Vocal_1.mp3'), '200 zwei');
  assert.deepEqual(next.consoleErrors(), []);
  await next.page.close();
});

test('two copies of the game on one site keep their own offline files through each other\'s installs and updates', async () => {
  const root = scratchDir('nz-scopes-');
  const copies = {};
  for (const scope of ['stable', 'beta']) {
    const dir = path.join(root, scope);
    fs.cpSync(smallSite({ 'numberzoo.js': `// ${scope}\n` }), dir, { recursive: true });
    copies[scope] = { dir, build: makeInstallable(dir) };
  }
  const host = await startServer({ root });
  const url = (scope) => `${host.origin}/${scope}/`;
  const tab = await openTab(browser);
  try {
    for (const scope of ['stable', 'beta']) {
      await tab.page.goto(url(scope));
      await waitForWorker(tab.page, copies[scope].build);
    }
    const both = Object.keys(await cached(tab.page)).sort();
    assert.deepEqual(both, [cacheName(url('beta'), copies.beta.build), cacheName(url('stable'), copies.stable.build)].sort());

    // Caches left by workers that named them after the build alone: the one
    // holding this scope's page goes with the next build, the other copy's stays.
    const legacy = { stable: 'numberzoo-00000000000000a1', beta: 'numberzoo-00000000000000b2' };
    await tab.page.evaluate(async (names, base) => {
      for (const [scope, name] of Object.entries(names)) {
        await (await caches.open(name)).put(`${base}/${scope}/index.html`, new Response('old'));
      }
    }, legacy, host.origin);

    fs.writeFileSync(path.join(copies.stable.dir, 'numberzoo.js'), '// stable, next\n');
    const next = makeInstallable(copies.stable.dir);
    await tab.page.goto('about:blank');
    const fresh = await visitUntil(browser, `${host.origin}/stable`, next);
    assert.deepEqual(
      Object.keys(await cached(fresh.page)).sort(),
      [cacheName(url('beta'), copies.beta.build), cacheName(url('stable'), next), legacy.beta].sort(),
    );
    await fresh.page.close();

    // And the other copy still plays offline.
    await host.stop();
    await tab.page.goto(url('beta'));
    assert.equal(await text(tab.page, 'numberzoo.js'), '200 // beta\n');
  } finally {
    await tab.page.close();
    await host.stop();
  }
});
