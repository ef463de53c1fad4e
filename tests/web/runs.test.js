// Scripted runs in the page against the desktop program: the same script
// and seed must give the same dumps, pictures, sounds and host calls.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, launchBrowser, openTab, pageRunsScripts, pngOfDataUrl, runInPage, waitForGame } from './lib/browser.js';
import { boxDifferences, decodePng, dumpDifferences, differingShare } from './lib/compare.js';
import { PNG } from 'pngjs';
import { findNode, at } from './lib/dump.js';
import { outputsOf, runNative } from './lib/native.js';
import { gameSkip } from './lib/needs.js';
import { startServer } from './lib/server.js';

const skip = gameSkip();
let server;
let browser;
let tab;

before(async () => {
  if (skip) return;
  server = await startServer({ root: SITE });
  browser = await launchBrowser();
  tab = await openTab(browser);
  await tab.page.goto(`${server.origin}/`);
  await waitForGame(tab.page);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The page's build always has scripted runs: without its entry point the
// suite fails rather than turning to skipped. Checked inside each test:
// node decides `skip` before `before` has run.
async function assertScriptsRun() {
  assert.ok(await pageRunsScripts(tab.page), "the page's build has no numberZoo.run or _numberzoo_run");
}

const audioLine = (a) => `${a.time} ${a.call} ${a.file ?? ''} ${a.id ?? ''}`;

test('every screen: the same dumps, pictures, sounds and host calls as the desktop', { skip }, async () => {
  await assertScriptsRun();
  const script =
    'wait 1.5\nscreenshot menu.png\ndump menu.json\ntap 900 660\nwait 2\nscreenshot learn.png\ndump learn.json\n' +
    'tap 70 710\nwait 3\ntap 900 500\nwait 2\nscreenshot match.png\ndump match.json\ntap 70 710\nwait 3\n' +
    'tap 900 340\nwait 2\nscreenshot find.png\ndump find.json\ntap 70 710\nwait 0.7\nscreenshot sliding.png\ndump sliding.json\n';
  const native = runNative(script, { seed: 5 });
  const web = await runInPage(tab.page, script, 5);
  assert.equal(native.exitCode, 0, native.stderr);
  assert.equal(web.exitCode, 0, web.log);
  const scenes = Object.values(web.dumps).map((d) => d.scene);
  assert.deepEqual(scenes, ['MainScreen', 'LearnNumbers', 'LearnJigsawNumber', 'LearnJigsawPuzzle', 'MainScreen']);
  const { dumps, screenshots } = outputsOf(script);
  assert.deepEqual(Object.keys(native.dumps).sort(), [...dumps].sort(), 'the desktop wrote every dump');
  assert.deepEqual(Object.keys(native.screenshots).sort(), [...screenshots].sort(), 'the desktop wrote every screenshot');
  for (const [name, dump] of Object.entries(native.dumps)) {
    assert.deepEqual(dumpDifferences(dump, web.dumps[name]), [], name);
  }
  for (const [name, png] of Object.entries(native.screenshots)) {
    assert.ok(web.screenshots[name], name);
    const webPng = pngOfDataUrl(web.screenshots[name]);
    // Text is rasterised by each platform's own font engine, edges sampled
    // a little differently (up to 5 % of a label's box); a missing or
    // misplaced picture changes most of its own box.
    assert.deepEqual(boxDifferences(png, webPng, native.dumps[name.replace(/\.png$/, '.json')]), [], name);
    assert.ok(differingShare(png, webPng, 48) < 0.02, name);
  }
  assert.deepEqual(web.audio.map(audioLine), native.audio.map(audioLine));
  assert.deepEqual(web.host, native.host);
});

// What the whole-screen share lets through (under 2 % of the screen): a
// button gone, or drawn 24 pixels off, in the desktop's own picture of
// Learn Numbers. The comparison by boxes must name it.
test('the screen comparison names a missing or misplaced button', { skip }, () => {
  const script = 'wait 1\ntap 900 660\nwait 2.5\nscreenshot learn.png\ndump learn.json\n';
  const native = runNative(script, { seed: 5 });
  assert.equal(native.exitCode, 0, native.stderr);
  const png = native.screenshots['learn.png'];
  const dump = native.dumps['learn.json'];
  assert.ok(png && dump, 'the desktop wrote its screenshot and dump');
  assert.deepEqual(boxDifferences(png, png, dump), []);
  for (const name of ['Back_Button', 'Sound_Switch', 'Next_Button']) {
    for (const fault of ['missing', 'misplaced']) {
      const spoilt = spoil(png, findNode(dump.nodes, name).bounding_box, fault);
      assert.ok(differingShare(png, spoilt, 48) < 0.02, `${name} ${fault}: small on the screen`);
      const found = boxDifferences(png, spoilt, dump);
      assert.equal(found.length, 1, `${name} ${fault}: ${found}`);
      assert.match(found[0], new RegExp(`/${name}: `));
    }
  }
});

// The picture with the box [x, y, w, h] (design units, origin bottom left)
// painted over: by the column just left of it ('missing', the sky behind
// a button there), or by what lies 24 pixels to its left ('misplaced').
function spoil(pngBuffer, [bx, by, bw, bh], fault) {
  const img = decodePng(pngBuffer);
  const x0 = Math.floor(bx);
  const y0 = Math.floor(img.height - by - bh);
  for (let y = y0; y < Math.ceil(y0 + bh); ++y) {
    for (let x = x0; x < Math.ceil(x0 + bw); ++x) {
      const from = fault === 'missing' ? Math.max(0, x0 - 1) : Math.max(0, x - 24);
      img.data.copyWithin((y * img.width + x) * 4, (y * img.width + from) * 4, (y * img.width + from) * 4 + 4);
    }
  }
  return PNG.sync.write(img);
}

// The label's box hugs its glyphs in the page too: at home the number to
// drag stays clear of the row, so a plain tap on it is only a pick-up.
test('a plain tap on the number to drag plays only the tap, board after board', { skip }, async () => {
  await assertScriptsRun();
  const script = 'wait 1.0\ntap 900 500\nwait 1.4\ntap 512 250\nwait 0.5\n';
  for (const seed of [1, 2, 4, 5, 6, 7, 8]) {
    const web = await runInPage(tab.page, script, seed);
    assert.equal(web.exitCode, 0, web.log);
    const files = web.audio.filter((a) => a.call === 'playEffect').map((a) => a.file);
    assert.ok(files.includes('Tap Button.mp3'), `seed ${seed}: ${files}`);
    assert.deepEqual(files.filter((f) => f.startsWith('Wrong_SFX_')), [], `seed ${seed}`);
  }
});

test('a bad script line names itself and runs nothing, as on the desktop', { skip }, async () => {
  await assertScriptsRun();
  const web = await runInPage(tab.page, 'wait 1\njump 3 4\n', 0);
  const native = runNative('wait 1\njump 3 4\n');
  assert.equal(web.exitCode, 2);
  assert.equal(native.exitCode, 2);
  const reason = native.stderr.trim().split('\n').pop();
  assert.match(reason, /^script\.txt:2: /);
  assert.ok(web.log.includes(reason), web.log);
  assert.deepEqual(web.audio, []);
});

// The seed as the desktop reads --seed: one past 2^32 plays the desktop's
// game (not another one's, cut to 32 bits), one it refuses is refused in its
// words and runs nothing.
test('a seed is read as on the desktop: a large one plays its game, a bad one is refused', { skip }, async () => {
  await assertScriptsRun();
  const script = 'wait 1\ntap 900 340\nwait 2\ndump find.json\n';
  const large = '4294967301';
  const native = runNative(script, { seed: large });
  const web = await runInPage(tab.page, script, large);
  assert.equal(native.exitCode, 0, native.stderr);
  assert.equal(web.exitCode, 0, web.log);
  assert.deepEqual(dumpDifferences(native.dumps['find.json'], web.dumps['find.json']), []);
  assert.notDeepEqual(web.dumps['find.json'], (await runInPage(tab.page, script, 5)).dumps['find.json'], 'the seed is not cut to 32 bits');
  for (const bad of ['18446744073709551616', '-1', '12abc', '']) {
    const refused = await runInPage(tab.page, script, bad);
    const desktop = runNative(script, { seed: bad });
    assert.equal(refused.exitCode, 2, bad);
    assert.equal(desktop.exitCode, 2, bad);
    const reason = desktop.stderr.trim().split('\n')[0];
    assert.match(reason, /^numberzoo: --seed needs /, bad);
    assert.ok(refused.log.includes(reason), `${bad}: ${refused.log}`);
    assert.deepEqual(refused.dumps, {}, bad);
  }
});

// The desktop's end-to-end play, in the page: each activity played through,
// the music switched off and still off on the menu.
test('a child plays every activity in the page', { skip }, async () => {
  await assertScriptsRun();
  let script = '';
  const play = async (more) => {
    script += more;
    const run = await runInPage(tab.page, script, 11);
    assert.equal(run.exitCode, 0, run.log);
    return run;
  };
  const heard = (run, file) => run.audio.filter((a) => a.call === 'playEffect' && a.file === file).length;

  let run = await play(
    'wait 1\ntap 900 660\nwait 2.5\ntap 642 150\nwait 2\ntap 512 150\nwait 4.1\ntap 512 150\nwait 0.5\n' +
      'dump learn2.json\ntap 960 710\nwait 0.6\ntap 70 710\nwait 1.5\ndump menu1.json\n',
  );
  assert.equal(findNode(run.dumps['learn2.json'].nodes, 'Number_Label').text, '5');
  for (let n = 1; n <= 5; ++n) assert.ok(heard(run, `Number_Vocal_${n}.mp3`) >= 1, `voice ${n}`);
  assert.equal(run.dumps['menu1.json'].scene, 'MainScreen');
  assert.equal(run.dumps['menu1.json'].music, 0, "the child's choice holds on the menu");

  run = await play('wait 1\ntap 900 500\nwait 2\ndump match1.json\n');
  const match1 = run.dumps['match1.json'];
  assert.equal(match1.scene, 'LearnJigsawNumber');
  assert.equal(findNode(match1.nodes, 'Sound_Switch').texture, 'Sound-off.png');
  const dragged = findNode(match1.nodes, 'Drag_Label');
  const target = findNode(match1.nodes, 'Target_Label');
  run = await play(
    `drag ${at(dragged)} ${target.position[0]} ${target.position[1] - 60} 0.5\nwait 1.8\ndump match3.json\n` +
      'wait 2\nkey back\nwait 1.5\ndump menu2.json\n',
  );
  assert.equal(run.dumps['match3.json'].scene, 'LearnJigsawNumber');
  assert.equal(run.dumps['match3.json'].input_enabled, true, 'the next board unlocks');
  assert.ok(heard(run, 'MainButtonSound.mp3') >= 3, 'two activity presses and the snap');
  assert.equal(run.dumps['menu2.json'].scene, 'MainScreen');

  run = await play('wait 1\ntap 900 340\nwait 2\ndump find1.json\n');
  const find1 = run.dumps['find1.json'];
  assert.equal(find1.scene, 'LearnJigsawPuzzle');
  const t1 = findNode(find1.nodes, 'Number_Tile[1]');
  const t2 = findNode(find1.nodes, 'Number_Tile[2]');
  assert.equal(t1.text, findNode(find1.nodes, 'Target_Label').text);
  run = await play(`tap ${at(t1)}\nwait 0.3\ntap ${at(t2)}\nwait 0.2\ndump find2.json\nwait 1.5\ndump find3.json\ntap 70 710\nwait 1.5\ndump menu3.json\n`);
  assert.equal(run.dumps['find2.json'].input_enabled, false, 'locked once the round is won');
  assert.equal(run.dumps['find3.json'].input_enabled, true);
  assert.equal(run.dumps['menu3.json'].scene, 'MainScreen');
  assert.equal(run.dumps['menu3.json'].music, 0);
  assert.deepEqual(tab.errors, []);
});
