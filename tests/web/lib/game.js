// Playing the real page as a child does: touches and the mouse on the
// canvas, in the game's design units (1024 x 768, origin at the bottom left).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { decodePng } from './compare.js';
import { runNative } from './native.js';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Design point -> CSS pixel of the page, whose canvas fills the viewport.
// `size` ({width, height}, the page's innerWidth and innerHeight) spares
// asking the page again when the caller knows them.
export async function pagePoint(page, x, y, size = null) {
  const { width, height } = size ?? (await page.evaluate(() => ({ width: innerWidth, height: innerHeight })));
  return [(x / 1024) * width, ((768 - y) / 768) * height];
}

export async function tap(page, x, y, { touch = false, size = null } = {}) {
  const [px, py] = await pagePoint(page, x, y, size);
  if (touch) await page.touchscreen.tap(px, py);
  else await page.mouse.click(px, py);
}

// A finger pressed at one point, moved along the line for `ms`, lifted at
// the other.
export async function drag(page, [x1, y1], [x2, y2], ms = 500, { touch = false, size = null } = {}) {
  size ??= await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const [ax, ay] = await pagePoint(page, x1, y1, size);
  const [bx, by] = await pagePoint(page, x2, y2, size);
  const steps = Math.max(2, Math.round(ms / 16));
  if (touch) await page.touchscreen.touchStart(ax, ay);
  else {
    await page.mouse.move(ax, ay);
    await page.mouse.down();
  }
  // A move a frame (16 ms) along the line, each where the finger is due at
  // that moment: on a busy machine, where the page takes a move only every
  // few frames, the drag still lasts `ms` (fewer moves, as a finger reports
  // to a slow screen), not `ms` plus every round trip.
  const start = Date.now();
  for (let f = 0; f < 1; ) {
    f = Math.min(1, Math.max(f + 1 / steps, (Date.now() - start) / ms));
    const px = ax + (bx - ax) * f;
    const py = ay + (by - ay) * f;
    if (touch) await page.touchscreen.touchMove(px, py);
    else await page.mouse.move(px, py);
    const early = start + f * ms - Date.now();
    if (early > 0) await sleep(early);
  }
  if (touch) await page.touchscreen.touchEnd();
  else await page.mouse.up();
}

// The desktop's pictures of each screen, to tell which one the page shows.
// Taken once, on the first call; a desktop run that did not give all four
// says so, rather than make every screen of the page look unknown.
let references = null;
export function referenceScreens() {
  if (references) return references;
  const run = runNative(
    'wait 1.5\nscreenshot menu.png\ntap 900 660\nwait 2\nscreenshot learn.png\ntap 70 710\nwait 3\n' +
      'tap 900 500\nwait 2\nscreenshot match.png\ntap 70 710\nwait 3\ntap 900 340\nwait 2\nscreenshot find.png\n',
    { seed: 1 },
  );
  const missing = Object.keys(PROBES).filter((name) => !run.screenshots[`${name}.png`]);
  if (run.exitCode !== 0 || missing.length) {
    throw new Error(`the desktop's reference run ended ${run.exitCode} without ${missing.join(', ') || 'nothing'}: ${(run.stderr ?? '').slice(-400)}`);
  }
  references = run.screenshots;
  return references;
}

// Points of each screen's own controls (design units), where no other
// screen has the same picture: the menu's learn and exit buttons, Learn
// Numbers' play and next buttons, Number matching's sound switch under its
// back button, Find the number's white line.
const PROBES = {
  menu: [[900, 660], [60, 585]],
  learn: [[512, 150], [642, 150]],
  match: [[70, 600]],
  find: [[300, 500], [700, 500]],
};

// The mean colour difference of a small patch around design point (x, y)
// between the desktop's picture `a` (1024 x 768) and the page's `b`, of
// whatever size its viewport has: the design is stretched to fill it.
function patchDifference(a, b, x, y) {
  let sum = 0;
  let n = 0;
  const ax = Math.round(x);
  const ay = Math.round(768 - y);
  const bx = Math.round((x / 1024) * b.width);
  const by = Math.round(((768 - y) / 768) * b.height);
  for (let dy = -4; dy <= 4; ++dy) {
    for (let dx = -4; dx <= 4; ++dx) {
      const i = ((ay + dy) * a.width + (ax + dx)) * 4;
      const j = ((by + dy) * b.width + (bx + dx)) * 4;
      for (let c = 0; c < 3; ++c) sum += Math.abs(a.data[i + c] - b.data[j + c]);
      n += 3;
    }
  }
  return sum / n;
}

// The screen a picture of the page shows: the one whose own controls are
// where the desktop draws them.
export function screenOfPng(png) {
  const shot = decodePng(png);
  let best = null;
  for (const [name, ref] of Object.entries(referenceScreens())) {
    const screen = name.replace('.png', '');
    const reference = decodePng(ref);
    const worst = Math.max(...PROBES[screen].map(([x, y]) => patchDifference(reference, shot, x, y)));
    if (!best || worst < best.worst) best = { name: screen, worst };
  }
  return best.worst < 40 ? best.name : 'unknown';
}

// The screen the page shows now.
export async function screenOf(page) {
  return screenOfPng(await page.screenshot({ type: 'png' }));
}

// Waits until the page shows `name` (screens slide in for a while, and a
// page among a dozen busy browsers draws a few frames a second).
export async function waitForScreen(page, name, timeout = 20000) {
  referenceScreens();
  const end = Date.now() + timeout;
  let seen;
  while (Date.now() < end) {
    seen = await screenOf(page);
    if (seen === name) return;
    await sleep(250);
  }
  const file = path.join(os.tmpdir(), `nz-not-${name}-${Date.now()}.png`);
  fs.writeFileSync(file, await page.screenshot({ type: 'png' }));
  throw new Error(`the page shows ${seen}, not ${name} (${file})`);
}
