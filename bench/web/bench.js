// The page's figures, beside the desktop's of the same run (a benchmark:
// nothing fails when a figure moves). Run by tools/bench-web:
//   transfer size of every file, raw and gzipped;
//   navigation to the first full menu frame, cold cache and warm (from the
//   service worker's cache), in a browser that has been running a moment,
//   and cold in one launched for it; what a second visit fetches;
//   the page's update+draw time per frame on the menu (median, p99);
//   the browser's CPU while the menu animates;
//   the start and the menu's frames again with the page's CPU slowed 4x
//   (DevTools' Emulation.setCPUThrottlingRate, as a low-end tablet is
//   emulated), NZ_BENCH_SLOW=N for another rate, 1 for none. It slows the
//   page's thread only: the game's own worker (host/web/game.js) runs at
//   the machine's speed, so the slowed frame rows say little of a slow
//   tablet's frames now, and the slowed start rows flatter it;
//   the same two without WebGL (the software compositor onto a 2D canvas);
//   the start and the menu's frames on a tablet's 2x screen (1280 x 800
//   CSS pixels, the 2x pictures), unslowed.
// A frame is one animation frame of the game, as the game times its own work
// in it (numberZoo.frames: input, updates and drawing; the WebGL calls are
// handed to the GPU process inside it, as the desktop's OpenGL figure counts
// submission only). "Full" is the first frame that issues at least 90 % of
// the draw calls of a steady menu frame.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { SITE, REPO, launchBrowser, openTab, waitForGame } from '../../tests/web/lib/browser.js';
import { startServer } from '../../tests/web/lib/server.js';

const runs = Number(process.env.NZ_BENCH_RUNS ?? 5);
// The slowed CPU's rate: 4 is Lighthouse's mobile CPU.
const slow = Number(process.env.NZ_BENCH_SLOW ?? 4);
// How long a browser runs before the page is opened in it.
const settleMs = 3000;

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function quantile(xs, q) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;
const mb = (n) => `${(n / 1024 / 1024).toFixed(2)} MiB`;

function transferSizes() {
  const rows = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else {
        const body = fs.readFileSync(p);
        rows.push({ file: path.relative(SITE, p), raw: body.length, gzip: zlib.gzipSync(body, { level: 9 }).length });
      }
    }
  };
  walk(SITE);
  rows.sort((a, b) => b.raw - a.raw);
  return rows;
}

// When the game started (page.js's numberZoo.ready), from before the page's
// first script runs.
function instrument() {
  window.__nzBench = { started: NaN };
  let api;
  Object.defineProperty(window, 'numberZoo', {
    configurable: true,
    get: () => api,
    set: (v) => {
      api = v;
      if (v && v.ready) v.ready.then(() => (window.__nzBench.started = performance.now()));
    },
  });
}

// The game's own record of its animation frames (numberZoo.frames: when each
// began, its game work, its WebGL draws or the share of the 2D canvas it
// put), wherever the game runs: in its worker or on the page's thread.
async function frames(page) {
  return page.evaluate(() => window.numberZoo.frames());
}

// Milestones of a start, in ms after navigation.
async function milestones(page) {
  return page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const end = (name) => {
      const r = performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
      return r ? r.responseEnd : NaN;
    };
    // page.js's marks along the start; NaN where a page has none.
    const mark = (name) => {
      const m = performance.getEntriesByName(name, 'mark')[0];
      return m ? m.startTime : NaN;
    };
    return {
      html: nav.responseEnd,
      wasm: end('numberzoo.wasm'),
      data: end('numberzoo.data'),
      runtime: mark('nz-runtime-initialized'),
      'fonts+voices': mark('nz-fonts-voices'),
      main: mark('nz-main-returned'),
      started: window.__nzBench.started,
    };
  });
}

function firstFullFrame(list) {
  const steady = median(list.slice(-60).map((f) => f.draws));
  const full = list.find((f) => f.draws >= 0.9 * steady && f.draws > 0);
  return full ? full.start + full.cost : NaN;
}

function cpuTicks(pid) {
  // The browser and every process it started.
  let total = 0;
  const children = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(d), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch {
      /* gone */
    }
  }
  const inTree = (p) => {
    for (let q = p; q > 1; q = children.get(q)?.ppid ?? 0) if (q === pid) return true;
    return false;
  };
  for (const [p, c] of children) if (inTree(p)) total += c.ticks;
  return total;
}

// The tablet of the 2x rows: 1280 x 800 CSS pixels at 2 device pixels each.
const TABLET = { width: 1280, height: 800, deviceScaleFactor: 2 };

// rate: the tab's CPU slowed that many times (1: not slowed), from before
// its navigation; viewport: the tab's screen, when not the 1024 x 768 at 1x
// of the other rows.
// withoutWebGl: the tab is one that lost WebGL for good (page.js), so that
// the game draws without it wherever it runs (the browser's switches take
// WebGL from documents, not from a worker).
async function visit(browser, url, rate = 1, viewport = undefined, withoutWebGl = false) {
  const tab = await openTab(browser, viewport ? { viewport } : {});
  await tab.page.evaluateOnNewDocument(instrument);
  if (withoutWebGl) await tab.page.evaluateOnNewDocument(() => sessionStorage.setItem('numberzoo-webgl-lost', '1'));
  if (rate !== 1) {
    const cdp = await tab.page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  }
  await tab.page.goto(url);
  await waitForGame(tab.page);
  return tab;
}

async function main() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`no page at ${SITE}: cmake --preset web && cmake --build --preset web`);
    process.exit(1);
  }
  const sizes = transferSizes();
  const isOtherVoice = (f) => /(^|\/)lang\/[^/]+\//.test(f);
  const page = sizes.filter((r) => !isOtherVoice(r.file));
  const sum = (rs, k) => rs.reduce((n, r) => n + r[k], 0);
  console.log('## Transfer size\n\n| file | bytes | gzipped |\n| --- | ---: | ---: |');
  for (const r of page) console.log(`| ${r.file} | ${kb(r.raw)} | ${kb(r.gzip)} |`);
  console.log(`| **the page with the English voices** | **${mb(sum(page, 'raw'))}** | **${mb(sum(page, 'gzip'))}** |`);
  const langs = new Map();
  for (const r of sizes.filter((x) => isOtherVoice(x.file))) {
    const code = /lang\/([^/]+)\//.exec(r.file)[1];
    langs.set(code, (langs.get(code) ?? 0) + r.raw);
  }
  for (const [code, n] of langs) console.log(`| voices ${code} (only when chosen) | ${kb(n)} | |`);

  const server = await startServer({ root: SITE });
  const launched = [];
  for (let i = 0; i < runs; ++i) {
    // A browser that has only just started is still starting its graphics
    // process (its first WebGL context then waits for it, 200-300 ms here):
    // that start is the browser's, measured on its own row. The goals are
    // judged as a family meets them, in a browser already running.
    const fresh = await launchBrowser();
    try {
      const tab = await visit(fresh, `${server.origin}/`);
      await new Promise((r) => setTimeout(r, 2000));
      launched.push(firstFullFrame(await frames(tab.page)));
    } finally {
      await fresh.close();
    }
  }
  const rates = slow === 1 ? [1] : [1, slow];
  const starts = new Map();
  for (const rate of rates) starts.set(rate, await startsAt(server, rate));
  const tablet = await startsAt(server, 1, TABLET);
  const canvas = await canvasMenu(server);
  await server.stop();

  const desktop = desktopFrames();
  const ms = (list) => `${median(list).toFixed(0)} ms (${list.map((x) => x.toFixed(0)).join(', ')})`;
  const range = (list, digits) => {
    const s = [...list].sort((x, y) => x - y);
    return `${median(s).toFixed(digits)} ms (${s[0].toFixed(digits)}–${s[s.length - 1].toFixed(digits)})`;
  };
  console.log(`\n## Start and frames (${runs} runs, medians; load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')} at the end)\n`);
  console.log('| figure | goal | page |\n| --- | --- | ---: |');
  for (const rate of rates) {
    const r = starts.get(rate);
    const at = rate === 1 ? '' : `, CPU slowed ${rate}×`;
    const goal = (plain, slowed) => (rate === 1 ? plain : rate === 4 ? slowed : '');
    console.log(`| navigation to the first full menu frame, cold cache${at} | ${goal('≤ 500 ms', '≤ 600 ms')} | ${ms(r.cold)} |`);
    if (rate === 1) console.log(`| the same, in a browser launched at that moment | | ${ms(launched)} |`);
    console.log(`| the same from the service worker's cache${at} | ${goal('≤ 250 ms', '≤ 450 ms')} | ${ms(r.warm)} |`);
    console.log(`| menu frame, update+draw, median${at} | ${goal('≤ 2 ms', '')} | ${range(r.medians, 2)} |`);
    console.log(`| menu frame, p99${at} | ${goal('', '≤ 4 ms')} | ${range(r.p99s, 2)} (${r.frameCount} frames a run) |`);
    console.log(`| browser CPU on the animating menu, all processes${at} | | ${median(r.cpu).toFixed(0)} % of a core |`);
  }
  console.log(`| on a 2× tablet screen (1280 × 800, the 2x pictures): first full menu frame, cold cache | | ${ms(tablet.cold)} |`);
  console.log(`| the same from the service worker's cache, 2× tablet screen | | ${ms(tablet.warm)} |`);
  console.log(`| menu frame, update+draw, median / p99, 2× tablet screen | | ${median(tablet.medians).toFixed(2)} / ${median(tablet.p99s).toFixed(2)} ms |`);
  console.log(`| without WebGL (2D canvas): menu frame, median | | ${median(canvas.costs).toFixed(2)} ms |`);
  console.log(`| without WebGL: menu frame, p99 | | ${quantile(canvas.costs, 0.99).toFixed(2)} ms (${canvas.costs.length} frames) |`);
  console.log(`| without WebGL: share of the canvas put a frame, median | | ${(100 * median(canvas.shares)).toFixed(1)} % |`);
  console.log(`| without WebGL: browser CPU on the animating menu | | ${canvas.cpu.toFixed(0)} % of a core |`);
  const steps = (list) =>
    ['html', 'wasm', 'data', 'runtime', 'fonts+voices', 'main', 'started'].map((k) => {
      // The program and the game's files are the game's worker's requests,
      // not the page's: not among the page's resources.
      const v = median(list.map((m) => m[k]).filter(Number.isFinite));
      return `${k} ${v === undefined ? '—' : `${v.toFixed(0)} ms`}`;
    }).join(', ');
  for (const rate of rates) {
    const r = starts.get(rate);
    console.log(`\nOn the way${rate === 1 ? '' : ` at ${rate}×`}, cold: ${steps(r.coldSteps)}; warm: ${steps(r.warmSteps)}`);
  }
  console.log(`\nOn the way on the 2× tablet screen, cold: ${steps(tablet.coldSteps)}; warm: ${steps(tablet.warmSteps)}`);
  console.log(`\nA second visit fetched: ${JSON.stringify(starts.get(1).secondVisitBytes[0])}`);
  if (desktop) console.log(`\nDesktop, same run (scene_bench MainScreen, OpenGL headless): ${desktop}`);
}

// `runs` starts with the page's CPU slowed `rate` times (on `viewport`: see
// visit), each in a fresh profile of a browser that has run a moment: a cold
// visit (nothing cached), the menu's frames and the browser's CPU over its
// seconds 4 to 9, then a second visit, served by the service worker.
async function startsAt(server, rate, viewport = undefined) {
  const r = { cold: [], warm: [], coldSteps: [], warmSteps: [], secondVisitBytes: [], medians: [], p99s: [], cpu: [] };
  for (let i = 0; i < runs; ++i) {
    const browser = await launchBrowser();
    await new Promise((res) => setTimeout(res, settleMs));
    try {
      const first = await visit(browser, `${server.origin}/`, rate, viewport);
      await new Promise((res) => setTimeout(res, 4000));
      r.cold.push(firstFullFrame(await frames(first.page)));
      r.coldSteps.push(await milestones(first.page));
      const before = await frames(first.page);
      const t0 = cpuTicks(browser.process().pid);
      const w0 = Date.now();
      await new Promise((res) => setTimeout(res, 5000));
      const t1 = cpuTicks(browser.process().pid);
      r.cpu.push(((t1 - t0) / 100 / ((Date.now() - w0) / 1000)) * 100);
      const costs = (await frames(first.page)).slice(before.length).map((f) => f.cost);
      r.medians.push(median(costs));
      r.p99s.push(quantile(costs, 0.99));
      r.frameCount = costs.length;
      await first.page.evaluate(() => navigator.serviceWorker.ready);
      await first.page.close();
      const mark = server.log.length;
      const second = await visit(browser, `${server.origin}/`, rate, viewport);
      await new Promise((res) => setTimeout(res, 3000));
      r.warm.push(firstFullFrame(await frames(second.page)));
      r.warmSteps.push(await milestones(second.page));
      r.secondVisitBytes.push(server.log.slice(mark).map((e) => `${e.path} ${e.bytes}`));
      await second.page.close();
    } finally {
      await browser.close();
    }
  }
  return r;
}

// The menu in a browser without WebGL, seconds 4 to 9 as above: the cost
// of each animation frame (the compositor's drawing and putting the
// rectangles onto the canvas included) and the share of the canvas it put.
async function canvasMenu(server) {
  const browser = await launchBrowser({ args: ['--disable-webgl', '--disable-3d-apis'] });
  try {
    await new Promise((r) => setTimeout(r, settleMs));
    const tab = await visit(browser, `${server.origin}/`, 1, undefined, true);
    await new Promise((r) => setTimeout(r, 4000));
    const before = await frames(tab.page);
    const t0 = cpuTicks(browser.process().pid);
    const w0 = Date.now();
    await new Promise((r) => setTimeout(r, 5000));
    const cpu = ((cpuTicks(browser.process().pid) - t0) / 100 / ((Date.now() - w0) / 1000)) * 100;
    const list = (await frames(tab.page)).slice(before.length);
    return { costs: list.map((f) => f.cost), shares: list.map((f) => f.put), cpu };
  } finally {
    await browser.close();
  }
}

function desktopFrames() {
  const exe = path.join(REPO, 'build/default/bench/scene_bench');
  if (!fs.existsSync(exe)) return null;
  const r = spawnSync(exe, ['--benchmark_filter=SceneFrame/MainScreen', '--benchmark_format=json'], {
    encoding: 'utf8',
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', LP_NUM_THREADS: '1' },
  });
  try {
    const b = JSON.parse(r.stdout).benchmarks[0];
    return `median ${b.median_ms.toFixed(2)} ms, p99 ${b.p99_ms.toFixed(2)} ms`;
  } catch {
    return null;
  }
}

await main();
