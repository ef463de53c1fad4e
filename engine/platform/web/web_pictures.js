// Pictures the page decoded ahead of the game (an emscripten --js-library):
// a page may decode its picture files with the browser's own decoder while
// the program downloads (host/web/page.js does, in a worker) and hand the
// pixels over as Module.decodedPictures, a Map from the file's path in the
// game's files (/assets/NAME, /assets/2x/NAME) to {width, height, pixels}:
// an ArrayBuffer of premultiplied R G B A, rows from the top, exactly what
// the texture loader would have made of the file. Each is taken once, the
// first time its file is loaded; a file not in the Map, or a picture that
// does not hold width x height pixels, is decoded from the file as before.
// Dependencies: none beyond the page's Map.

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

  // Copies its pixels to `into` (width x height x 4 bytes) and lets go of
  // the page's copy; 0 when it has none.
  nz_web_decoded_picture_take__deps: ['$nzPictures'],
  nz_web_decoded_picture_take: function(path, into) {
    var key = UTF8ToString(path), p = nzPictures.find(key);
    if (!p) return 0;
    Module['decodedPictures'].delete(key);
    HEAPU8.set(new Uint8Array(p.pixels), into);
    return 1;
  },
});
