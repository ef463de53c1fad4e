// Headless Chromium (Debian's, nothing downloaded) driving the built page.
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const SITE = process.env.NZ_WEB_SITE ?? path.join(REPO, 'build/web/site');
export const CHROMIUM = process.env.NZ_CHROMIUM ?? '/usr/bin/chromium';

export function siteIsBuilt() {
  return fs.existsSync(path.join(SITE, 'index.html'));
}

// WebGL on SwiftShader is the only GPU there is here and in CI. `autoplay`
// lifts the browser's sound lock, for every test but those of the lock.
export async function launchBrowser({ autoplay = true, args = [] } = {}) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--no-sandbox',
      '--no-first-run',
      ...(autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []),
      ...args,
    ],
  });
}

// A tab that records what it says and asks for: console errors, uncaught
// exceptions (a wasm trap surfaces as one), and every request it makes,
// including those its service worker answers.
export async function openTab(browser, { viewport = { width: 1024, height: 768 }, touch = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, hasTouch: touch, isMobile: touch });
  const tab = { page, console: [], errors: [], requests: [] };
  page.on('console', (m) => tab.console.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => tab.errors.push(String(e && e.message ? e.message : e)));
  page.on('request', (r) => tab.requests.push(r.url()));
  tab.consoleErrors = () => tab.console.filter((m) => m.type === 'error').map((m) => m.text);
  return tab;
}

// The page is up once its game API is there and it has drawn the menu.
export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => Boolean(window.numberZoo && window.numberZoo.ready), { timeout, polling: 50 });
  await page.evaluate(() => window.numberZoo.ready);
}

// A browser with the game started in one tab from `server`: {browser, tab}.
export async function openGame(server, options = {}) {
  const browser = await launchBrowser(options);
  const tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  return { browser, tab };
}

// A script in the desktop's format run by the page; the same shape the
// native runner gives back (see native.js).
export async function runInPage(page, script, seed = 0) {
  return page.evaluate((text, s) => window.numberZoo.run(text, { seed: s, name: 'script.txt' }), script, seed);
}

// Where the game's program runs in a tab (host/web/game.js): its worker, or
// the page itself where the browser cannot draw from a worker. What is
// evaluated there sees the program's Module.
export function gameSide(page) {
  return page.workers().find((w) => new URL(w.url()).pathname.endsWith('/game.js')) ?? page;
}

// Whether the page's build can run scripts (numberZoo.run and the game's
// entry point behind it).
export async function pageRunsScripts(page) {
  return (await page.evaluate(() => typeof window.numberZoo.run === 'function')) &&
         gameSide(page).evaluate(() => typeof Module._numberzoo_run === 'function');
}

export function pngOfDataUrl(dataUrl) {
  const comma = dataUrl.indexOf(',');
  return Buffer.from(dataUrl.slice(comma + 1), 'base64');
}

// Reads the page without lending it a user gesture: puppeteer's own
// evaluate does lend one, which would lift the sound lock by itself.
const sessions = new WeakMap();
export async function peek(page, expression) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const r = await sessions.get(page).send('Runtime.evaluate', {
    expression,
    returnByValue: true,
    awaitPromise: true,
    userGesture: false,
  });
  if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text}`);
  return r.result.value;
}

export async function peekUntil(page, expression, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await peek(page, expression);
    if (v) return v;
    if (Date.now() > end) throw new Error(`never true: ${expression}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
