// The browser page under the web platform (an emscripten --js-library): the
// canvas, its pointer events and the keys as the one touch and the Back key,
// the page's visibility as the lifecycle, losing WebGL, links, and
// screenshots handed to the page. The other facilities have a file each
// beside this one: web_canvas2d.js (frames without WebGL), web_text.js,
// web_storage.js, web_audio.js.
//
// Everything here runs on the page's one thread, called from C++ (the
// functions below) or by the browser (the listeners nzWeb installs), which
// hand their events to the exported nz_web_* functions of web_platform.cpp.
// Limitations: one canvas, one game per page.
// Dependencies: a browser with WebGL (or at least Canvas 2D) and Pointer Events.

mergeInto(LibraryManager.library, {
  $nzWeb__deps: ['$FS'],
  $nzWeb__postset: 'nzWeb.connect();',
  $nzWeb: {
    // The page around the game is reached by messages, wherever the program
    // runs: the page hands it one end of a link (Module.pageLink, a
    // MessagePort) and keeps the other. A message names the part it is for
    // (`to`): toPage's the page's, and those from the page one of the
    // program's parts here, each with its handler.
    link: null,
    handlers: {},
    connect: function() {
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
    canvas: null,
    pointer: null,       // the id of the one pointer that is the touch
    ended: false,        // the game ended itself: the browser's back leaves the page
    hidden: false,
    fonts: {},           // font file name -> CSS family loaded by the page
    missingFonts: {},
    textCanvas: null,
    audio: null,
    // Where the event is on the canvas, 0..1 across and down: the platform
    // turns it into pixels of the frame it delivers the touch in.
    point: function(e) {
      var r = nzWeb.canvas.getBoundingClientRect();
      return [(e.clientX - r.left) / (r.width || 1), (e.clientY - r.top) / (r.height || 1)];
    },
    // A copy of `text` in the wasm heap as UTF-8, for C++ to free.
    heapString: function(text) {
      var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
      stringToUTF8(text, p, n);
      return p;
    },
    setHidden: function(hidden) {
      if (nzWeb.hidden === hidden) return;
      nzWeb.hidden = hidden;
      _nz_web_lifecycle(hidden ? 1 : 0);
    },
    lostSeconds: -1,     // seconds in view since WebGL was lost, -1: not lost
    cssSize: null,       // the canvas's CSS size, [width, height], once observed
    listenOn: function(canvas) {
      nzWeb.canvas = canvas;
      nzWeb.cssSize = null;
      // Kept as the browser lays the canvas out, rather than asked of the
      // page every frame (each a call into the page's layout).
      if (typeof ResizeObserver === 'function') {
        new ResizeObserver(function(entries) {
          var box = entries[entries.length - 1].borderBoxSize;
          box = box && (box[0] || box);
          if (canvas === nzWeb.canvas && box) nzWeb.cssSize = [box.inlineSize, box.blockSize];
        }).observe(canvas);
      }
      canvas.style.touchAction = 'none';
      var phases = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
      var onPointer = function(e) {
        var phase = phases[e.type];
        if (phase === 0) {
          // A finger, the mouse's main button or a pen; further fingers wait.
          if (nzWeb.pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
          nzWeb.pointer = e.pointerId;
          try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        } else if (e.pointerId !== nzWeb.pointer) {
          return;
        }
        if (phase >= 2) nzWeb.pointer = null;
        e.preventDefault();
        var p = nzWeb.point(e);
        _nz_web_touch(phase, p[0], p[1]);
      };
      for (var type in phases) canvas.addEventListener(type, onPointer);
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      // A tablet may take the graphics away from a page left in the
      // background; every picture goes with them. The page starts afresh
      // once they are back rather than show a frozen game, and starts
      // without WebGL when they stay away for a few seconds in view.
      canvas.addEventListener('webglcontextlost', function(e) {
        e.preventDefault();
        if (nzWeb.lostSeconds >= 0) return;
        nzWeb.lostSeconds = 0;
        var wait = setInterval(function() {
          if (document.visibilityState !== 'visible' || ++nzWeb.lostSeconds < 3) return;
          clearInterval(wait);
          try {
            sessionStorage.setItem('numberzoo-webgl-lost', '1');
          } catch (err) {
            return;  // a reload would lose WebGL again, and again
          }
          location.reload();
        }, 1000);
      });
      canvas.addEventListener('webglcontextrestored', function() { location.reload(); });
    },
    install: function(canvas) {
      nzWeb.listenOn(canvas);
      var onKey = function(e) {
        if (e.repeat) return;
        var code = 0;
        if (e.key === 'Escape' || e.key === 'Backspace') code = 6;
        else if (e.key && e.key.length === 1) code = e.key.toLowerCase().codePointAt(0);
        if (!code) return;
        if (code === 6) e.preventDefault();
        _nz_web_key(code, e.type === 'keydown' ? 1 : 0);
      };
      window.addEventListener('keydown', onKey);
      window.addEventListener('keyup', onKey);
      window.addEventListener('popstate', function() {
        if (nzWeb.ended) return;
        history.pushState({backKey: true}, '');
        // Sent as a task of its own, outside the browser's history traversal.
        // (An activity takes its Back key only after its first seconds:
        // a Back key earlier than that is dropped by the game, not here.)
        setTimeout(function() {
          _nz_web_key(6, 1);
          _nz_web_key(6, 0);
        }, 0);
      });
      document.addEventListener('visibilitychange', function() { nzWeb.setHidden(document.visibilityState === 'hidden'); });
      window.addEventListener('pagehide', function() { nzWeb.setHidden(true); });
      window.addEventListener('pageshow', function() { nzWeb.setHidden(document.visibilityState === 'hidden'); });
    },
  },

  nz_web_install__deps: ['$nzWeb'],
  nz_web_install: function(selector) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return 0;
    if (nzWeb.canvas !== canvas) nzWeb.install(canvas);
    nzWeb.ended = false;
    // The browser's back is the Back key while the game runs: one entry of
    // our own is kept on top of the page's history to catch it.
    if (!history.state || !history.state.backKey) history.pushState({backKey: true}, '');
    return 1;
  },

  // The game ended itself: the browser's back leaves the page again.
  nz_web_game_ended__deps: ['$nzWeb'],
  nz_web_game_ended: function() {
    nzWeb.ended = true;
    nzWeb.pointer = null;
  },

  // This tab lost WebGL for good once (the canvas's context-lost listener):
  // it draws without it from then on.
  nz_web_webgl_lost: function() {
    try {
      return sessionStorage.getItem('numberzoo-webgl-lost') === '1' ? 1 : 0;
    } catch (err) {
      return 0;
    }
  },

  nz_web_canvas_css_size__deps: ['$nzWeb'],
  // The canvas the page shows the game on: the installed one, or before any
  // is (the context made ahead), the one `selector` names.
  nz_web_canvas_css_size: function(selector, w, h, ratio) {
    var size = nzWeb.cssSize;
    if (!size) {
      var c = nzWeb.canvas || document.querySelector(UTF8ToString(selector));
      var r = c ? c.getBoundingClientRect() : {width: 0, height: 0};
      size = [r.width, r.height];
    }
    HEAPF64[w >> 3] = size[0];
    HEAPF64[h >> 3] = size[1];
    HEAPF64[ratio >> 3] = window.devicePixelRatio || 1;
  },

  nz_web_open_url: function(url) {
    // With noopener the new tab has no opener and window.open returns null.
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
  },

  // The picture under `name` for the run's results: a PNG data URL made from
  // w x h R G B A pixels, rows from the top.
  nz_web_keep_screenshot: function(name, pixels, w, h) {
    var canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    var g = canvas.getContext('2d');
    var image = g.createImageData(w, h);
    image.data.set(HEAPU8.subarray(pixels, pixels + w * h * 4));
    g.putImageData(image, 0, 0);
    var url = canvas.toDataURL('image/png');
    if (Module['onScreenshot']) Module['onScreenshot'](UTF8ToString(name), url);
    return 1;
  },
});
