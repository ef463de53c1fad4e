// The service worker on a small site of its own, where its rules show
// plainly: what it precaches, what it refuses, how a new build takes over.
// The real page's offline play is in app.test.js.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openTab } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { cachedFiles as cached, makeInstallable, filesOf, smallSite, visitUntil, waitForWorker } from './lib/site.js';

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
  assert.deepEqual(await cached(tab.page), { [`numberzoo-${first}`]: want });

  // Served with the server gone: the page, under any query, and its files.
  await server.stop();
  await tab.page.goto(`${server.origin}/?script=x.txt&seed=3`);
  assert.equal(await text(tab.page, 'numberzoo.js'), '200 // build one\n');
  assert.equal(await text(tab.page, 'assets/Tap%20Button.mp3'), '200 tap');
  assert.equal(await text(tab.page, 'assets/lang/fr/Number_Vocal_1.mp3').then((t) => t.slice(0, 3)), '404');
  await server.start();

  // A language first used online is kept, once it proves to be this build's.
  assert.equal(await text(tab.page, 'assets/lang/fr/Number_Vocal_1.mp3'), '200 un');
  assert.ok((await cached(tab.page))[`numberzoo-${first}`].includes('/assets/lang/fr/Number_Vocal_1.mp3'));

  // The host now has the next build. The open page still gets only files of
  // its own: a file it has not cached yet but the new build changed is refused.
  write('numberzoo.js', '// build two\n');
  write('assets/lang/de/Number_Vocal_1.mp3', 'zwei');
  fs.rmSync(path.join(site, 'assets/lang/fr/Number_Vocal_1.mp3'));
  const second = makeInstallable(site);
  assert.notEqual(second, first);
  await tab.page.evaluate(async () => {
    const c = await caches.open((await caches.keys())[0]);
    await c.delete('assets/lang/de/Number_Vocal_1.mp3');
  });
  assert.match(await text(tab.page, 'assets/lang/de/Number_Vocal_1.mp3'), /^404 .*another build/);
  await tab.page.reload();
  assert.equal(await text(tab.page, 'numberzoo.js'), '200 // build one\n', 'a game in progress keeps its build');

  // The next visit, with no page of the old build left open, is the new build,
  // and only its cache is left.
  await tab.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await tab.page.close();
  const next = await visitUntil(browser, server.origin, second);
  assert.equal(await text(next.page, 'numberzoo.js'), '200 // build two\n');
  assert.deepEqual(Object.keys(await cached(next.page)), [`numberzoo-${second}`]);
  assert.equal(await text(next.page, 'assets/lang/de/Number_Vocal_1.mp3'), '200 zwei');
  assert.deepEqual(next.consoleErrors(), []);
  await next.page.close();
});
