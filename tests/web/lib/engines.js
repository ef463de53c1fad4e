// The other browser engines, each windowed on a private Xvfb display (where
// they have WebGL, which Firefox lacks headless): Firefox ESR driven by
// puppeteer-core over WebDriver BiDi, and WebKitGTK's MiniBrowser through
// WebKitWebDriver, spoken to over plain WebDriver HTTP. Both answer through
// one small surface: goto, reload, evaluate, screenshot, click, errors, close.
import fs from 'node:fs';
import net from 'node:net';
import { spawn } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export const FIREFOX = process.env.NZ_FIREFOX ?? '/usr/bin/firefox-esr';
export const WEBKIT_DRIVER = process.env.NZ_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.NZ_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const XVFB = '/usr/bin/Xvfb';

// Why a browser engine cannot be tried here, or false.
export function engineMissing(name) {
  const needs = { firefox: [XVFB, FIREFOX], webkit: [XVFB, WEBKIT_DRIVER, MINIBROWSER] }[name];
  const missing = needs.filter((f) => !fs.existsSync(f));
  return missing.length ? `${missing.join(', ')} not installed (tools/install-deps --web)` : false;
}

// A display of our own; Xvfb picks a free number and writes it on fd 3.
export async function startXvfb() {
  const proc = spawn(XVFB, ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Xvfb gave no display within 10 s')), 10000);
    proc.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(`:${text.trim()}`);
      }
    });
    proc.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { display, stop: () => proc.kill() };
}

async function freePort() {
  const server = net.createServer();
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const { port } = server.address();
  await new Promise((r) => server.close(r));
  return port;
}

// Firefox at a 1024 x 768 viewport, as the page's other tests see it.
export async function openFirefox(display) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: false,
    env: { ...process.env, DISPLAY: display },
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
  });
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  await page.setViewport({ width: 1024, height: 768 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.message ? e.message : e)));
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (expression) => page.evaluate(`(${expression})()`),
    screenshot: async () => Buffer.from(await page.screenshot({ type: 'png' })),
    click: (x, y) => page.mouse.click(x, y),
    errors: async () => errors,
    close: () => browser.close(),
  };
}

// The MiniBrowser through WebKitWebDriver. Uncaught errors are collected by
// a listener the test puts in after each load (WebDriver has no event for
// them), so an error before the page's own script runs shows as a page that
// never becomes ready.
export async function openWebKit(display) {
  const port = await freePort();
  const driver = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await r.json();
    if (!r.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  const end = Date.now() + 10000;
  for (;;) {
    try {
      await call('GET', '/status');
      break;
    } catch (e) {
      if (Date.now() > end) throw new Error(`WebKitWebDriver did not answer: ${e.message}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const session = await call('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } },
    },
  });
  const s = `/session/${session.sessionId}`;
  const evaluate = (expression) =>
    call('POST', `${s}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${expression})()).then((v) => done({ v }), (e) => done({ e: String(e) }));`,
      args: [],
    }).then((r) => {
      if (r && 'e' in r) throw new Error(r.e);
      return r ? r.v : undefined;
    });
  const watchErrors = () =>
    evaluate(`() => {
      window.__nzErrors = window.__nzErrors || [];
      addEventListener('error', (e) => window.__nzErrors.push(String(e.message)));
      addEventListener('unhandledrejection', (e) => window.__nzErrors.push(String(e.reason)));
    }`);
  await call('POST', `${s}/window/rect`, { width: 1024, height: 868 });
  return {
    goto: async (url) => {
      await call('POST', `${s}/url`, { url });
      await watchErrors();
    },
    reload: async () => {
      await call('POST', `${s}/refresh`, {});
      await watchErrors();
    },
    evaluate,
    screenshot: async () => Buffer.from(await call('GET', `${s}/screenshot`), 'base64'),
    click: (x, y) =>
      call('POST', `${s}/actions`, {
        actions: [
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [
              { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 },
              { type: 'pointerDown', button: 0 },
              { type: 'pause', duration: 50 },
              { type: 'pointerUp', button: 0 },
            ],
          },
        ],
      }),
    errors: () => evaluate('() => window.__nzErrors || []'),
    close: async () => {
      await call('DELETE', s).catch(() => {});
      driver.kill();
    },
  };
}
