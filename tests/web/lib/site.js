// Copies of a site to change and serve, and the build step that makes a
// site installable (host/web/pwa.cmake), run as the web build runs it.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { REPO } from './browser.js';

export function copySite(from) {
  const to = fs.mkdtempSync(path.join(os.tmpdir(), 'nz-site-'));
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
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'nz-smallsite-'));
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
