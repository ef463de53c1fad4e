// The real page and its service worker as a family meets them: the first
// visit downloads the page once, and a tab kept open takes a new build the
// next time the child is on the menu, never in the middle of an activity.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { SITE, launchBrowser, openTab, siteIsBuilt, waitForGame } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { cachedFiles, copySite, filesOf, makeInstallable, waitForWorker } from './lib/site.js';
import { sleep, tap } from './lib/game.js';
import { cacheName, controllingBuild } from './lib/worker.js';
import { skipUnless } from './lib/needs.js';

const skip = skipUnless(siteIsBuilt() ? false : 'build the page first (preset web)');
let browser;

before(async () => {
  if (!skip) browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

test('a first visit, the worker installed, downloads the page about once', { skip }, async (t) => {
  const copy = copySite(SITE);
  const build = makeInstallable(copy);
  const host = await startServer({ root: copy });
  // A browser of its own: nothing of this site in its HTTP cache.
  const b = await launchBrowser();
  try {
    const tab = await openTab(b);
    await tab.page.goto(`${host.origin}/`);
    await waitForGame(tab.page);
    await waitForWorker(tab.page, build);
    const precached = (await cachedFiles(tab.page))[cacheName(host.origin, build)];
    const pageBytes = precached.reduce((sum, f) => sum + fs.statSync(path.join(copy, f)).size, 0);
    const sent = host.log.reduce((sum, e) => sum + e.bytes, 0);
    assert.ok(pageBytes > 1e6, `the page is ${pageBytes} bytes`);
    // Every file but the other languages' voices and the picture set this screen does not use.
    const set = await tab.page.evaluate(() => window.numberZoo.pictureSet);
    const wanted = Object.keys(filesOf(copy)).filter(
      (f) => (!f.startsWith('lang/') || f === 'lang/index.json') && (!f.startsWith('pictures/') || !/^pictures\/[^/]+\//.test(f) || f.startsWith(`pictures/${set}/`)),
    );
    assert.equal(precached.length, wanted.length);
    t.diagnostic(`sent ${sent} bytes for a page of ${pageBytes}`);
    assert.ok(sent <= 1.1 * pageBytes, `sent ${sent} bytes for a page of ${pageBytes}`);
    assert.deepEqual(tab.errors, []);
  } finally {
    await b.close();
    await host.stop();
  }
});

// The next build on the host: index.html carries a mark of it.
function deploy(site, mark) {
  const index = path.join(site, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<head>', `<head>\n<meta name="nz-test-build" content="${mark}">`));
  return makeInstallable(site);
}

// Until the tab has reloaded into the build of `mark` and is on its menu
// (polled: the reload is the page's own doing, at a moment of its choosing).
async function waitForBuild(page, mark) {
  await page.waitForFunction(
    (m) => document.querySelector('meta[name="nz-test-build"]')?.content === m && window.numberZoo?.scene?.() === 'MainScreen',
    { timeout: 30000, polling: 100 },
    mark,
  );
}

const markOf = (page) => page.evaluate(() => document.querySelector('meta[name="nz-test-build"]')?.content ?? '');
const sceneOf = (page) => page.evaluate(() => window.numberZoo.scene());

async function waitForScene(page, name) {
  await page.waitForFunction((n) => window.numberZoo?.scene?.() === n, { timeout: 20000, polling: 50 }, name);
}

async function waitForWaiting(page) {
  await page.waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration())?.waiting, {
    timeout: 30000,
    polling: 200,
  });
}

// Until the tab, brought to the front, draws again (a touch before that is
// not seen by the game).
async function frames(page) {
  await page.waitForFunction(() => document.visibilityState === 'visible');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Hides the tab behind another and brings it back, as the tablet's home
// button and the app's icon do.
async function hideAndShow(page, whileHidden = async () => {}) {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden');
  await whileHidden();
  await page.bringToFront();
  await other.close();
}

// The browser's own fetch of an icon index.html names for the tab.
const tabIcon = (e) => e.dest === 'image' && (e.path === '/icon.svg' || e.path.startsWith('/icons/'));

test('a tab kept open takes a new build on the menu, whole, and not while an activity plays', { skip }, async () => {
  const copy = copySite(SITE);
  const first = makeInstallable(copy);
  const host = await startServer({ root: copy });
  const tab = await openTab(browser);
  try {
    // Installed: the worker serves the tab from the second visit on.
    await tab.page.goto(`${host.origin}/`);
    await waitForGame(tab.page);
    await waitForWorker(tab.page, first);
    await tab.page.reload();
    await waitForGame(tab.page);
    assert.equal(await controllingBuild(tab.page), first);
    await waitForScene(tab.page, 'MainScreen');

    // Into Learn Numbers; the next build goes up and the tab finds it (it
    // looks each time it comes back to the screen).
    await tap(tab.page, 900, 660);
    await waitForScene(tab.page, 'LearnNumbers');
    const before = host.log.length;
    const second = deploy(copy, 'two');
    await tab.page.evaluate(() => { window.nzSameDocument = true; });
    await hideAndShow(tab.page);
    await waitForWaiting(tab.page);
    await sleep(1500);
    assert.deepEqual(
      [await tab.page.evaluate(() => window.nzSameDocument), await markOf(tab.page), await sceneOf(tab.page), await controllingBuild(tab.page)],
      [true, '', 'LearnNumbers', first],
      'the activity plays on in the old build',
    );

    // Back to the menu: the new build, the whole page of it, and only its cache.
    await tap(tab.page, 70, 710);
    await waitForBuild(tab.page, 'two');
    // Only what changed came over the network (the worker's script is asked
    // for at every check, and the browser compares it): the rest of the new
    // build is this browser's HTTP cache's, checked against the new hashes.
    // The tab's icons the browser fetches on its own, past any service
    // worker, whenever it likes: they are not the update's.
    const sent = host.log.slice(before).filter((e) => e.bytes > 0 && !tabIcon(e)).map((e) => e.path);
    assert.deepEqual([...new Set(sent)].sort(), ['/index.html', '/sw.js'], `the update sent ${sent.join(' ')}`);
    assert.equal(await controllingBuild(tab.page), second);
    assert.deepEqual(Object.keys(await cachedFiles(tab.page)), [cacheName(host.origin, second)]);

    // A second window of the game, in an activity, while the first is on
    // the menu behind it. The next build goes up; coming back to the first
    // window is enough for it to take the build; the second plays on in
    // its old one and takes the new one at its own menu.
    const other = await openTab(browser);
    await other.page.goto(`${host.origin}/`);
    await waitForGame(other.page);
    await tap(other.page, 900, 660);
    await waitForScene(other.page, 'LearnNumbers');
    // Past the activity's opening, whose back button waits for it (its clock
    // stands still while the window is hidden).
    await sleep(1500);
    await other.page.evaluate(() => { window.nzSameDocument = true; });
    const third = deploy(copy, 'three');
    await tab.page.bringToFront();
    await waitForBuild(tab.page, 'three');
    assert.equal(await controllingBuild(tab.page), third);
    assert.deepEqual(
      await other.page.evaluate(() => [window.nzSameDocument, window.numberZoo.scene(), window.numberZooPwa.update]),
      [true, 'LearnNumbers', 'at-menu'],
    );
    assert.equal(await markOf(other.page), 'two');
    await other.page.bringToFront();
    await frames(other.page);
    await tap(other.page, 70, 710);
    await waitForBuild(other.page, 'three');
    assert.deepEqual([...tab.errors, ...other.errors], []);
    await other.page.close();
  } finally {
    await tab.page.close();
    await host.stop();
  }
});
