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

// The share of pixels where any colour channel differs by more than
// `tolerance` (0-255), or 1 when the sizes differ.
export function differingShare(pngA, pngB, tolerance = 48) {
  const a = decodePng(pngA);
  const b = decodePng(pngB);
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const worst = Math.max(
      Math.abs(a.data[i] - b.data[i]),
      Math.abs(a.data[i + 1] - b.data[i + 1]),
      Math.abs(a.data[i + 2] - b.data[i + 2]),
    );
    if (worst > tolerance) ++differing;
  }
  return differing / (a.width * a.height);
}
