// Canvas 2D text in the game's fonts (an emscripten --js-library): the
// pictures of the labels, drawn on the engine's own layout.
// Dependencies: web_page.js (heapString, fontSet, scratchCanvas), FontFace fonts the game's side
// loads (game.js: Module.fonts), Canvas 2D (an OffscreenCanvas where there is one).

mergeInto(LibraryManager.library, {
  // Draws `text` white (the node's colour tints it) with the outline behind
  // it in its own colour, as the desktop does: the picture is 2 x outline
  // larger than the text and the fill sits `outline` in from each edge.
  // With `apart` (and an outline) there are two pictures of that size one
  // after the other: the fill alone, then the outline alone, solid under
  // where the fill goes, so that tinting the fill leaves the outline's colour.
  // `box` (4 ints: width, height, first baseline, line height; a zero width
  // and height: none) is the engine's layout of the text in the game's font:
  // the lines go on its baselines in a picture of its size, and *laidOut is
  // 1. In a substitute font the page measures the text itself.
  // Returns malloc'd R G B A pixels (rows from the top), sizes in *w, *h.
  nz_web_text_render__deps: ['$nzWeb'],
  nz_web_text_render: function(textPtr, fontPtr, size, outline, r, g, b, apart, boxPtr, outW, outH, outLaid) {
    var text = UTF8ToString(textPtr), font = UTF8ToString(fontPtr);
    var family = Module['fonts'] && Module['fonts'][font];
    if (!family || !nzWeb.fontSet().check(size + 'px "' + family + '"')) {
      if (!nzWeb.missingFonts[font]) {
        nzWeb.missingFonts[font] = true;
        var note = 'font "' + font + '" not loaded: using the browser\'s sans-serif';
        _nz_web_log_line(2, nzWeb.heapString(note));
      }
      family = null;
    }
    var css = (family ? '' : 'bold ') + size + 'px ' + (family ? '"' + family + '"' : 'sans-serif');
    if (!nzWeb.textCanvas) nzWeb.textCanvas = nzWeb.scratchCanvas();
    var c = nzWeb.textCanvas, ctx = c.getContext('2d', {willReadFrequently: true});
    ctx.font = css;
    var lines = text.split('\n');
    var probe = ctx.measureText('Hg');
    var ascent = Math.ceil(probe.fontBoundingBoxAscent !== undefined ? probe.fontBoundingBoxAscent : size * 0.8);
    var descent = Math.ceil(probe.fontBoundingBoxDescent !== undefined ? probe.fontBoundingBoxDescent : size * 0.2);
    var lineHeight = ascent + descent, width = 0, top = outline + ascent;
    for (var i = 0; i < lines.length; i++) width = Math.max(width, Math.ceil(ctx.measureText(lines[i]).width));
    // An empty text keeps its height and has no width, as on the desktop.
    var w = width ? width + 2 * outline : 0, h = lineHeight * lines.length + 2 * outline;
    var box = HEAP32.subarray(boxPtr >> 2, (boxPtr >> 2) + 4), laid = family && (box[0] > 0 || box[1] > 0);
    if (laid) {
      w = box[0];
      h = box[1];
      top = box[2];
      lineHeight = box[3];
    }
    HEAP32[outLaid >> 2] = laid ? 1 : 0;
    HEAP32[outW >> 2] = w;
    HEAP32[outH >> 2] = h;
    if (w <= 0 || h <= 0) return 0;
    c.width = w;
    c.height = h;
    ctx.font = css;  // a canvas forgets its font when resized
    ctx.textBaseline = 'alphabetic';
    ctx.clearRect(0, 0, w, h);
    var each = function(draw) {
      for (var k = 0; k < lines.length; k++) draw(lines[k], outline, top + k * lineHeight);
    };
    var colour = 'rgb(' + r + ',' + g + ',' + b + ')';
    if (outline > 0) {
      ctx.lineJoin = 'round';
      ctx.lineWidth = 2 * outline;
      ctx.strokeStyle = colour;
      each(function(line, x, y) { ctx.strokeText(line, x, y); });
    }
    var layers = [];
    if (outline > 0 && apart) {
      // The stroke leaves the middle of a wide stroke of the glyph open.
      ctx.fillStyle = colour;
      each(function(line, x, y) { ctx.fillText(line, x, y); });
      layers.push(ctx.getImageData(0, 0, w, h).data);
      ctx.clearRect(0, 0, w, h);
    }
    ctx.fillStyle = '#fff';
    each(function(line, x, y) { ctx.fillText(line, x, y); });
    layers.unshift(ctx.getImageData(0, 0, w, h).data);
    var bytes = w * h * 4, p = _malloc(bytes * layers.length);
    for (var n = 0; n < layers.length; n++) HEAPU8.set(layers[n], p + n * bytes);
    return p;
  },
});
