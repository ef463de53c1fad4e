//# allFunctionsCalledOnLoad
// The game's side of the page: fetches the game's fonts, voices and
// pictures, compiles and starts its program, and runs scripts on it. It runs
// in a worker of its own, drawing on the page's canvas handed over as an
// OffscreenCanvas, so that the page's thread (the browser's own work, the
// page, its input) is never what the game waits for, nor the game what the
// page waits for; where the browser cannot draw from a worker, page.js runs
// it on the page's thread instead, the same code. Either way it talks to the
// page only through the link (startGame's `port`, the program's
// Module.pageLink; engine/platform/web/web_page.js): messages that name the
// part of the page they are for. (The first line asks the browser to compile
// the whole file as it loads: nearly all of it runs during the start.)
//
// In the worker the program (numberzoo.js) is loaded at once, without
// waiting for the page's start: the runtime unpacks its files meanwhile,
// and takes its compiled program once the start has come (startGame).
'use strict';

// The runtime's settings that it reads as it loads; startGame adds the rest.
// Those it calls later hand over to the game's side once it has started.
var side = null;  // startGame's: {toPage, stopped}
var Module = self.Module = {
  noInitialRun: true,
  // The program comes compiled from the game's side (startGame).
  instantiateWasm: function (imports, receive) {
    gameStarted.then(function (instantiate) { instantiate(imports, receive); });
    return {};
  },
  // What the runtime throws out of a frame or a callback of the program
  // (or of main, which runs only once the game's side has started): only a
  // normal end of main is no fault.
  quit: function (status, thrown) {
    if (!(thrown && thrown.name === 'ExitStatus') && side) side.stopped(thrown);
    throw thrown;
  },
  print: function (text) {
    if (side) side.toPage({to: 'page', print: text}); else console.log(text);
  },
  printErr: function (text) {
    if (side) side.toPage({to: 'page', print: text, warn: true}); else console.warn(text);
  },
};
var gameStart;  // resolves gameStarted, with the game's own instantiateWasm
var gameStarted = new Promise(function (resolve) { gameStart = resolve; });

// `start`: what the page knows and the game needs (page.js's gameStart()).
// `port`: the game's end of the link.
function startGame(start, port) {
  var params = new URLSearchParams(start.search);
  var pictures = start.pictures;
  var logLines = [];
  var stopped = null;  // why the game's program stopped for good, once it has
  var fontSet = typeof document !== 'undefined' ? document.fonts : self.fonts;
  var toPage = function (message, transfer) { port.postMessage(message, transfer || []); };
  // The page's performance marks, at this side's time: a worker's clock
  // starts when the worker does.
  var clockShift = performance.timeOrigin - start.pageTimeOrigin;
  function mark(name) { toPage({to: 'page', mark: name, at: performance.now() + clockShift}); }

  function fetchOk(url, kind) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return kind === 'json' ? r.json() : r.arrayBuffer();
    });
  }

  // A fetched file written where the game reads it. The file system keeps
  // the fetched bytes themselves (nothing else holds them), not a copy.
  function writeFetched(path, bytes) {
    Module.FS.writeFile(path, new Uint8Array(bytes), {canOwn: true});
  }

  // The game's fonts, each under a family named after the file the game asks for.
  function loadFonts() {
    return fetchOk('fonts/fonts.json', 'json').then(function (table) {
      var families = {};
      return Promise.all(Object.keys(table).map(function (asked) {
        var family = 'nz ' + asked.replace(/[^A-Za-z0-9]/g, '-');
        var face = new FontFace(family, 'url(' + table[asked] + ')');
        return face.load().then(function (loaded) {
          fontSet.add(loaded);
          families[asked] = family;
        }, function (err) { console.warn('font ' + table[asked] + ': ' + err); });
      })).then(function () { return families; });
    }, function (err) {
      console.warn('fonts: ' + err);
      return {};
    });
  }

  // The voices of the browser's first language that the game speaks, as the
  // desktop does it: the full locale, then the language, then English, file
  // by file. English needs nothing more (it is in numberzoo.data).
  function chooseLocale(index) {
    var wanted = params.get('lang') ? [params.get('lang')] : (navigator.languages || [navigator.language || 'en']);
    for (var i = 0; i < wanted.length; i++) {
      var tag = String(wanted[i] || '');
      if (!/^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})?$/.test(tag)) continue;
      var parts = tag.split(/[-_]/);
      var language = parts[0].toLowerCase();
      if (language === 'en') return '';
      var full = parts.length > 1 ? language + '_' + parts[1].toUpperCase() : language;
      if (index[full] || index[language]) return full;
    }
    return '';
  }

  // The voice files are fetched now and written into the game's file system
  // once it exists, so that they arrive while the wasm compiles.
  function fetchVoices() {
    return fetchOk('lang/index.json', 'json').then(function (index) {
      var locale = chooseLocale(index);
      if (!locale) return {locale: '', files: []};
      var folders = [locale];
      var language = locale.split('_')[0];
      if (language !== locale) folders.push(language);
      var files = [];
      return Promise.all(folders.filter(function (f) { return index[f]; }).map(function (folder) {
        return Promise.all(index[folder].map(function (file) {
          return fetchOk('lang/' + folder + '/' + encodeURIComponent(file)).then(function (bytes) {
            files.push({dir: '/assets/lang/' + folder, name: file, bytes: bytes});
          });
        }));
      })).then(function () { return {locale: locale, files: files}; });
    }).catch(function (err) {
      console.warn('voices: ' + err + ': English it is');
      return {locale: '', files: []};
    });
  }
  function installVoices(voices) {
    try {
      voices.files.forEach(function (f) {
        Module.FS.mkdirTree(f.dir);
        writeFetched(f.dir + '/' + f.name, f.bytes);
      });
      return voices.locale;
    } catch (err) {
      console.warn('voices: ' + err + ': English it is');
      return '';
    }
  }

  // The game files kept out of numberzoo.data (the music: host/web/
  // stage_site.cmake), which nothing needs before the menu has been drawn:
  // their names are fetched with the page; the files themselves once the
  // game's own are in, so that they take nothing from its start. Each goes
  // where the game looks for it (/assets/NAME), first empty, so that the
  // game finds it, and with its bytes once they arrive. Till then
  // Module.filesComing holds, for its path, a promise that settles once the
  // file is written (or, where it cannot be fetched, taken away): the sound
  // waits for it (web_audio.js).
  function fetchApartNames() {
    return fetchOk('apart/index.json', 'json').then(function (names) {
      return Array.isArray(names) ? names.map(String) : [];
    }, function (err) {
      console.warn('apart: ' + err);
      return [];
    });
  }
  function fetchApart(names) {
    var coming = new Map();
    names.forEach(function (name) {
      var path = '/assets/' + name;
      try {
        Module.FS.writeFile(path, new Uint8Array(0));
      } catch (err) {
        console.warn(name + ': ' + err);
        return;
      }
      coming.set(path, fetchOk('apart/' + encodeURIComponent(name)).then(function (bytes) {
        writeFetched(path, bytes);
      }).catch(function (err) {
        // The game then says the sound cannot be read, and plays on silent.
        console.warn(name + ': ' + err);
        try { Module.FS.unlink(path); } catch (e) { /* gone already */ }
      }).then(function () { coming.delete(path); }));
    });
    Module.filesComing = coming;
  }

  var picturesDecoded = 0;  // of them, how many the browser decoded for the game

  // The pictures are fetched and decoded by the browser's own decoder in
  // workers of their own (picture-decoder.js), while the program downloads
  // and compiles: the page's thread, busy with the program then, takes in no
  // file's bytes and decodes nothing, and the game takes the pixels
  // (Module.decodedPictures, engine/platform/web/web_pictures.js) instead of
  // decoding the PNG on its one thread. Once the program is ready the start
  // waits for the decoders as long as they keep handing pictures back (a
  // stall of decodeStallMs ends the wait): a picture not decoded by then, one
  // a worker cannot decode, or all of them without workers, the game decodes
  // itself as before. Without a worker, or once one is gone, this side
  // fetches that worker's files itself. A scripted run has nobody waiting and must
  // not depend on how busy the machine is: it waits for every picture the
  // decoders take. The page starts the workers, as the first thing it does
  // (page.js: startDecoders), and hands over a channel to each: `start.decoders`,
  // by share, and the page lets a worker go when told (decoderGone).
  var decodeStallMs = params.get('script') === null ? 150 : 60000;
  var shares = start.decoders.length || 1;
  var decoders = start.decoders.slice();  // by share: its channel, null once it is gone
  var names = null;  // the resolve of the set's names, until a worker sends them
  var asked = new Map();  // name -> {fetched, decoded, share}: the answers it waits for
  // The last worker also compiles the game's program (compileProgram below).
  var programShare = shares - 1;
  // Told the compiled program, or null where the page must compile it itself
  // (a promise's first answer is the one it keeps).
  var programAnswered;
  var programFromWorker = new Promise(function (resolve) { programAnswered = resolve; });
  // The worker that compiled the program is kept once its pictures are done
  // (the page keeps it): the browser writes the program's compiled code to
  // its cache, for the next start, through the context that compiled it,
  // and not at all once that context has closed.
  var compiledByWorker = false;
  function decoderGone(share, done) {
    if (!decoders[share]) return;
    var idle = true;
    asked.forEach(function (answers) { if (answers.share === share) idle = false; });
    var keep = done && idle && share === programShare && compiledByWorker;
    decoders[share].onmessage = null;
    decoders[share].close();
    toPage({to: 'page', decoder: share, keep: keep});
    decoders[share] = null;
    if (share === programShare) programAnswered(null);
    if (names && !decoders.some(Boolean)) {
      names(null);
      names = null;
    }
    asked.forEach(function (answers, name) {
      if (answers.share !== share) return;
      if (answers.fetched) answers.fetched(null);
      answers.decoded(null);
      asked.delete(name);
    });
  }
  // Every worker let go of: `done`, once they have answered for the set.
  function decodersGone(done) {
    decoders.forEach(function (port, share) { decoderGone(share, done); });
  }
  function answered(data) {
    if (data.program || data.programError) {
      compiledByWorker = Boolean(data.program);
      programAnswered(data.program || null);
      return;
    }
    if (data.names || data.indexError) {
      var resolve = names;
      names = null;
      if (resolve) resolve(data.names ? data.names : new Error(data.indexError));
      return;
    }
    var answers = asked.get(data.name);
    if (!answers) return;
    if (answers.fetched) {
      var fetched = answers.fetched;
      answers.fetched = null;
      if (data.fetchError) {
        asked.delete(data.name);
        answers.decoded(null);
      }
      fetched(data.fetchError ? new Error(data.fetchError) : data.bytes);
      return;
    }
    asked.delete(data.name);
    answers.decoded(data.error ? null : {width: data.width, height: data.height, pixels: data.pixels});
  }
  decoders.forEach(function (port) {
    port.onmessage = function (e) { answered(e.data); };
  });
  if (!decoders[programShare]) programAnswered(null);

  // {name, bytes, decoded, decoding} for the picture at `at` in the set's
  // list, null when it cannot be fetched. `decoded` gets the pixels once they
  // are in. From the worker whose share it is, which fetches each of its
  // pictures once it has the names, or else by the page.
  function fetchPicture(name, at) {
    var url = 'pictures/' + pictures + '/' + encodeURIComponent(name);
    var file = {name: name, bytes: null, decoded: null, decoding: null};
    var bytes;
    var share = at % shares;
    if (decoders[share]) {
      var answers = {share: share};
      bytes = new Promise(function (resolve) { answers.fetched = resolve; }).then(function (got) {
        if (got instanceof Error) throw got;
        // null: its worker went before it had the file.
        return got || fetchOk(url);
      });
      file.decoding = new Promise(function (resolve) { answers.decoded = resolve; }).then(function (decoded) {
        file.decoded = decoded;
      });
      asked.set(name, answers);
    } else {
      bytes = fetchOk(url);
    }
    return bytes.then(function (got) {
      file.bytes = got;
      return file;
    }, function (err) {
      // The game shows its placeholder for this one and says so.
      console.warn('picture: ' + err);
      return null;
    });
  }
  // The names of the set's pictures.
  function pictureNames() {
    var fromPage = function () {
      return fetchOk('pictures/index.json', 'json').then(function (index) { return index[pictures] || []; });
    };
    if (!decoders.some(Boolean)) return fromPage();
    var fromWorker = new Promise(function (resolve) { names = resolve; });
    return fromWorker.then(function (got) {
      if (got instanceof Error) throw got;
      // null: the workers went before they had them.
      return got || fromPage();
    });
  }

  // Fetched now, like the voices, and written where the game looks for the
  // set: /assets/NAME for 1x, /assets/2x/NAME for 2x. Resolves once every
  // file is in, to [{name, bytes, decoded, decoding}] (null: not fetched).
  function fetchPictures() {
    return pictureNames().then(function (list) {
      return Promise.all(list.map(fetchPicture));
    }).catch(function (err) {
      console.warn('pictures: ' + err);
      return [];
    });
  }
  // The files, once the decoders are done with them or have stalled.
  function decodedInTime(files) {
    var waiting = files.filter(function (f) { return f && f.decoding; });
    return new Promise(function (resolve) {
      var stall = null, finished = false;
      var done = function () {
        if (finished) return;
        finished = true;
        clearTimeout(stall);
        decodersGone(true);
        resolve(files);
      };
      var watch = function () {
        if (finished) return;
        clearTimeout(stall);
        stall = setTimeout(done, decodeStallMs);
      };
      watch();
      waiting.forEach(function (f) { f.decoding.then(watch); });
      Promise.all(waiting.map(function (f) { return f.decoding; })).then(done);
    });
  }
  function pictureDir() { return pictures === '1x' ? '/assets' : '/assets/' + pictures; }
  function installPictures(files) {
    var decoded = new Map();
    try {
      Module.FS.mkdirTree(pictureDir());
      files.forEach(function (f) {
        if (!f) return;
        writeFetched(pictureDir() + '/' + f.name, f.bytes);
        if (f.decoded) decoded.set(pictureDir() + '/' + f.name, f.decoded);
      });
    } catch (err) {
      console.warn('pictures: ' + err);
    }
    Module.decodedPictures = decoded;
    picturesDecoded = decoded.size;
  }



  // None needs the game's runtime: started with the page, they overlap the
  // wasm's download and compilation instead of following them.
  var fontsLoading = loadFonts();
  var voicesLoading = fetchVoices();
  var picturesLoading = fetchPictures();
  var apartNaming = fetchApartNames();
  var programCompiling = compileProgram();

  // The program is fetched and compiled as the game's side starts, rather
  // than once numberzoo.js has been parsed and run: by a picture worker,
  // which hands it over compiled, so that this thread takes in none of its
  // bytes; here where no worker can.
  function compileProgram() {
    var compiled = programFromWorker.then(function (module) { return module || compileHere(); });
    // Told once the runtime asks for it (Module.instantiateWasm), not as an
    // unhandled rejection before.
    compiled.catch(function () {});
    return compiled;
  }
  // Streamed: compiled while its bytes arrive; from its bytes where the
  // server does not say application/wasm.
  function compileHere() {
    var streamed = WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetch('numberzoo.wasm'))
                                                : Promise.reject(new Error('no streaming compilation'));
    return streamed.catch(function () {
      return fetchOk('numberzoo.wasm').then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }

  // --- Scripted runs: the script format of docs/scripted-runs.md ------------
  var running = false;

  // `text`: a string, the bytes of a script, or null for a script that could
  // not be fetched. Only as many bytes as the game reads are copied in: a
  // longer script is refused for its length, whatever follows. The run's
  // results come back through the program (page_hooks.js); a run refused
  // before it starts, with `refused`.
  function runScript(text, options) {
    var refused = function (err) { toPage({to: 'page', runRefused: String(err && err.message || err)}); };
    if (stopped) return refused(stopped);
    if (running) return refused('a scripted run is already going');
    running = true;
    // Read as the desktop reads --seed: digits only, below 2^64.
    var seed = options.seed === undefined ? '0' : String(options.seed);
    var name = String(options.name || 'script');
    var bytes = null, limit = Module._numberzoo_script_limit();
    if (text instanceof Uint8Array) {
      bytes = text.subarray(0, limit);
    } else if (text !== null) {
      // Encoded no further than the limit; the spare room takes a last
      // character that straddles it, so a longer text stays too long.
      bytes = new Uint8Array(limit + 4);
      bytes = bytes.subarray(0, Math.min(new TextEncoder().encodeInto(String(text), bytes).written, limit));
    }
    var textPtr = bytes ? Module._malloc(bytes.length + 1) : 0, namePtr = stringToHeap(name);
    var seedPtr = stringToHeap(seed);
    try {
      if (bytes) Module.HEAPU8.set(bytes, textPtr);
      Module._numberzoo_run(textPtr, bytes ? bytes.length : 0, namePtr, seedPtr);
    } catch (err) {
      // Whatever went wrong, the next run and play() are not refused for
      // good; but a trap leaves no program to run them.
      running = false;
      refused(err);
      if (err instanceof WebAssembly.RuntimeError) programStopped(err);
    } finally {
      Module._free(textPtr);
      Module._free(namePtr);
      Module._free(seedPtr);
    }
  }
  // The script at `url`, no more than `limit` bytes of it; null when it
  // cannot be fetched.
  function fetchScript(url, limit) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(r.status);
      var reader = r.body.getReader(), parts = [], size = 0;
      function more() {
        return reader.read().then(function (chunk) {
          if (chunk.done) return;
          parts.push(chunk.value);
          size += chunk.value.length;
          if (size >= limit) return reader.cancel();
          return more();
        });
      }
      return more().then(function () {
        var bytes = new Uint8Array(Math.min(size, limit)), at = 0;
        parts.forEach(function (part) {
          var n = Math.min(part.length, bytes.length - at);
          bytes.set(part.subarray(0, n), at);
          at += n;
        });
        return bytes;
      });
    }).catch(function () { return null; });
  }
  function stringToHeap(text) {
    var n = Module.lengthBytesUTF8(text) + 1, p = Module._malloc(n);
    Module.stringToUTF8(text, p, n);
    return p;
  }
  function stringToHeap(text) {
    var n = Module.lengthBytesUTF8(text) + 1, p = Module._malloc(n);
    Module.stringToUTF8(text, p, n);
    return p;
  }

  // A fault in the game's program (a wasm trap, an abort, or an error out of
  // one of its frames or callbacks) leaves it drawing no more frames, or
  // drawing from a broken state. It is stopped for good (no callback of it
  // runs again), and the page is told: it silences the game and shows the
  // "play again" picture, whose touch loads the page anew.
  function programStopped(reason) {
    if (stopped) return;
    stopped = reason instanceof Error ? reason : new Error(String(reason));
    try {
      if (typeof abort === 'function') abort(stopped.message);
    } catch (e) { /* abort() throws to end whoever called it: here, nobody */ }
    running = false;
    toPage({to: 'page', stopped: stopped.message});
  }
  self.addEventListener('error', function (e) {
    // A trap surfaces here when the browser, not the runtime, called into
    // the program (an input event, a timer).
    if (e.error instanceof WebAssembly.RuntimeError) {
      programStopped(e.error);
    } else if (typeof document === 'undefined') {
      // Any other error of the worker's is said on the page's console, as
      // it would be on the page; the worker itself failing is the page's
      // to hear (its worker's error event).
      e.preventDefault();
      toPage({to: 'page', print: 'the game: ' + e.message, error: true});
    }
  });

  // What the page asks of the game.
  var fromPage = {
    run: function (m) {
      ready.then(function () { runScript(m.text, m.options || {}); });
    },
    // The game's own art for the page's "play again" picture: each file's
    // bytes, or null where the game has not got it.
    art: function (m) {
      var art = {}, transfer = [];
      m.names.forEach(function (name) {
        try {
          var bytes = Module.FS.readFile(pictureDir() + '/' + name);
          art[name] = bytes.buffer;
          transfer.push(bytes.buffer);
        } catch (e) {
          art[name] = null;
        }
      });
      toPage({to: 'page', art: art}, transfer);
    },
    // A decoder failed (the page heard it): its pictures are fetched here.
    decoderFailed: function (m) { decoderGone(m.share, false); },
    play: function () {
      var started = !stopped && !running && Module._numberzoo_play_again() === 1;
      toPage({to: 'page', played: started});
    },
  };

  var frames = [], drawn = false;
  var readyResolve;
  var ready = new Promise(function (resolve) { readyResolve = resolve; });
  var args = [];
  if (start.storeUrl) args.push('--store-url', start.storeUrl);
  if (params.get('seed') !== null && /^\d+$/.test(params.get('seed'))) args.push('--seed', params.get('seed'));

  Object.assign(Module, {
    canvas: start.canvas,
    pageLink: port,
    pageStart: start,
    fonts: {},
    onAbort: function (what) { programStopped(new Error('aborted: ' + what)); },
    onLogLine: function (level, line) { toPage({to: 'page', log: line, level: level}); },
    onRunFinished: function (json) {
      running = false;
      toPage({to: 'page', runFinished: json});
    },
    onSceneChange: function (name) { toPage({to: 'page', scene: name}); },
    // Each frame, told to the page half a second's worth at a time, and the
    // first at once (the page then makes what waited for the menu): when it
    // began, at the page's clock, its game work and what it drew.
    onFrameTime: function (ms, draws, put) {
      frames.push({start: performance.now() + clockShift - ms, cost: ms, draws: draws, put: put});
      if (frames.length < 30 && drawn) return;
      toPage({to: 'page', frames: frames, first: !drawn});
      frames = [];
      drawn = true;
    },
    onGameEnded: function () { toPage({to: 'page', gameEnded: true}); },
    onRuntimeInitialized: function () {
      mark('nz-runtime-initialized');
      // The game's WebGL context is made now, while the files are still
      // coming, not in its first frame: a tab's first one waits for the
      // browser's graphics process.
      Module._numberzoo_open_graphics();
      Promise.all([fontsLoading, voicesLoading, picturesLoading.then(decodedInTime), apartNaming]).then(function (done) {
        mark('nz-fonts-voices');
        Module.fonts = done[0];
        installPictures(done[2]);
        fetchApart(done[3]);
        var locale = installVoices(done[1]);
        if (locale) args.push('--lang', locale);
        var script = params.get('script');
        if (script !== null) args.push('--no-game');
        toPage({to: 'page', starting: true});
        Module.callMain(args);
        mark('nz-main-returned');
        readyResolve();
        toPage({to: 'page', started: true, picturesDecoded: picturesDecoded});
        // index.html?script=URL&seed=N: the page says the run's results
        // once it is over, however it ended.
        if (script !== null) {
          fetchScript(script, Module._numberzoo_script_limit()).then(function (bytes) {
            runScript(bytes, {seed: params.get('seed') || 0, name: script});
          });
        }
      });
    },
  });
  Module.pageHandlers = fromPage;
  side = {toPage: toPage, stopped: programStopped};
  // Where the program is already in, it meets the page now (web_page.js).
  if (Module.pageConnect) Module.pageConnect();
  // The runtime's own fetch of the program would wait for numberzoo.js.
  gameStart(function (imports, receive) {
    programCompiling.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
    }).catch(function (err) {
      programStopped(new Error('numberzoo.wasm: ' + (err && err.message ? err.message : err)));
    });
  });
}

// The canvas's WebGL context, asked for as the start comes, before anything
// else: a worker's context is made by the browser on the page's thread, and
// the sooner it is asked for, the less of the page's own start it waits
// behind there (at a slow tablet's pace, a tenth of a second). The renderer
// takes this context (a canvas has one WebGL context, whatever is asked of
// it later): these are its attributes (createContext in
// engine/platform/web/web_renderer.cpp).
function openWebGl(start) {
  if (start.webglLost) return;
  try {
    start.canvas.getContext('webgl', {
      alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true, preserveDrawingBuffer: false,
    });
  } catch (err) { /* the renderer finds there is none */ }
}

// In a worker: the page's first message is the start, with the canvas and
// the link's end. The program is loaded in a task of its own, not in this
// script: the browser hands a worker the messages the page sent it only
// once the worker's script has run, so the start comes while the program
// loads instead of after.
if (typeof document === 'undefined') {
  self.onmessage = function (e) {
    self.onmessage = null;
    openWebGl(e.data);
    startGame(e.data, e.data.port);
  };
  setTimeout(function () {
    try {
      importScripts('numberzoo.js');
    } catch (err) {
      var why = 'numberzoo.js cannot be loaded: ' + (err && err.message ? err.message : err);
      gameStarted.then(function () { Module.onAbort(why); });
    }
  }, 0);
}
