// A seeded monkey on the real page: thousands of touches, drags, keys,
// browser backs and hidings, as fast as the page takes them. It must end
// with no console error, no uncaught exception (a wasm trap is one) and a
// game that still answers.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, launchBrowser, openTab, waitForGame } from './lib/browser.js';
import { gameSkip } from './lib/needs.js';
import { startServer } from './lib/server.js';
import { drag, screenOf, sleep, tap, waitForScreen } from './lib/game.js';

const skip = gameSkip();
const EVENTS = Number(process.env.NZ_MONKEY_EVENTS ?? 2000);
const SEED = Number(process.env.NZ_MONKEY_SEED ?? 20261224);
let browser;
let server;

after(async () => {
  await browser?.close();
  await server?.stop();
});

// A small generator of our own, so that a seed replays the same run.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

// Where the controls are (design units), so that the monkey gets
// everywhere a child gets, not only onto empty sky.
const CONTROLS = [[900, 660], [900, 500], [900, 340], [70, 710], [960, 710], [70, 600], [60, 585], [512, 150],
  [382, 150], [642, 150], [150, 600], [512, 400]];

async function startBrowser() {
  server ??= await startServer({ root: SITE });
  browser ??= await launchBrowser();
}

// The monkey's "play again" comes as soon as the page shows it, before the
// game that ended has been let go: the page must never have two games. The
// tightest such touch is a microtask queued by the page's own ended hook,
// which runs before any timer or input task can.
test('play again at once after the game ends itself, several times over, starts one clean game', { skip, timeout: 120000 }, async () => {
  await startBrowser();
  const tab = await openTab(browser);
  const { page } = tab;
  await page.goto(`${server.origin}/`);
  await waitForGame(page);
  await page.evaluate(() => {
    window.restarts = [];
    window.numberZoo.onGameEnded = () => Promise.resolve().then(() => window.numberZoo.play()).then((r) => window.restarts.push(r));
  });
  for (let round = 1; round <= 3; ++round) {
    await waitForScreen(page, 'menu');
    // Back on the menu ends the game once the menu has settled, which takes
    // longer on a busy machine: pressed again until it has.
    for (let tries = 0; tries < 8 && tab.errors.length === 0; ++tries) {
      await sleep(1500);
      await page.keyboard.press('Escape');
      const ended = await page
        .waitForFunction((n) => window.restarts.length >= n, { timeout: 3000 }, round)
        .then(() => true, () => false);
      if (ended) break;
    }
    assert.deepEqual(tab.errors, [], `round ${round}`);
  }
  // Every restart started a game (play() answers false while one is running).
  const restarts = await page.evaluate(() => window.restarts);
  assert.ok(restarts.length >= 3 && restarts.every((r) => r === true), JSON.stringify(restarts));
  assert.equal(await page.evaluate(() => window.numberZoo.ended()), false);
  await waitForScreen(page, 'menu');
  await sleep(1200);
  await tap(page, 900, 660);
  await waitForScreen(page, 'learn');
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.consoleErrors(), []);
  await page.close();
});

test(`a seeded monkey of ${EVENTS} events leaves no error and a game that answers`, { skip, timeout: 600000 }, async () => {
  await startBrowser();
  const tab = await openTab(browser);
  const { page } = tab;
  // The page tells when its game ends itself (exit, Back on the menu),
  // rather than being asked before every event; the size its touches are
  // scaled to is read once a visit (the viewport never changes).
  let endedSaid = false;
  await page.exposeFunction('monkeySawTheGameEnd', () => {
    endedSaid = true;
  });
  let size;
  const visit = async () => {
    await page.goto(`${server.origin}/`);
    await waitForGame(page);
    size = await page.evaluate(() => {
      window.numberZoo.onGameEnded = () => window.monkeySawTheGameEnd();
      return { width: innerWidth, height: innerHeight };
    });
  };
  await visit();
  // The rating star opens the store in tabs of their own: closed as they
  // come (the machine has no way out anyway), counted.
  let storeTabs = 0;
  browser.on('targetcreated', async (target) => {
    if (target.type() !== 'page' || !target.url().startsWith('https://')) return;
    ++storeTabs;
    const p = await target.page().catch(() => null);
    await p?.close().catch(() => {});
  });
  const other = await browser.newPage();
  await page.bringToFront();
  const rnd = random(SEED);
  const point = () => (rnd() < 0.6 ? CONTROLS[Math.floor(rnd() * CONTROLS.length)] : [rnd() * 1024, rnd() * 768]);
  const counts = {};
  const trail = [];
  for (let i = 0; i < EVENTS && tab.errors.length === 0; ++i) {
    const r = rnd();
    const kind = r < 0.6 ? 'tap' : r < 0.75 ? 'drag' : r < 0.85 ? 'wait' : r < 0.93 ? 'key' : r < 0.97 ? 'back' : 'hide';
    counts[kind] = (counts[kind] ?? 0) + 1;
    trail.push(`${i} ${kind}`);
    try {
      // The browser's back once the game has ended leaves the page, as it
      // should: the child comes back to it.
      if (!page.url().startsWith(server.origin)) {
        counts.reopened = (counts.reopened ?? 0) + 1;
        endedSaid = false;
        await visit();
      }
      if (endedSaid) {
        // The game ended itself: play again, unless a touch on the page's
        // "play again" already has.
        endedSaid = false;
        if (await page.evaluate(() => window.numberZoo.ended())) await page.click('#play-again');
        continue;
      }
      if (kind === 'tap') {
        const p = point();
        trail[trail.length - 1] += ` ${p.map(Math.round)}`;
        await tap(page, ...p, { size });
      } else if (kind === 'drag') {
        const [a, b] = [point(), point()];
        trail[trail.length - 1] += ` ${a.map(Math.round)} -> ${b.map(Math.round)}`;
        await drag(page, a, b, 50 + rnd() * 300, { size });
      }
      else if (kind === 'wait') await sleep(rnd() * 400);
      else if (kind === 'key') await page.keyboard.press(rnd() < 0.7 ? 'Escape' : 'a');
      else if (kind === 'back') await page.evaluate(() => history.back());
      else {
        await other.bringToFront();
        await sleep(rnd() * 200);
        await page.bringToFront();
      }
    } catch (err) {
      // Only a page on its way out may refuse an event.
      if (!/context was destroyed|navigat|detached/i.test(err.message)) throw err;
      await sleep(300);
    }
  }
  const engineLog = await page.evaluate(() => window.numberZoo.log()).catch(() => '');
  assert.deepEqual(
    tab.errors,
    [],
    `no uncaught exception or wasm trap; last events:\n${trail.slice(-25).join('\n')}\n` +
      `engine log:\n${engineLog.split('\n').slice(-15).join('\n')}`,
  );
  assert.deepEqual(tab.consoleErrors(), []);
  assert.deepEqual(tab.requests.filter((u) => new URL(u).origin !== server.origin), [], 'only the page\'s own origin');
  // Still a game: a child's touches bring it back to the menu (the back
  // button answers once a screen has settled), and the learn button opens
  // Learn Numbers.
  for (let tries = 0; tries < 10; ++tries) {
    if (await page.evaluate(() => window.numberZoo.ended())) await page.click('#play-again');
    await sleep(2000);
    if ((await screenOf(page)) === 'menu') break;
    await tap(page, 70, 710);
  }
  await waitForScreen(page, 'menu', 10000);
  await sleep(1200);
  await tap(page, 900, 660);
  await waitForScreen(page, 'learn');
  assert.ok(counts.tap > 0 && counts.drag > 0 && counts.key > 0 && counts.hide > 0, JSON.stringify({ ...counts, storeTabs }));
});
