// The page as an app on a tablet, on a small site with the real manifest,
// icons, worker and pwa.js: installable, full screen and awake from the
// first touch, and the "turn me" picture on an upright screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openTab, REPO } from './lib/browser.js';
import { startServer } from './lib/server.js';
import { decodePng } from './lib/compare.js';
import { makeInstallable, smallSite, waitForWorker } from './lib/site.js';

let server;
let browser;
let build;

before(async () => {
  const site = smallSite({});
  build = makeInstallable(site);
  server = await startServer({ root: site });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const state = (page) => page.evaluate(() => ({ ...window.numberZooPwa, fullscreen: !!document.fullscreenElement }));

test('the browser finds nothing missing to install the page, and its icons are what the manifest says', async () => {
  const tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/`);
  await waitForWorker(tab.page, build);
  const cdp = await tab.page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const m = JSON.parse(manifest.data);
  assert.equal(m.display, 'fullscreen');
  assert.equal(m.orientation, 'landscape');
  for (const icon of m.icons) {
    const png = decodePng(fs.readFileSync(path.join(REPO, 'host/web', icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    if (icon.purpose === 'maskable') {
      // Launchers crop to any shape: the corners must be painted, not clear.
      for (const [x, y] of [[0, 0], [png.width - 1, png.height - 1]]) assert.equal(png.data[(y * png.width + x) * 4 + 3], 255);
    }
  }
  assert.ok(m.icons.some((i) => i.purpose === 'maskable'));
  await tab.page.close();
});

test('the first touch asks for full screen and keeps the screen awake until the page is hidden', async () => {
  const tab = await openTab(browser, { viewport: { width: 1280, height: 800 }, touch: true });
  await tab.page.goto(`${server.origin}/`);
  const untouched = await state(tab.page);
  assert.deepEqual([untouched.fullscreenAsked, untouched.fullscreen, untouched.wakeLockHeld], [false, false, false]);
  await tab.page.touchscreen.tap(600, 400);
  await tab.page.waitForFunction(() => window.numberZooPwa.wakeLockHeld && document.fullscreenElement);
  assert.equal((await state(tab.page)).fullscreenAsked, true);

  const other = await browser.newPage();
  await other.bringToFront();
  await tab.page.waitForFunction(() => document.visibilityState === 'hidden');
  assert.equal((await state(tab.page)).wakeLockHeld, false, 'released when hidden');
  await tab.page.bringToFront();
  await tab.page.waitForFunction(() => window.numberZooPwa.wakeLockHeld);
  await other.close();
  assert.deepEqual(tab.consoleErrors(), []);
  await tab.page.close();
});

test('an upright screen shows the turning tablet over the game, a landscape one the game; turned upright, the picture comes', async () => {
  const look = (page) =>
    page.evaluate(() => {
      const top = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      const img = document.querySelector('#nz-turn-me img').getBoundingClientRect();
      return {
        cover: !!top.closest('#nz-turn-me'),
        size: Math.max(img.width, img.height),
        natural: document.querySelector('#nz-turn-me img').naturalWidth,
      };
    });
  const pictureIn = (page) =>
    page.waitForFunction(
      () => document.querySelector('#nz-turn-me img')?.complete && getComputedStyle(document.querySelector('#nz-turn-me')).position === 'fixed',
    );
  const upright = async (page, width) => {
    await pictureIn(page);
    const seen = await look(page);
    assert.ok(seen.cover, 'the turning tablet covers the game');
    assert.ok(seen.natural > 0, 'the picture loads');
    assert.ok(seen.size > width / 2 && seen.size <= width, `the picture fills the screen: ${seen.size}`);
  };

  const phone = await openTab(browser, { viewport: { width: 390, height: 844 }, touch: true });
  await phone.page.goto(`${server.origin}/`);
  await upright(phone.page, 390);
  await phone.page.close();

  // Landscape: the game, until the tablet is turned (the picture is fetched
  // only once it shows).
  const tablet = await openTab(browser, { viewport: { width: 1280, height: 800 }, touch: true });
  await tablet.page.goto(`${server.origin}/`);
  await tablet.page.waitForFunction(
    () => document.readyState === 'complete' && getComputedStyle(document.querySelector('#nz-turn-me')).position === 'fixed',
  );
  assert.equal((await look(tablet.page)).cover, false, 'landscape: the game');
  await tablet.page.setViewport({ width: 800, height: 1280, hasTouch: true, isMobile: true });
  await upright(tablet.page, 800);
  await tablet.page.close();
});

test('the game is kept from zooming by touch-action, not by forbidding zoom in the viewport; every picture has its size', async () => {
  // The page of the build's sources: only its markup and style are looked
  // at. (Headless Chromium's synthetic pinch zooms no page, either way, so
  // the rules themselves are what is checked.)
  const host = await startServer({ root: path.join(REPO, 'host/web') });
  const tab = await openTab(browser, { viewport: { width: 1280, height: 800 }, touch: true });
  try {
    await tab.page.goto(`${host.origin}/index.html`);
    await tab.page.waitForFunction(() => document.querySelector('#nz-turn-me img'));
    const seen = await tab.page.evaluate(() => ({
      viewport: document.querySelector('meta[name="viewport"]').content,
      touchAction: ['html', 'body', '#canvas', '#play-again'].map((s) => getComputedStyle(document.querySelector(s)).touchAction),
      images: document.images.length,
      unsized: [...document.images].filter((i) => !(i.getAttribute('width') > 0 && i.getAttribute('height') > 0)).map((i) => i.outerHTML),
    }));
    assert.doesNotMatch(seen.viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/);
    assert.deepEqual(seen.touchAction, ['none', 'none', 'none', 'none']);
    assert.ok(seen.images >= 5, `${seen.images} pictures`);
    assert.deepEqual(seen.unsized, []);
  } finally {
    await tab.page.close();
    await host.stop();
  }
});
