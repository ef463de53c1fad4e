//# allFunctionsCalledOnLoad
// The page's pictures fetched and decoded by the browser's own image decoder,
// in a worker of their own, while the game's program downloads and compiles:
// the page's one thread, which also parses and starts the program, neither
// takes in the files' bytes nor decodes them, and the game then finds each
// menu picture's pixels ready instead of decoding the PNG itself (page.js
// hands them over as Module.decodedPictures; engine/platform/web/
// web_pictures.js takes them). (The first line: see page.js.)
//
// What to load comes in the worker's own address, so that it starts at once
// (a message from the page would reach it only once the page's thread is
// free, a long while into a slow tablet's start): picture-decoder.js?
// index=URL&set=NAME&folder=URL&share=K&shares=N: the index of the picture
// sets (a JSON object, set name -> file names), the set wanted, the folder
// holding the sets, and which of N workers this one is (the pictures at K,
// K + N, K + 2N... of the set's list are its own; 0 and 1 when not given).
// One worker is also given program=URL: the game's program, which it fetches
// and compiles, streamed, before anything else, and hands to the page
// compiled ({program}: a WebAssembly.Module, or {programError}), so that the
// page's thread does not take in the program's bytes either.
// Messages out, through the port the page hands over (the game's side, in
// its worker or on the page: host/web/game.js): {names} (the set's file names), or {indexError}; then, for
// each of its names, {name, bytes} (an ArrayBuffer of the file) or
// {name, fetchError}, and for a fetched file
// {name, width, height, pixels} (an ArrayBuffer, premultiplied R G B A, rows
// from the top, tightly packed), or {name, error} when this browser cannot
// decode it here: the game then decodes that file itself, as it always could.
// The pixels are what the game's own decoder makes of the file: the file's
// colours as stored (no colour-space conversion, as the game's decoder
// ignores colour profiles), multiplied by alpha with the same rounding as
// premultiplyPixels (engine/platform/web/web_renderer.cpp).
// Limitations: decoding needs ImageDecoder (WebCodecs); without it every
// file is still fetched here, and every decoding answer is an error.
'use strict';

// The layouts a decoded frame may come in that are plain 8-bit R G B (A)
// bytes: [offset of red, green, blue, alpha (-1: opaque)].
const LAYOUTS = {
  RGBA: [0, 1, 2, 3],
  RGBX: [0, 1, 2, -1],
  BGRA: [2, 1, 0, 3],
  BGRX: [2, 1, 0, -1],
};

// 16 bits a channel: stb_image cuts each to its high byte where a browser
// may round, so those files stay the game's to decode (ours are 8 bits).
function bitDepth(bytes) {
  const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 25));
  return head.length === 25 && String.fromCharCode(...head.subarray(12, 16)) === 'IHDR' ? head[24] : 0;
}

async function decode(bytes) {
  const depth = bitDepth(bytes);
  if (depth !== 8 && depth !== 4 && depth !== 2 && depth !== 1) throw new Error(`not an 8-bit PNG (${depth})`);
  const decoder = new ImageDecoder({
    data: bytes,
    type: 'image/png',
    premultiplyAlpha: 'none',
    colorSpaceConversion: 'none',
  });
  try {
    const { image } = await decoder.decode();
    try {
      const layout = LAYOUTS[image.format];
      if (!layout) throw new Error(`frame format ${image.format}`);
      const width = image.displayWidth;
      const height = image.displayHeight;
      // The default layout: one plane, rows tightly packed.
      const size = image.allocationSize();
      if (size !== width * height * 4) throw new Error(`frame of ${size} bytes for ${width} x ${height}`);
      const frame = new Uint8Array(size);
      await image.copyTo(frame);
      return { width, height, pixels: premultiplied(frame, layout) };
    } finally {
      image.close();
    }
  } finally {
    decoder.close();
  }
}

// R G B A from the frame's layout, in place, each colour times alpha,
// rounded to nearest: (c * a + 127) / 255.
function premultiplied(frame, [r, g, b, a]) {
  for (let i = 0; i < frame.length; i += 4) {
    const alpha = a < 0 ? 255 : frame[i + a];
    const red = frame[i + r];
    const green = frame[i + g];
    const blue = frame[i + b];
    if (alpha === 255) {
      frame[i] = red;
      frame[i + 1] = green;
      frame[i + 2] = blue;
    } else {
      frame[i] = ((red * alpha + 127) / 255) | 0;
      frame[i + 1] = ((green * alpha + 127) / 255) | 0;
      frame[i + 2] = ((blue * alpha + 127) / 255) | 0;
    }
    frame[i + 3] = alpha;
  }
  return frame.buffer;
}

// The answers go to the game's side, which may run in a worker of its own:
// the page hands this worker one end of a channel to it ({port}) as it
// starts it, and what is ready before that waits for it.
let port = null;
let waiting = [];
function tell(message, transfer = []) {
  if (port) port.postMessage(message, transfer);
  else waiting.push([message, transfer]);
}
self.onmessage = (e) => {
  if (port || !e.data || !e.data.port) return;
  port = e.data.port;
  for (const [message, transfer] of waiting) port.postMessage(message, transfer);
  waiting = null;
};

// What went wrong, in words, for the page's log.
function reason(err) {
  return String(err && err.message ? err.message : err);
}

// Streamed: compiled while its bytes arrive; from its bytes where the server
// does not say application/wasm.
async function compiled(url) {
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(fetch(url));
    } catch (err) { /* compiled from its bytes below */ }
  }
  return WebAssembly.compile(await fetched(url));
}

async function sendProgram(url) {
  try {
    const program = await compiled(url);
    tell({ program });
  } catch (err) {
    tell({ programError: reason(err) });
  }
}

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.arrayBuffer();
}

// One picture: its bytes for the page, then its pixels.
async function fetchAndDecode(name, url) {
  let bytes;
  try {
    bytes = await fetched(url);
  } catch (err) {
    tell({ name, fetchError: reason(err) });
    return;
  }
  if (typeof ImageDecoder !== 'function') {
    tell({ name, bytes }, [bytes]);
    tell({ name, error: 'no ImageDecoder' });
    return;
  }
  // The page keeps the file (the game reads it where a decoding fails); the
  // decoder reads its own copy.
  const copy = bytes.slice(0);
  tell({ name, bytes }, [bytes]);
  try {
    const picture = await decode(copy);
    tell({ name, ...picture }, [picture.pixels]);
  } catch (err) {
    tell({ name, error: reason(err) });
  }
}

(async () => {
  const asked = new URL(self.location.href).searchParams;
  if (asked.get('program')) sendProgram(asked.get('program'));
  const index = asked.get('index') || '';
  const set = asked.get('set') || '';
  const folder = asked.get('folder') || '';
  let names;
  try {
    const table = JSON.parse(new TextDecoder().decode(await fetched(index)));
    names = Array.isArray(table[set]) ? table[set].map(String) : [];
  } catch (err) {
    tell({ indexError: reason(err) });
    return;
  }
  tell({ names });
  const share = Number(asked.get('share') || 0);
  const shares = Number(asked.get('shares') || 1);
  names.forEach((name, at) => {
    if (at % shares === share) fetchAndDecode(name, `${folder}${set}/${encodeURIComponent(name)}`);
  });
})();
