// The page in a browser without WebGL: the software compositor draws it onto
// a 2D canvas, and it must show and play what the page with WebGL does.
// Also a page whose WebGL is lost for good, which starts again without it.
// The browser's switches take WebGL from documents only, not from a worker's
// OffscreenCanvas: the tab is also marked as one whose WebGL was lost for
// good (the page's own way of drawing without it, page.js), so that the game
// draws without WebGL in its worker too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, gameSide, launchBrowser, openTab, pageRunsScripts, pngOfDataUrl, runInPage, waitForGame } from './lib/browser.js';
import { differingShare } from './lib/compare.js';
import { sleep, tap, waitForScreen } from './lib/game.js';
import { startServer } from './lib/server.js';
import { gameSkip } from './lib/needs.js';

// The screens' references (lib/game.js) come from the desktop program.
const skip = gameSkip();
const NO_WEBGL = ['--disable-webgl', '--disable-3d-apis'];
const ON_CANVAS = 'no WebGL: drawing with the software compositor onto a 2D canvas';
let server;
let withGl;
let withoutGl;

before(async () => {
  if (skip) return;
  server = await startServer({ root: SITE });
  withGl = await launchBrowser();
  withoutGl = await launchBrowser({ args: NO_WEBGL });
});

after(async () => {
  await withGl?.close();
  await withoutGl?.close();
  await server?.stop();
});

// Remembers the frame the game puts its rectangles from (in its worker, or
// on the page): an ImageData over the compositor's frame in the program's
// memory. Set from the next frame on.
function watchPuts() {
  const Context = typeof document === 'undefined' ? OffscreenCanvasRenderingContext2D : CanvasRenderingContext2D;
  const real = Context.prototype.putImageData;
  Context.prototype.putImageData = function (image, ...rest) {
    self.__nzFrame = { image, context: this };
    return real.call(this, image, ...rest);
  };
}

// Pixels where the canvas differs from the frame the compositor keeps, read
// in one go between two animation frames.
const canvasAgainstFrame = (page) =>
  gameSide(page).evaluate(() => {
    const { image, context } = self.__nzFrame;
    const shown = context.getImageData(0, 0, image.width, image.height).data;
    let differing = 0;
    for (let i = 0; i < shown.length; i += 4) {
      if (shown[i] !== image.data[i] || shown[i + 1] !== image.data[i + 1] || shown[i + 2] !== image.data[i + 2]) ++differing;
    }
    return differing;
  });

async function withoutWebGl(page) {
  await page.evaluateOnNewDocument(() => sessionStorage.setItem('numberzoo-webgl-lost', '1'));
}

async function openGame(browser) {
  const tab = await openTab(browser);
  if (browser === withoutGl) await withoutWebGl(tab.page);
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  await gameSide(tab.page).evaluate(watchPuts);
  return tab;
}

const onCanvas = (tab) => tab.page.evaluate((line) => window.numberZoo.log().includes(line), ON_CANVAS);

test('without WebGL every screen is the one the page draws with WebGL', { skip }, async (t) => {
  const gl = await openGame(withGl);
  const canvas = await openGame(withoutGl);
  if (!(await pageRunsScripts(canvas.page))) return t.skip('this build of the page has no scripted runs');
  // Each activity reached from the menu, and the menu again while the
  // activity slides away: pictures, labels, turned and see-through ones.
  const script =
    'wait 1.5\nscreenshot menu.png\ndump menu.json\ntap 900 660\nwait 2\nscreenshot learn.png\ntap 70 710\nwait 3\n' +
    'tap 900 500\nwait 2\nscreenshot match.png\ntap 70 710\nwait 3\n' +
    'tap 900 340\nwait 2\nscreenshot find.png\ntap 70 710\nwait 0.7\nscreenshot sliding.png\nwait 2\ndump back.json\n';
  const want = await runInPage(gl.page, script, 5);
  const got = await runInPage(canvas.page, script, 5);
  assert.equal(got.exitCode, 0, got.log);
  assert.ok(await onCanvas(canvas), 'the page without WebGL says it draws on a 2D canvas');
  assert.ok(!(await onCanvas(gl)), 'the page with WebGL draws with it');
  assert.deepEqual(Object.values(got.dumps).map((d) => d.scene), ['MainScreen', 'MainScreen']);
  assert.deepEqual(Object.keys(got.screenshots).sort(), Object.keys(want.screenshots).sort());
  for (const [name, url] of Object.entries(want.screenshots)) {
    // The rule of the page against the desktop (runs.test.js): sampling
    // differs at edges; a missing, misplaced or miscoloured picture is far more.
    const share = differingShare(pngOfDataUrl(url), pngOfDataUrl(got.screenshots[name]), 48);
    assert.ok(share < 0.02, `${name}: ${(share * 100).toFixed(2)} % of the pixels differ`);
  }
  assert.deepEqual(canvas.errors, []);
  assert.deepEqual(canvas.consoleErrors(), []);
  await gl.page.close();
  await canvas.page.close();
});

// What the child sees is what goes onto the canvas (the screenshots above
// are the compositor's own frames): the visible page is told apart from the
// desktop's pictures of each screen, and it is the compositor's frame.
test('without WebGL a click opens each activity, and its back button or Escape returns to the menu', { skip }, async () => {
  const tab = await openGame(withoutGl);
  await waitForScreen(tab.page, 'menu');
  assert.ok(await onCanvas(tab));
  for (const [y, screen, back] of [
    [660, 'learn', (page) => tap(page, 70, 710)],
    [500, 'match', (page) => page.keyboard.press('Escape')],
    [340, 'find', (page) => tap(page, 70, 710)],
  ]) {
    await tap(tab.page, 900, y);
    await waitForScreen(tab.page, screen);
    // An activity takes its Back key only after its first seconds.
    await sleep(3700);
    await back(tab.page);
    await waitForScreen(tab.page, 'menu');
    await sleep(1500);
  }
  // Only the changed rectangles went onto the canvas, frame after frame,
  // yet it holds the whole frame: none was missed, none put stale.
  assert.equal(await canvasAgainstFrame(tab.page), 0);
  assert.deepEqual(tab.errors, []);
  assert.deepEqual(tab.consoleErrors(), []);
  await tab.page.close();
});

// Every pixel is the program's own work without WebGL: a 2x tablet's
// canvas keeps one pixel a CSS pixel, and the browser stretches it.
test('without WebGL a 2x screen draws a canvas of its CSS size', { skip }, async () => {
  const tab = await openTab(withoutGl, { viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } });
  await withoutWebGl(tab.page);
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
  await gameSide(tab.page).evaluate(watchPuts);
  await sleep(500);
  const sizes = await gameSide(tab.page).evaluate(() => {
    const c = Module.canvas;
    return { canvas: [c.width, c.height], frame: [self.__nzFrame.image.width, self.__nzFrame.image.height] };
  });
  assert.deepEqual(sizes, { canvas: [1280, 800], frame: [1280, 800] });
  assert.equal(await canvasAgainstFrame(tab.page), 0);
  await tab.page.close();
});

test('WebGL lost and not given back: the page starts again on a 2D canvas and plays', { skip }, async () => {
  const tab = await openGame(withGl);
  assert.ok(!(await onCanvas(tab)));
  await waitForScreen(tab.page, 'menu');
  const reloaded = tab.page.waitForNavigation({ timeout: 20000 });
  const lost = await gameSide(tab.page).evaluate(() => {
    const ext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
    if (!ext) return false;
    ext.loseContext();
    return true;
  });
  assert.ok(lost, 'the browser can lose a context on purpose');
  await reloaded;
  await waitForGame(tab.page);
  // The renderer is chosen with the first frame, which may follow the
  // game's start by a frame: asked once the menu shows.
  await waitForScreen(tab.page, 'menu');
  assert.ok(await onCanvas(tab), 'the page came back without WebGL');
  await tap(tab.page, 900, 500);
  await waitForScreen(tab.page, 'match');
  assert.deepEqual(tab.errors, []);
  await tab.page.close();
});
