// Holding the page's results against the desktop's.
import { PNG } from 'pngjs';

const NEAR = 0.01;

function near(a, b) {
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => near(x, b[i]));
  return typeof a === 'number' && typeof b === 'number' && Math.abs(a - b) <= NEAR;
}

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Differences between two dumps of the same moment, as readable lines
// (empty when they agree). Names, kinds, pictures, texts, visibility, draw
// order and running actions must be equal; geometry, labels' boxes
// included, may differ by 0.01.
export function dumpDifferences(native, web) {
  const out = [];
  const top = ['time', 'scene', 'transition', 'input_enabled', 'key_listener_enabled', 'music', 'effects',
    'Which_Type_Game', 'My_ScreenSize', 'GlobalSizeX', 'GlobalSizeY', 'ScalePixels', 'IsScaleWithAnimation',
    'towerPositions', 'store'];
  for (const k of top) {
    const ok = typeof native[k] === 'number' ? near(native[k], web[k]) : same(native[k], web[k]);
    if (!ok) out.push(`${k}: ${JSON.stringify(native[k])} natively, ${JSON.stringify(web[k])} in the page`);
  }
  const walk = (a, b, where) => {
    if (!a || !b) {
      out.push(`${where}: ${a ? 'missing in the page' : 'only in the page'}`);
      return;
    }
    const here = `${where}/${a.name}`;
    for (const k of ['name', 'kind', 'texture', 'text', 'font_size', 'color', 'visible', 'z', 'running_actions']) {
      if (!same(a[k], b[k])) out.push(`${here} ${k}: ${JSON.stringify(a[k])} vs ${JSON.stringify(b[k])}`);
    }
    const geometry = ['position', 'anchor', 'scale', 'rotation', 'bounding_box'];
    for (const k of geometry) {
      if (a[k] === undefined && b[k] === undefined) continue;
      if (!near(a[k], b[k])) out.push(`${here} ${k}: ${JSON.stringify(a[k])} vs ${JSON.stringify(b[k])}`);
    }
    const ca = a.children ?? [];
    const cb = b.children ?? [];
    if (ca.length !== cb.length) out.push(`${here}: ${ca.length} children natively, ${cb.length} in the page`);
    for (let i = 0; i < Math.min(ca.length, cb.length); ++i) walk(ca[i], cb[i], here);
  };
  walk(native.nodes, web.nodes, '');
  return out;
}

export function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

// The largest colour channel difference of the pixel at byte `i`.
function channelGap(a, b, i) {
  return Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
}

// The share of pixels where any colour channel differs by more than
// `tolerance` (0-255), or 1 when the sizes differ.
export function differingShare(pngA, pngB, tolerance = 48) {
  const a = decodePng(pngA);
  const b = decodePng(pngB);
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (channelGap(a.data, b.data, i) > tolerance) ++differing;
  }
  return differing / (a.width * a.height);
}

// The boxes of a dump's visible sprites and labels on the screen, in pixels
// of a 1024 x 768 screenshot: {name, x, y, width, height}, top-left origin.
// Boxes are in their parent's space; a parent that is only moved passes its
// offset on, and the children of a turned or scaled node are left to that
// node's own box. Boxes of half the screen or more (backgrounds) are left to
// the whole-screen share.
export function screenBoxes(dump, height = 768) {
  const out = [];
  const walk = (node, dx, dy, where) => {
    if (!node || node.visible === false) return;
    const here = `${where}/${node.name}`;
    const [x, y, w, h] = node.bounding_box ?? [0, 0, 0, 0];
    if ((node.kind === 'sprite' || node.kind === 'label') && w > 0 && h > 0 && w * h < (1024 * height) / 2) {
      out.push({ name: here, x: x + dx, y: height - (y + dy + h), width: w, height: h });
    }
    const moved = (node.scale ?? [1, 1]).every((s) => s === 1) && !node.rotation;
    if (!moved && node.kind !== 'scene' && node.kind !== 'layer') return;
    for (const child of node.children ?? []) walk(child, dx + (moved ? x : 0), dy + (moved ? y : 0), here);
  };
  walk(dump.nodes, 0, 0, '');
  return out;
}

// Each box of `dump` where more than `share` of the pixels differ by more
// than `tolerance` between the two screenshots, as readable lines (empty
// when every picture and label is where it should be). A picture missing or
// misplaced changes most of its own box, however small it is on the screen.
export function boxDifferences(pngA, pngB, dump, { tolerance = 48, share = 0.2 } = {}) {
  const a = decodePng(pngA);
  const b = decodePng(pngB);
  if (a.width !== b.width || a.height !== b.height) return [`sizes ${a.width}x${a.height} and ${b.width}x${b.height}`];
  const out = [];
  for (const box of screenBoxes(dump, a.height)) {
    const x0 = Math.max(0, Math.floor(box.x));
    const y0 = Math.max(0, Math.floor(box.y));
    const x1 = Math.min(a.width, Math.ceil(box.x + box.width));
    const y1 = Math.min(a.height, Math.ceil(box.y + box.height));
    let differing = 0;
    for (let y = y0; y < y1; ++y) {
      for (let x = x0; x < x1; ++x) {
        const i = (y * a.width + x) * 4;
        if (channelGap(a.data, b.data, i) > tolerance) ++differing;
      }
    }
    const area = (x1 - x0) * (y1 - y0);
    if (area > 0 && differing / area > share) out.push(`${box.name}: ${((100 * differing) / area).toFixed(1)} % of its box differs`);
  }
  return out;
}
