// Copies of a site to change and serve, and the build step that makes a
// site installable (host/web/pwa.cmake), run as the web build runs it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { REPO, openTab } from './browser.js';
import { scratchDir } from './scratch.js';

export function copySite(from) {
  const to = scratchDir('nz-site-');
  fs.cpSync(from, to, { recursive: true });
  return to;
}

export function makeInstallable(site) {
  const r = spawnSync('cmake', [`-DSITE=${site}`, '-P', path.join(REPO, 'host/web/pwa.cmake')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`pwa.cmake failed: ${r.stderr}`);
  return buildOf(site);
}

// The build name the site's service worker carries.
export function buildOf(site) {
  const sw = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return /const BUILD = '([0-9a-f]+)'/.exec(sw)[1];
}

export function filesOf(site) {
  const sw = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  return JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(sw)[1]);
}

// Waits until the tab's service worker is the active one of `build`.
export async function waitForWorker(page, build, timeout = 30000) {
  await page.waitForFunction(
    async (want) => {
      const r = await navigator.serviceWorker.getRegistration();
      const w = r && r.active;
      if (!w || w.state !== 'activated') return false;
      const got = await new Promise((resolve) => {
        const channel = (e) => {
          navigator.serviceWorker.removeEventListener('message', channel);
          resolve(e.data && e.data.build);
        };
        navigator.serviceWorker.addEventListener('message', channel);
        w.postMessage('build');
        setTimeout(() => resolve(null), 1000);
      });
      return got === want;
    },
    { timeout, polling: 200 },
    build,
  );
}

// A small site of its own: `files` is {path: body}; the page links the
// manifest and pwa.js as the game's page does.
export function smallSite(files = {}) {
  const site = scratchDir('nz-smallsite-');
  const page =
    '<!doctype html><html><head><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1"><link rel="manifest" href="manifest.webmanifest">' +
    '<script src="pwa.js"></script></head><body><canvas width="1024" height="768"></canvas></body></html>\n';
  for (const [rel, body] of Object.entries({ 'index.html': page, ...files })) {
    fs.mkdirSync(path.dirname(path.join(site, rel)), { recursive: true });
    fs.writeFileSync(path.join(site, rel), body);
  }
  return site;
}

// Opens the site in new tabs until the worker of `build` serves one: the
// new worker takes over once the last tab of the old one has gone, and a
// visit that comes before that is still the old build's, as a player's is.
export async function visitUntil(browser, origin, build) {
  for (let visit = 0; visit < 50; ++visit) {
    const tab = await openTab(browser);
    await tab.page.goto(`${origin}/`);
    const got = await tab.page.evaluate(
      () =>
        new Promise((resolve) => {
          const c = navigator.serviceWorker.controller;
          if (!c) return resolve(null);
          navigator.serviceWorker.addEventListener('message', (e) => resolve(e.data.build));
          c.postMessage('build');
        }),
    );
    if (got === build) return tab;
    // Stay until the browser's own check on navigation has found the new
    // build and installed it beside the old one, as a player stays to play.
    await tab.page
      .waitForFunction(async () => !!(await navigator.serviceWorker.getRegistration())?.waiting, { timeout: 15000, polling: 200 })
      .catch(() => {});
    await tab.page.close();
  }
  throw new Error(`build ${build} never took over`);
}

// Every cache of the origin and the site paths it holds.
export async function cachedFiles(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = (await cache.keys()).map((r) => decodeURIComponent(new URL(r.url).pathname)).sort();
    }
    return out;
  });
}
