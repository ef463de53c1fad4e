// The frames onto the canvas's 2D context where the page has no WebGL (an
// emscripten --js-library): the software compositor's changed rectangles
// straight from the program's memory.
// Dependencies: web_page.js (the canvas, Module.canvas), Canvas 2D.

mergeInto(LibraryManager.library, {
  $nzCanvas2d__deps: ['$nzWeb'],
  $nzCanvas2d: {
    // Where the game's frames go without WebGL: the canvas's 2D context,
    // and an ImageData over the frame in the program's memory.
    context2d: null,
    frameImage: null,
    context2dOf: function() {
      if (nzCanvas2d.context2d && nzCanvas2d.context2d.canvas === Module['canvas']) return nzCanvas2d.context2d;
      var c = Module['canvas'], g = c.getContext('2d', {alpha: false});
      if (!g && c.parentNode) {
        // A canvas that held a WebGL context gives no 2D one, ever: on the
        // page's thread a fresh canvas takes its place (the page listens
        // to whichever is there). A canvas handed to a worker has no
        // place to take: that frame stays blank, and the page starts
        // without WebGL once it has lost it for good.
        var fresh = c.cloneNode(false);
        c.parentNode.replaceChild(fresh, c);
        Module['canvas'] = fresh;
        nzWeb.canvasIs(fresh);
        g = fresh.getContext('2d', {alpha: false});
      }
      nzCanvas2d.context2d = g;
      nzCanvas2d.frameImage = null;
      return g;
    },
  },

  // Puts `count` rectangles (x, y, w, h ints at `rects`) of the w x h R G B A
  // frame at `frame` onto the canvas. The ImageData lies over the program's
  // memory, so only the rectangles are copied, by the browser.
  nz_web_canvas_show__deps: ['$nzCanvas2d'],
  nz_web_canvas_show: function(frame, w, h, rects, count) {
    var g = nzCanvas2d.context2dOf();
    if (!g) return 0;
    var image = nzCanvas2d.frameImage;
    if (!image || image.width !== w || image.height !== h || image.data.buffer !== HEAPU8.buffer ||
        image.data.byteOffset !== frame) {
      image = nzCanvas2d.frameImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, frame, w * h * 4), w, h);
    }
    for (var i = 0, r = rects >> 2; i < count; ++i, r += 4) {
      g.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    return 1;
  },
});
