// The browser's side of the web platform (an emscripten --js-library): page
// events into the engine's queue, Canvas 2D text (and, without WebGL, the
// frames), Web Audio, localStorage, links and property lists through the
// browser's XML parser.
//
// Everything here runs on the page's one thread, called from C++ (the
// functions below) or by the browser (the listeners nzWeb installs), which
// hand their events to the exported nz_web_* functions of web_platform.cpp.
// Limitations: one canvas, one game per page; Web Audio needs a first touch
// or key (the browsers' autoplay rule) before any sound is heard.
// Dependencies: a browser with WebGL (or at least Canvas 2D), Web Audio,
// Pointer Events and FontFace.

mergeInto(LibraryManager.library, {
  $nzWeb__deps: ['$FS'],
  $nzWeb: {
    canvas: null,
    pointer: null,       // the id of the one pointer that is the touch
    ended: false,        // the game ended itself: the browser's back leaves the page
    hidden: false,
    onHidden: null,      // the sound's own pause (nzAudio.setHidden)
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
      if (nzWeb.onHidden) nzWeb.onHidden(hidden);
      _nz_web_lifecycle(hidden ? 1 : 0);
    },
    // Where the game's frames go without WebGL: the canvas's 2D context,
    // and an ImageData over the frame in the program's memory.
    context2d: null,
    frameImage: null,
    lostSeconds: -1,     // seconds in view since WebGL was lost, -1: not lost
    context2dOf: function() {
      if (nzWeb.context2d && nzWeb.context2d.canvas === nzWeb.canvas) return nzWeb.context2d;
      var c = nzWeb.canvas, g = c.getContext('2d', {alpha: false});
      if (!g && c.parentNode) {
        // A canvas that held a WebGL context gives no 2D one, ever: a
        // fresh canvas takes its place, listened to as the old one was.
        var fresh = c.cloneNode(false);
        c.parentNode.replaceChild(fresh, c);
        if (Module['canvas'] === c) Module['canvas'] = fresh;
        nzWeb.listenOn(fresh);
        g = fresh.getContext('2d', {alpha: false});
      }
      nzWeb.context2d = g;
      nzWeb.frameImage = null;
      return g;
    },
    listenOn: function(canvas) {
      nzWeb.canvas = canvas;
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

  nz_web_install__deps: ['$nzWeb', '$nzAudio', 'nz_web_sound_state', 'free'],
  nz_web_install: function(selector) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return 0;
    Module['mixPeak'] = function(plan) { return nzAudio.mixPeak(plan); };
    Module['outputPeak'] = nzAudio.outputPeak;
    Module['soundState'] = function() {
      var p = _nz_web_sound_state(), text = UTF8ToString(p);
      _free(p);
      return JSON.parse(text);
    };
    if (nzWeb.canvas !== canvas) nzWeb.install(canvas);
    nzWeb.ended = false;
    // The browser's back is the Back key while the game runs: one entry of
    // our own is kept on top of the page's history to catch it.
    if (!history.state || !history.state.backKey) history.pushState({backKey: true}, '');
    return 1;
  },

  // The game ended itself: the page shows its "play again" picture.
  nz_web_game_ended__deps: ['$nzWeb'],
  nz_web_game_ended: function() {
    nzWeb.ended = true;
    nzWeb.pointer = null;
    if (Module['onGameEnded']) Module['onGameEnded']();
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

  // Puts `count` rectangles (x, y, w, h ints at `rects`) of the w x h R G B A
  // frame at `frame` onto the canvas. The ImageData lies over the program's
  // memory, so only the rectangles are copied, by the browser.
  nz_web_canvas_show__deps: ['$nzWeb'],
  nz_web_canvas_show: function(frame, w, h, rects, count) {
    var g = nzWeb.context2dOf();
    if (!g) return 0;
    var image = nzWeb.frameImage;
    if (!image || image.width !== w || image.height !== h || image.data.buffer !== HEAPU8.buffer ||
        image.data.byteOffset !== frame) {
      image = nzWeb.frameImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, frame, w * h * 4), w, h);
    }
    for (var i = 0, r = rects >> 2; i < count; ++i, r += 4) {
      g.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
    return 1;
  },

  nz_web_canvas_css_size__deps: ['$nzWeb'],
  nz_web_canvas_css_size: function(w, h, ratio) {
    var c = nzWeb.canvas;
    var r = c ? c.getBoundingClientRect() : {width: 0, height: 0};
    HEAPF64[w >> 3] = r.width;
    HEAPF64[h >> 3] = r.height;
    HEAPF64[ratio >> 3] = window.devicePixelRatio || 1;
  },

  // What each animation frame's game work cost (input, updates and drawing),
  // the last 3600 of them, for the page's benchmark: Module.frameTimes.
  nz_web_frame_time: function(ms) {
    var times = Module['frameTimes'] || (Module['frameTimes'] = []);
    times.push(ms);
    if (times.length > 3600) times.splice(0, times.length - 3600);
  },

  nz_web_log: function(level, text) {
    var line = UTF8ToString(text);
    if (Module['onLogLine']) Module['onLogLine'](level, line);
    if (level >= 3) console.error(line); else if (level === 2) console.warn(line); else console.log(line);
  },

  nz_web_open_url: function(url) {
    var w = window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    if (w) w.opener = null;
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

  // --- Text ----------------------------------------------------------------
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
    if (!family || !document.fonts.check(size + 'px "' + family + '"')) {
      if (!nzWeb.missingFonts[font]) {
        nzWeb.missingFonts[font] = true;
        var note = 'font "' + font + '" not loaded: using the browser\'s sans-serif';
        _nz_web_log_line(2, nzWeb.heapString(note));
      }
      family = null;
    }
    var css = (family ? '' : 'bold ') + size + 'px ' + (family ? '"' + family + '"' : 'sans-serif');
    if (!nzWeb.textCanvas) nzWeb.textCanvas = document.createElement('canvas');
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

  // --- Store ---------------------------------------------------------------
  // 1 when localStorage can be read and written; 2 when it can only be read
  // (its quota is full, or writing is refused); 0 when the browser refuses
  // it (private mode, a policy). The probe sits under the store's own prefix
  // with a line break in its name, which no listing of the store's keys
  // ever shows.
  nz_web_storage_usable: function(prefix) {
    var storage;
    try {
      storage = window.localStorage;
      storage.getItem(UTF8ToString(prefix));
    } catch (e) {
      return 0;
    }
    try {
      var probe = UTF8ToString(prefix) + '\nprobe';
      storage.setItem(probe, '1');
      storage.removeItem(probe);
      return 1;
    } catch (e) {
      return 2;
    }
  },
  nz_web_storage_get__deps: ['$nzWeb'],
  nz_web_storage_get: function(key) {
    try {
      var v = window.localStorage.getItem(UTF8ToString(key));
      return v === null ? 0 : nzWeb.heapString(v);
    } catch (e) {
      return 0;
    }
  },
  // 1 when stored; 0 when refused (the quota is full, storage turned off).
  nz_web_storage_set: function(key, value) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      return 0;
    }
  },
  // The stored keys that start with `prefix`, without it, one a line.
  nz_web_storage_keys__deps: ['$nzWeb'],
  nz_web_storage_keys: function(prefix) {
    var p = UTF8ToString(prefix), keys = [];
    try {
      for (var i = 0; i < window.localStorage.length; i++) {
        var k = window.localStorage.key(i);
        if (k !== null && k.indexOf(p) === 0 && k.indexOf('\n') < 0) keys.push(k.substring(p.length));
      }
    } catch (e) {}
    return nzWeb.heapString(keys.join('\n'));
  },

  // Removes every stored key that starts with `prefix` (a scripted run's
  // store, fresh for each run as on the desktop).
  nz_web_storage_clear: function(prefix) {
    var p = UTF8ToString(prefix);
    try {
      var doomed = [];
      for (var i = 0; i < window.localStorage.length; i++) {
        var k = window.localStorage.key(i);
        if (k !== null && k.indexOf(p) === 0) doomed.push(k);
      }
      doomed.forEach(function(k) { window.localStorage.removeItem(k); });
    } catch (e) {}
  },

  // A scripted run's results, as one JSON text, to the page.
  nz_web_run_finished: function(json) {
    if (Module['onRunFinished']) Module['onRunFinished'](UTF8ToString(json));
  },

  // --- Property lists ------------------------------------------------------
  // Reads an XML property list from the asset folder with the browser's XML
  // parser and hands it to C++ as a token stream: { } a dictionary, [ ] an
  // array, k and s a key and a string (length in UTF-8 bytes, ':', bytes),
  // i and r an integer and a real (text up to ';'), t and f the booleans.
  // The rules are those of the desktop reader: strict, a fault makes the
  // whole file unreadable. Returns '!' and the reason on a fault.
  nz_web_plist_tokens__deps: ['$nzWeb', '$FS'],
  nz_web_plist_tokens: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    var out = [];
    var fail = function(node, what) { throw {plist: (node && node.nodeName ? '<' + node.nodeName + '>: ' : '') + what}; };
    var isText = function(n) { return n.nodeType === 3 || n.nodeType === 4; };
    var leaf = function(node) {
      var text = '';
      for (var n = node.firstChild; n; n = n.nextSibling) {
        if (isText(n)) text += n.nodeValue;
        else if (n.nodeType === 1) fail(n, 'inside <' + node.nodeName + '>');
      }
      return text;
    };
    var str = function(tag, text) { out.push(tag + lengthBytesUTF8(text) + ':' + text); };
    var value = function(node) {
      var name = node.nodeName;
      if (name === 'dict') return dict(node);
      if (name === 'array') {
        out.push('[');
        for (var n = node.firstChild; n; n = n.nextSibling) {
          if (n.nodeType === 1) value(n);
          else if (isText(n) && n.nodeValue.trim()) fail(n, 'text between the items of <array>');
        }
        out.push(']');
        return;
      }
      if (name === 'string' || name === 'date') return str('s', leaf(node));
      if (name === 'data') return str('s', leaf(node).replace(/[ \t\r\n]/g, ''));
      if (name === 'integer') {
        var t = leaf(node).trim();
        if (!/^[+-]?[0-9]+$/.test(t)) fail(node, 'integer "' + t + '" is not written in digits');
        var big = BigInt(t);
        if (big > BigInt('9223372036854775807') || big < BigInt('-9223372036854775808')) fail(node, 'integer "' + t + '" is out of range');
        out.push('i' + big.toString() + ';');
        return;
      }
      if (name === 'real') {
        var x = leaf(node).trim();
        // What C's strtod reads whole: decimal or hexadecimal numbers, inf and nan.
        if (!/^[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|0[xX][0-9a-fA-F.]+([pP][+-]?\d+)?|inf(inity)?|nan)$/i.test(x))
          fail(node, 'real "' + x + '" is not a number');
        out.push('r' + x + ';');
        return;
      }
      if (name === 'true' || name === 'false') {
        if (node.firstChild) fail(node, '<' + name + '/> has content');
        out.push(name === 'true' ? 't' : 'f');
        return;
      }
      fail(node, 'unknown element <' + name + '>');
    };
    var dict = function(node) {
      out.push('{');
      var pending = null, seen = {};
      for (var n = node.firstChild; n; n = n.nextSibling) {
        if (isText(n)) {
          if (n.nodeValue.trim()) fail(n, 'text between the entries of <dict>');
          continue;
        }
        if (n.nodeType !== 1) continue;
        if (!pending) {
          if (n.nodeName !== 'key') fail(n, '<' + n.nodeName + '> where <dict> expects a <key>');
          pending = n;
          continue;
        }
        if (n.nodeName === 'key') fail(n, '<key> without a value');
        var key = leaf(pending);
        if (Object.prototype.hasOwnProperty.call(seen, key)) fail(pending, 'key "' + key + '" appears twice');
        seen[key] = true;
        str('k', key);
        value(n);
        pending = null;
      }
      if (pending) fail(pending, '<key> without a value');
      out.push('}');
    };
    try {
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return nzWeb.heapString('!cannot be read'); }
      var doc = new DOMParser().parseFromString(new TextDecoder('utf-8').decode(bytes), 'application/xml');
      var error = doc.getElementsByTagName('parsererror');
      if (error.length) return nzWeb.heapString('!' + error[0].textContent.replace(/\s+/g, ' ').trim());
      var root = doc.documentElement;
      if (root.nodeName !== 'plist') fail(root, 'the top element is not <plist>');
      var top = null;
      for (var n = root.firstChild; n; n = n.nextSibling) {
        if (n.nodeType !== 1) continue;
        if (top) fail(n, 'more than one value at the top of <plist>');
        top = n;
      }
      if (!top) return nzWeb.heapString('{}');
      if (top.nodeName !== 'dict') fail(top, 'the top value is not a <dict>');
      dict(top);
      return nzWeb.heapString(out.join(''));
    } catch (e) {
      return nzWeb.heapString('!' + (e && e.plist ? e.plist : String(e)));
    }
  },

  // --- Sound ---------------------------------------------------------------
  $nzAudio__deps: ['$nzWeb', '$FS'],
  $nzAudio: {
    ctx: null,
    master: null,   // the master output (output())
    buffers: {},    // path -> {buffer, pending: [callbacks]}
    effects: {},    // id -> {path, loop, pitch, pan, gain, source, node, started, offset, paused}
    music: null,    // {path, loop, source, node, started, offset, paused}
    musicVolume: 1,
    effectsVolume: 1,
    unlocked: false,
    dropped: 0,
    context: function() {
      if (nzAudio.ctx) return nzAudio.ctx;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      nzAudio.ctx = new Context();
      nzAudio.master = nzAudio.output(nzAudio.ctx);
      nzWeb.onHidden = nzAudio.setHidden;
      // The browsers start sound only from a touch or a key press that the
      // page is told is one (user activation). Sound counts as unlocked from
      // that event on, so that the touch's own sound is heard; the context
      // runs a moment later.
      var unlock = function() {
        if (nzAudio.unlocked) return;
        var activation = navigator.userActivation;
        if (activation && !activation.isActive) return;
        nzAudio.ctx.resume().catch(function() {});
        nzAudio.onUnlocked();
      };
      ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'].forEach(function(type) {
        window.addEventListener(type, unlock, true);
      });
      if (nzAudio.ctx.state === 'running') nzAudio.onUnlocked();
      return nzAudio.ctx;
    },
    // The master output every sound goes through: 6 dB of headroom, then a
    // limiter (a fast compressor with a hard knee) so that a child's taps,
    // a voice, the success chime and the music at once, never clip. The
    // desktop's mix has the same headroom and a limiter of its own.
    output: function(ctx) {
      var headroom = ctx.createGain();
      headroom.gain.value = 0.5;
      var limiter = ctx.createDynamicsCompressor();
      limiter.threshold.value = -12;
      limiter.knee.value = 0;
      limiter.ratio.value = 20;
      limiter.attack.value = 0.001;
      limiter.release.value = 0.1;
      headroom.connect(limiter);
      limiter.connect(ctx.destination);
      // What the speakers get, for the page's tests (the last 0.7 s).
      var tap = ctx.createAnalyser();
      tap.fftSize = 32768;
      limiter.connect(tap);
      headroom.tap = tap;
      return headroom;
    },
    // The peak of the master output over its last 0.7 s (0 before sound).
    outputPeak: function() {
      var tap = nzAudio.master && nzAudio.master.tap;
      if (!tap) return 0;
      var data = new Float32Array(tap.fftSize), peak = 0;
      tap.getFloatTimeDomainData(data);
      for (var i = 0; i < data.length; i++) peak = Math.max(peak, Math.abs(data[i]));
      return peak;
    },
    // The peak of what the master output makes of `plan` ({music: volume,
    // effects: [file names]}), rendered offline through the same output: the
    // music from its start, the effects so that their peaks fall on the same
    // sample, the worst case. Resolves to {peak, inputs: [each effect's own
    // peak]}, levels 0..1.
    mixPeak: function(plan) {
      var rate = 44100, probe = new OfflineAudioContext(2, rate, rate);
      var read = function(name) {
        return new Promise(function(resolve, reject) {
          var bytes = FS.readFile('/assets/' + name);
          probe.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
                                resolve, function() { reject(new Error(name + ' does not decode')); });
        });
      };
      var peakOf = function(buffer) {
        var best = {level: 0, at: 0};
        for (var c = 0; c < buffer.numberOfChannels; c++) {
          var data = buffer.getChannelData(c);
          for (var i = 0; i < data.length; i++) {
            var v = Math.abs(data[i]);
            if (v > best.level) best = {level: v, at: i};
          }
        }
        return best;
      };
      var names = plan.effects.slice();
      if (plan.music) names.push('Background_Music.mp3');
      return Promise.all(names.map(read)).then(function(buffers) {
        var music = plan.music ? buffers.pop() : null;
        var peaks = buffers.map(peakOf), latest = 0;
        peaks.forEach(function(p) { latest = Math.max(latest, p.at); });
        var ctx = new OfflineAudioContext(2, latest + rate, rate), out = nzAudio.output(ctx);
        var play = function(buffer, when, volume, loop) {
          var source = ctx.createBufferSource(), gain = ctx.createGain();
          source.buffer = buffer;
          source.loop = loop;
          gain.gain.value = volume;
          source.connect(gain);
          gain.connect(out);
          source.start(when);
        };
        if (music) play(music, 0, plan.music, true);
        buffers.forEach(function(b, i) { play(b, (latest - peaks[i].at) / rate, nzAudio.effectsVolume, false); });
        return ctx.startRendering().then(function(mixed) {
          return {peak: peakOf(mixed).level, inputs: peaks.map(function(p) { return p.level; })};
        });
      });
    },
    // Once a touch unlocked it, sound stays allowed, also while the page is
    // hidden and the context suspended (sources then wait for its return).
    running: function() { return nzAudio.unlocked; },
    // The page hidden: the speakers rest until it is shown again.
    setHidden: function(hidden) {
      var ctx = nzAudio.ctx;
      if (!ctx || !nzAudio.unlocked) return;
      if (hidden) ctx.suspend().catch(function() {});
      else ctx.resume().catch(function() {});
    },
    onUnlocked: function() {
      if (nzAudio.unlocked) return;
      nzAudio.unlocked = true;
      // The looping music is a state, not an event: it starts now.
      var m = nzAudio.music;
      if (m && !m.paused && !m.source) nzAudio.startMusic();
    },
    // Calls back with the decoded sound (null when it cannot be decoded).
    decode: function(path, done) {
      var entry = nzAudio.buffers[path];
      if (entry && !entry.pending) return done(entry.buffer);
      if (entry) return entry.pending.push(done);
      var ctx = nzAudio.context();
      entry = nzAudio.buffers[path] = {buffer: null, pending: [done]};
      var finish = function(buffer) {
        var waiting = entry.pending;
        entry.buffer = buffer;
        entry.pending = null;
        for (var i = 0; i < waiting.length; i++) waiting[i](buffer);
      };
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
      if (!ctx || !bytes) {
        _nz_web_log_line(2, nzWeb.heapString('sound ' + path + ' cannot be read: it stays silent'));
        return finish(null);
      }
      ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), finish,
                          function() {
        _nz_web_log_line(2, nzWeb.heapString('sound ' + path + ' cannot be decoded: it stays silent'));
        finish(null);
      });
    },
    // Starts `e` (an effect or the music) from its offset, through a gain
    // node (and a panner for effects).
    start: function(e, buffer, volume, onEnded) {
      var ctx = nzAudio.ctx;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = e.loop;
      if (e.pitch) source.playbackRate.value = e.pitch;
      var gain = ctx.createGain();
      gain.gain.value = volume;
      var last = gain;
      if (e.pan && ctx.createStereoPanner) {
        var panner = ctx.createStereoPanner();
        panner.pan.value = Math.max(-1, Math.min(1, e.pan));
        gain.connect(panner);
        last = panner;
      }
      source.connect(gain);
      last.connect(nzAudio.master);
      source.onended = function() { if (e.source === source) onEnded(); };
      var offset = e.offset % buffer.duration || 0;
      source.start(0, offset);
      e.source = source;
      e.node = gain;
      e.started = ctx.currentTime - offset / (e.pitch || 1);
    },
    halt: function(e) {
      if (!e || !e.source) return;
      var source = e.source;
      e.offset = (nzAudio.ctx.currentTime - e.started) * (e.pitch || 1);
      e.source = null;
      try { source.stop(); } catch (err) {}
      source.disconnect();
    },
    startMusic: function() {
      var m = nzAudio.music;
      nzAudio.decode(m.path, function(buffer) {
        if (nzAudio.music !== m || m.paused || m.source || !buffer || !nzAudio.running()) return;
        nzAudio.start(m, buffer, nzAudio.musicVolume, function() { m.source = null; m.ended = true; });
      });
    },
  },

  nz_web_audio_start__deps: ['$nzAudio'],
  nz_web_audio_start: function() { return nzAudio.context() ? 1 : 0; },
  nz_web_audio_unlocked__deps: ['$nzAudio'],
  nz_web_audio_unlocked: function() { return nzAudio.running() ? 1 : 0; },

  nz_web_music_play__deps: ['$nzAudio'],
  nz_web_music_play: function(path, loop) {
    nzAudio.halt(nzAudio.music);
    nzAudio.music = {path: UTF8ToString(path), loop: !!loop, offset: 0, paused: false, source: null, ended: false};
    if (nzAudio.running()) nzAudio.startMusic();
  },
  nz_web_music_stop__deps: ['$nzAudio'],
  nz_web_music_stop: function() {
    nzAudio.halt(nzAudio.music);
    nzAudio.music = null;
  },
  nz_web_music_pause__deps: ['$nzAudio'],
  nz_web_music_pause: function() {
    var m = nzAudio.music;
    if (!m || m.paused) return;
    m.paused = true;
    nzAudio.halt(m);
  },
  nz_web_music_resume__deps: ['$nzAudio'],
  nz_web_music_resume: function() {
    var m = nzAudio.music;
    if (!m || !m.paused) return;
    m.paused = false;
    if (nzAudio.running()) nzAudio.startMusic();
  },
  nz_web_music_volume__deps: ['$nzAudio'],
  nz_web_music_volume: function(v) {
    nzAudio.musicVolume = v;
    if (nzAudio.music && nzAudio.music.node) nzAudio.music.node.gain.value = v;
  },
  nz_web_music_playing__deps: ['$nzAudio'],
  nz_web_music_playing: function() {
    // Paused music still counts, as on the desktop.
    return nzAudio.music && !nzAudio.music.ended ? 1 : 0;
  },

  // 1 when the effect starts (or starts once decoded); 0 when it is dropped
  // because sound is still locked.
  nz_web_effect_play__deps: ['$nzAudio'],
  nz_web_effect_play: function(id, path, loop, pitch, pan, gain) {
    if (!nzAudio.running()) {
      nzAudio.dropped++;
      return 0;
    }
    var e = {path: UTF8ToString(path), loop: !!loop, pitch: pitch, pan: pan, gain: gain, offset: 0, paused: false,
             source: null};
    nzAudio.effects[id] = e;
    nzAudio.decode(e.path, function(buffer) {
      if (nzAudio.effects[id] !== e) return;
      if (!buffer) { delete nzAudio.effects[id]; return; }
      e.buffer = buffer;
      if (!e.paused) nzAudio.start(e, buffer, nzAudio.effectsVolume * e.gain, function() { delete nzAudio.effects[id]; });
    });
    return 1;
  },
  nz_web_effect_stop__deps: ['$nzAudio'],
  nz_web_effect_stop: function(id) {
    nzAudio.halt(nzAudio.effects[id]);
    delete nzAudio.effects[id];
  },
  nz_web_effects_stop_all__deps: ['$nzAudio'],
  nz_web_effects_stop_all: function() {
    for (var id in nzAudio.effects) nzAudio.halt(nzAudio.effects[id]);
    nzAudio.effects = {};
  },
  nz_web_effects_pause_all__deps: ['$nzAudio'],
  nz_web_effects_pause_all: function() {
    for (var id in nzAudio.effects) {
      var e = nzAudio.effects[id];
      e.paused = true;
      nzAudio.halt(e);
    }
  },
  nz_web_effects_resume_all__deps: ['$nzAudio'],
  nz_web_effects_resume_all: function() {
    for (var id in nzAudio.effects) {
      (function(key, e) {
        if (!e.paused) return;
        e.paused = false;
        if (e.buffer && nzAudio.running())
          nzAudio.start(e, e.buffer, nzAudio.effectsVolume * e.gain, function() { delete nzAudio.effects[key]; });
      })(id, nzAudio.effects[id]);
    }
  },
  nz_web_effects_volume__deps: ['$nzAudio'],
  nz_web_effects_volume: function(v) {
    nzAudio.effectsVolume = v;
    for (var id in nzAudio.effects) {
      var e = nzAudio.effects[id];
      if (e.node) e.node.gain.value = v * e.gain;
    }
  },
  nz_web_effect_playing__deps: ['$nzAudio'],
  nz_web_effect_playing: function(id) { return nzAudio.effects[id] ? 1 : 0; },
  nz_web_sound_preload__deps: ['$nzAudio'],
  nz_web_sound_preload: function(path) { nzAudio.decode(UTF8ToString(path), function() {}); },
  // Lets go of decoded effects nothing plays; the music's stays.
  nz_web_sounds_release_idle__deps: ['$nzAudio'],
  nz_web_sounds_release_idle: function() {
    var used = {};
    for (var id in nzAudio.effects) used[nzAudio.effects[id].path] = true;
    if (nzAudio.music) used[nzAudio.music.path] = true;
    for (var path in nzAudio.buffers) {
      if (!used[path] && !nzAudio.buffers[path].pending) delete nzAudio.buffers[path];
    }
  },
  // What the speakers really do, for the page's tests: sound unlocked, the
  // effects sounding and those dropped while locked, the music sounding.
  nz_web_sound_state__deps: ['$nzAudio', '$nzWeb'],
  nz_web_sound_state: function() {
    var sounding = 0;
    for (var id in nzAudio.effects) if (nzAudio.effects[id].source) sounding++;
    var m = nzAudio.music;
    return nzWeb.heapString(JSON.stringify({
      unlocked: nzAudio.unlocked, effects: sounding, dropped: nzAudio.dropped,
      music: !!(m && m.source), musicPaused: !!(m && m.paused),
      musicVolume: nzAudio.musicVolume, effectsVolume: nzAudio.effectsVolume,
      contextState: nzAudio.ctx ? nzAudio.ctx.state : 'none'}));
  },
});
