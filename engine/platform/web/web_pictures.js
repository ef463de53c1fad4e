// Pictures the page decoded ahead of the game (an emscripten --js-library):
// a page may decode its picture files with the browser's own decoder while
// the program downloads (host/web/page.js does, in a worker) and hand the
// pixels over as Module.decodedPictures, a Map from the file's path in the
// game's files (/assets/NAME, /assets/2x/NAME) to {width, height, pixels}:
// an ArrayBuffer of premultiplied R G B A, rows from the top, exactly what
// the texture loader would have made of the file. Each is taken once, the
// first time its file is loaded; a file not in the Map, or a picture that
// does not hold width x height pixels, is decoded from the file as before.
// A picture taken stays in the page's memory, held under a number, until its
// texture goes up to WebGL straight from it (no copy into the program's
// memory, which a slow tablet's start has no time for), or is copied for the
// 2D canvas where there is no WebGL, or is let go of.
// Dependencies: the page's Map; emscripten's WebGL (GLctx, the texture the
// renderer has bound).

mergeInto(LibraryManager.library, {
  $nzPictures: {
    // The picture waiting for `path`, if it is whole.
    find: function(path) {
      var map = Module['decodedPictures'];
      var p = map && map.get(path);
      if (!p) return null;
      var w = p.width, h = p.height;
      var whole = Number.isInteger(w) && Number.isInteger(h) && w > 0 && h > 0 && p.pixels instanceof ArrayBuffer &&
                  p.pixels.byteLength === w * h * 4;
      if (!whole) map.delete(path);
      return whole ? p : null;
    },
    held: {},     // pictures taken and not yet used: number -> picture
    nextHeld: 1,
    // The held picture, no longer held; null when there is none.
    release: function(number) {
      var p = nzPictures.held[number] || null;
      delete nzPictures.held[number];
      return p;
    },
  },

  // 1, with its size, when the page decoded the picture at `path`.
  nz_web_decoded_picture_size__deps: ['$nzPictures'],
  nz_web_decoded_picture_size: function(path, width, height) {
    var p = nzPictures.find(UTF8ToString(path));
    if (!p) return 0;
    HEAP32[width >> 2] = p.width;
    HEAP32[height >> 2] = p.height;
    return 1;
  },

  // Takes the picture at `path` out of the page's Map and holds it: its
  // number (0 when the page has none).
  nz_web_decoded_picture_hold__deps: ['$nzPictures'],
  nz_web_decoded_picture_hold: function(path) {
    var key = UTF8ToString(path), p = nzPictures.find(key);
    if (!p) return 0;
    Module['decodedPictures'].delete(key);
    var held = nzPictures.nextHeld++;
    nzPictures.held[held] = p;
    return held;
  },

  // Each of these lets go of the held picture; 0 when there is none. Into
  // the texture bound to TEXTURE_2D, as its level 0:
  nz_web_held_picture_upload__deps: ['$nzPictures'],
  nz_web_held_picture_upload: function(held) {
    var p = nzPictures.release(held);
    if (!p) return 0;
    GLctx.texImage2D(0x0DE1 /* TEXTURE_2D */, 0, 0x1908 /* RGBA */, p.width, p.height, 0, 0x1908,
                     0x1401 /* UNSIGNED_BYTE */, new Uint8Array(p.pixels));
    return 1;
  },
  // Its pixels copied to `into` (width x height x 4 bytes):
  nz_web_held_picture_copy__deps: ['$nzPictures'],
  nz_web_held_picture_copy: function(held, into) {
    var p = nzPictures.release(held);
    if (!p) return 0;
    HEAPU8.set(new Uint8Array(p.pixels), into);
    return 1;
  },
  // Only let go of:
  nz_web_held_picture_release__deps: ['$nzPictures'],
  nz_web_held_picture_release: function(held) {
    return nzPictures.release(held) ? 1 : 0;
  },
});
