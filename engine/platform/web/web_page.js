// The page under the web platform (an emscripten --js-library): the canvas
// the game draws on, the page's touches and keys as the one touch and the
// Back key, the page's visibility as the lifecycle, the canvas's size,
// losing WebGL, links, and screenshots handed to the page. The other
// facilities have a file each beside this one: web_canvas2d.js (frames
// without WebGL), web_text.js, web_storage.js, web_audio.js.
//
// The program may run in a worker (host/web/game.js), where there is no
// page: everything of the page reaches it as messages over the link
// (Module.pageLink), which the page's own script (host/web/page.js) sends
// from its listeners, and everything for the page goes back the same way.
// The canvas is Module.canvas: the page's own or, in a worker, the
// OffscreenCanvas the page handed over. Module.pageStart is what the page
// knew at the start (the canvas's size, the pixel ratio, the storage).
// Limitations: one canvas, one game per page.
// Dependencies: WebGL (or at least Canvas 2D) on that canvas.

mergeInto(LibraryManager.library, {
  $nzWeb__deps: ['$FS', '$specialHTMLTargets'],
  // The program may load before the page has handed over the link (in the
  // worker, game.js loads it at once): it then meets the page when the
  // link comes (Module.pageConnect).
  $nzWeb__postset: 'Module["pageConnect"] = nzWeb.connect; if (Module["pageLink"]) nzWeb.connect();',
  $nzWeb: {
    // The page is reached by messages, wherever the program runs: the page
    // hands it one end of a link (Module.pageLink, a MessagePort) and keeps
    // the other. A message names the part it is for (`to`): toPage's the
    // page's, and those from the page one of the program's parts here, each
    // with its handler.
    link: null,
    handlers: {},
    connect: function() {
      var start = Module['pageStart'] || {};
      if (start.size) nzWeb.cssSize = start.size;
      nzWeb.ratio = start.ratio || 1;
      if (Module['canvas']) nzWeb.canvasIs(Module['canvas']);
      // What the page asks of the game's side itself (game.js).
      nzWeb.handlers.game = function(m) {
        var asked = Module['pageHandlers'] && Module['pageHandlers'][m.ask];
        if (asked) asked(m);
      };
      var port = Module['pageLink'];
      if (!port) return;
      nzWeb.link = port;
      port.onmessage = function(e) {
        var handler = e.data && nzWeb.handlers[e.data.to];
        if (handler) handler(e.data);
      };
    },
    toPage: function(message, transfer) {
      if (nzWeb.link) nzWeb.link.postMessage(message, transfer || []);
    },
    hidden: false,
    missingFonts: {},
    textCanvas: null,
    cssSize: null,       // the canvas's size in CSS pixels, [width, height]
    ratio: 1,            // the screen's device pixels a CSS pixel
    // A copy of `text` in the wasm heap as UTF-8, for C++ to free.
    heapString: function(text) {
      var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
      stringToUTF8(text, p, n);
      return p;
    },
    // The fonts the game's side loaded (game.js): a worker's own set, or
    // the page's.
    fontSet: function() {
      return typeof document !== 'undefined' ? document.fonts : self.fonts;
    },
    // A canvas of the program's own, for drawing that never shows.
    scratchCanvas: function() {
      return typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
    },
    setHidden: function(hidden) {
      if (nzWeb.hidden === hidden) return;
      nzWeb.hidden = hidden;
      _nz_web_lifecycle(hidden ? 1 : 0);
    },
    // The canvas the game draws on, as emscripten's html5 functions find it
    // by its selector (which they would look up in a document a worker has
    // not got).
    canvasIs: function(canvas) {
      specialHTMLTargets['#canvas'] = canvas;
      nzWeb.listenOn(canvas);
    },
    listening: null,     // the canvas whose losing WebGL the page is told of
    listenOn: function(canvas) {
      if (nzWeb.listening === canvas) return;
      nzWeb.listening = canvas;
      // The page decides what to do (page.js): start afresh, or without WebGL.
      canvas.addEventListener('webglcontextlost', function(e) {
        e.preventDefault();
        nzWeb.toPage({to: 'page', webgl: 'lost'});
      });
      canvas.addEventListener('webglcontextrestored', function() { nzWeb.toPage({to: 'page', webgl: 'restored'}); });
    },
  },
  nz_web_install__deps: ['$nzWeb'],
  nz_web_install: function(selector) {
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    nzWeb.canvasIs(canvas);
    nzWeb.handlers.input = function(m) {
      if (m.touch) _nz_web_touch(m.touch[0], m.touch[1], m.touch[2]);
      else if (m.key) _nz_web_key(m.key[0], m.key[1]);
      else if (m.hidden !== undefined) nzWeb.setHidden(m.hidden);
      else if (m.size) {
        nzWeb.cssSize = m.size;
        nzWeb.ratio = m.ratio || 1;
      }
    };
    nzWeb.toPage({to: 'page', installed: true});
    return 1;
  },

  // The game ended itself: the browser's back leaves the page again.
  nz_web_game_ended__deps: ['$nzWeb'],
  nz_web_game_ended: function() {
    nzWeb.toPage({to: 'page', ended: true});
  },

  // This tab lost WebGL for good once (page.js): it draws without it from then on.
  nz_web_webgl_lost: function() {
    return Module['pageStart'] && Module['pageStart'].webglLost ? 1 : 0;
  },

  nz_web_canvas_css_size__deps: ['$nzWeb'],
  // As the page told it; a program on a page that tells nothing (a test's
  // fixture) measures its canvas itself.
  nz_web_canvas_css_size: function(selector, w, h, ratio) {
    var size = nzWeb.cssSize, r = nzWeb.ratio, c = Module['canvas'];
    if (!size && c && c.getBoundingClientRect) {
      var box = c.getBoundingClientRect();
      size = [box.width, box.height];
      r = window.devicePixelRatio || 1;
    }
    HEAPF64[w >> 3] = size ? size[0] : 0;
    HEAPF64[h >> 3] = size ? size[1] : 0;
    HEAPF64[ratio >> 3] = r;
  },

  nz_web_open_url__deps: ['$nzWeb'],
  nz_web_open_url: function(url) {
    nzWeb.toPage({to: 'page', open: UTF8ToString(url)});
    return 1;
  },

  // The picture under `name` for the run's results, from w x h R G B A
  // pixels, rows from the top: the page makes a PNG of it.
  // A test's fixture, with no page around it, takes it itself
  // (Module.onScreenshot(name, w, h, pixels)).
  nz_web_keep_screenshot__deps: ['$nzWeb'],
  nz_web_keep_screenshot: function(name, pixels, w, h) {
    var copy = HEAPU8.slice(pixels, pixels + w * h * 4);
    if (Module['onScreenshot']) {
      Module['onScreenshot'](UTF8ToString(name), w, h, copy);
      return 1;
    }
    nzWeb.toPage({to: 'page', screenshot: UTF8ToString(name), width: w, height: h, pixels: copy.buffer}, [copy.buffer]);
    return 1;
  },
});
