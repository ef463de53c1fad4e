//# allFunctionsCalledOnLoad
// The page around the game: loads the font and the chosen voices, starts the
// game, and shows the "play again" picture when the game ends itself (a page
// cannot close its tab). window.numberZoo is the page's interface for people
// and tests. (The first line asks the browser to compile the whole file as
// it loads, not function by function on first call: nearly all of it runs
// during the start.)
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  var loading = document.getElementById('loading');
  var playAgain = document.getElementById('play-again');
  var logLines = [];
  var scene = '';  // the player's scene, '' in a transition or with no game
  var readyResolve, readyReject;
  var ready = new Promise(function (resolve, reject) { readyResolve = resolve; readyReject = reject; });
  ready.catch(function () {});  // told through programStopped
  var stopped = null;  // why the game's program stopped for good, once it has

  // The game's link to the page (engine/platform/web/web_page.js): the
  // program holds one end, the page the other; each message names the part
  // of the other side it is for.
  var link = new MessageChannel();
  var pageParts = {};
  link.port2.onmessage = function (e) {
    var part = e.data && pageParts[e.data.to];
    if (part) part(e.data);
  };
  function toGame(message, transfer) { link.port2.postMessage(message, transfer || []); }

  // The game's sound: Web Audio stays on the page's thread, its half of the
  // sound here (sound.js), the program's half sending it the engine's calls
  // and the sounds' bytes. The page owns its visibility: hidden, the
  // speakers rest.
  var sound = numberZooSound(toGame);
  pageParts.sound = sound.receive;
  document.addEventListener('visibilitychange', function () { sound.setHidden(document.visibilityState === 'hidden'); });
  window.addEventListener('pagehide', function () { sound.setHidden(true); });
  window.addEventListener('pageshow', function () { sound.setHidden(document.visibilityState === 'hidden'); });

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
          document.fonts.add(loaded);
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

  // The picture set this screen wants, by the engine's own rule
  // (pictureScaleFor in engine/core/render.cpp): the canvas fills the window,
  // its backing store at device pixels, and the 1024 x 768 design is
  // stretched over it; past 1.25 device pixels a design unit the 2x set is
  // the sharper one. The game finds whichever set is there, so a canvas
  // that later grows or shrinks still has every picture.
  function pictureSet() {
    var ratio = window.devicePixelRatio || 1;
    var perUnit = Math.max(window.innerWidth * ratio / 1024, window.innerHeight * ratio / 768);
    return perUnit > 1.25 ? '2x' : '1x';
  }
  var pictures = pictureSet();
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
  // itself as before. Without a worker, or once one is gone, the page fetches
  // that worker's files itself. A scripted run has nobody waiting and must
  // not depend on how busy the machine is: it waits for every picture the
  // decoders take.
  var decodeStallMs = params.get('script') === null ? 150 : 60000;
  // Two workers share the set, each every other picture, where the device
  // has the cores for them: a worker's one thread copies and premultiplies
  // each frame the decoder hands it, and on a 2x screen that thread, not the
  // program, was what the start waited for.
  var shares = (navigator.hardwareConcurrency || 1) >= 4 ? 2 : 1;
  var decoders = [];  // by share: its worker, null once it is gone
  var names = null;  // the resolve of the set's names, until a worker sends them
  var asked = new Map();  // name -> {fetched, decoded, share}: the answers it waits for
  // The last worker also compiles the game's program (compileProgram below).
  var programShare = shares - 1;
  // Told the compiled program, or null where the page must compile it itself
  // (a promise's first answer is the one it keeps).
  var programAnswered;
  var programFromWorker = new Promise(function (resolve) { programAnswered = resolve; });
  // The worker that compiled the program, kept once its pictures are done:
  // the browser writes the program's compiled code to its cache, for the
  // next start, through the context that compiled it, and not at all once
  // that context has closed.
  var programCompiler = null;
  var compiledByWorker = false;
  function decoderGone(share, done) {
    if (!decoders[share]) return;
    var idle = true;
    asked.forEach(function (answers) { if (answers.share === share) idle = false; });
    if (done && idle && share === programShare && compiledByWorker) programCompiler = decoders[share];
    else decoders[share].terminate();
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
    decoders.forEach(function (worker, share) { decoderGone(share, done); });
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
  try {
    for (var share = 0; share < shares; ++share) {
      var task = {index: 'pictures/index.json', set: pictures, folder: 'pictures/', share: share, shares: shares};
      if (share === programShare) task.program = 'numberzoo.wasm';
      var worker = new Worker('picture-decoder.js?' + new URLSearchParams(task));
      worker.onmessage = function (e) { answered(e.data); };
      worker.onerror = decoderGone.bind(null, share, false);
      decoders.push(worker);
    }
  } catch (err) {
    decodersGone();
  }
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

  // The program is fetched and compiled as the page's scripts start, rather
  // than once numberzoo.js has been parsed and run (at a slow tablet's pace a
  // third of a second later): by a picture worker, which hands it over
  // compiled, so that the page's thread takes in none of its bytes (at 4x
  // the program ran 40-90 ms sooner); by the page where no worker can.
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

  // The "play again" picture, drawn from the game's own art: from its files,
  // without asking the network again, or from the site where they are not
  // there (a program that stopped before it had them).
  function artUrl(name) {
    try {
      return URL.createObjectURL(new Blob([Module.FS.readFile(pictureDir() + '/' + name)], {type: 'image/png'}));
    } catch (e) {
      return 'pictures/' + pictures + '/' + encodeURIComponent(name);
    }
  }
  // Made once the menu has been drawn (or when first shown, if sooner): the
  // start does not wait for it.
  var playAgainReady = false;
  function preparePlayAgain() {
    if (playAgainReady) return;
    playAgainReady = true;
    document.getElementById('play-again-title').src = artUrl('Title.png');
    document.getElementById('play-again-button').src = artUrl('game_resume_btn.png');
    document.getElementById('play-again-animal-left').src = artUrl('mainscreen_animal1.png');
    document.getElementById('play-again-animal-right').src = artUrl('mainscreen_animal5.png');
  }
  function offerPlayAgain() {
    preparePlayAgain();
    playAgain.hidden = false;
    playAgain.focus();
  }
  function startAgain(e) {
    if (e) e.preventDefault();
    if (playAgain.hidden) return;
    // A program that has stopped cannot start a game: the page starts anew.
    if (stopped) {
      location.reload();
      return;
    }
    // The picture stays until a game has really started: one still being
    // wound down refuses, and the next touch tries again.
    if (Module._numberzoo_play_again() === 1) playAgain.hidden = true;
  }
  playAgain.addEventListener('pointerup', startAgain);
  playAgain.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === ' ') startAgain(e);
  });

  // --- Scripted runs: the script format of docs/scripted-runs.md ------------
  var run = null;  // the run in progress: {resolve, reject, screenshots}

  // `text`: a string, the bytes of a fetched file, or null for a script that
  // could not be fetched. Only as many bytes as the game reads are copied in:
  // a longer script is refused for its length, whatever follows.
  function runScript(text, options) {
    options = options || {};
    if (run) return Promise.reject(new Error('a scripted run is already going'));
    return ready.then(function () {
      return new Promise(function (resolve, reject) {
        if (stopped) throw stopped;
        run = {resolve: resolve, reject: reject, screenshots: {}};
        playAgain.hidden = true;
        sceneChanged('');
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
          run = null;
          reject(err);
          if (err instanceof WebAssembly.RuntimeError) programStopped(err);
        } finally {
          Module._free(textPtr);
          Module._free(namePtr);
          Module._free(seedPtr);
        }
      });
    });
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
  function parseLines(text) {
    return text.split('\n').filter(function (l) { return l.trim(); }).map(function (l) { return JSON.parse(l); });
  }
  function finishRun(json) {
    var r = JSON.parse(json), done = run;
    run = null;
    var dumps = {};
    Object.keys(r.dumps).forEach(function (path) { dumps[path] = JSON.parse(r.dumps[path]); });
    done.resolve({exitCode: r.exitCode, dumps: dumps, screenshots: done.screenshots,
                  audio: parseLines(r.audio), host: parseLines(r.host), log: r.log});
  }

  // A fault in the game's program (a wasm trap, an abort, or an error out of
  // one of its frames or callbacks) leaves it drawing no more frames, or
  // drawing from a broken state. The page then stops it for good (no
  // callback of it runs again), silences it and shows the "play again"
  // picture, whose touch loads the page anew: a child is never left in
  // front of a frozen game. A scripted run in progress fails with the fault.
  function programStopped(reason) {
    if (stopped) return;
    stopped = reason instanceof Error ? reason : new Error(String(reason));
    console.error('the game stopped: ' + stopped.message);
    try {
      if (typeof abort === 'function') abort(stopped.message);
    } catch (e) { /* abort() throws to end whoever called it: here, nobody */ }
    sound.stop();
    readyReject(stopped);
    if (run) {
      var failed = run;
      run = null;
      failed.reject(stopped);
    }
    sceneChanged('');
    loading.hidden = true;
    offerPlayAgain();
  }
  window.addEventListener('error', function (e) {
    // A trap surfaces here when the browser, not the runtime, called into
    // the program (an input event, a timer).
    if (e.error instanceof WebAssembly.RuntimeError) programStopped(e.error);
  });

  // Told to the page's listeners (pwa.js takes a new build on the menu).
  function sceneChanged(name) {
    if (name === scene) return;
    scene = name;
    window.dispatchEvent(new CustomEvent('numberzoo-scene', {detail: name}));
  }

  var args = [];
  var storeUrl = document.querySelector('meta[name="numberzoo-store-url"]');
  if (storeUrl && storeUrl.content) args.push('--store-url', storeUrl.content);
  if (params.get('seed') !== null && /^\d+$/.test(params.get('seed'))) args.push('--seed', params.get('seed'));

  window.Module = {
    canvas: document.getElementById('canvas'),
    pageLink: link.port1,
    noInitialRun: true,
    fonts: {},
    // The runtime's own fetch of the program would wait for numberzoo.js.
    instantiateWasm: function (imports, receive) {
      programCompiling.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (err) {
        programStopped(new Error('numberzoo.wasm: ' + (err && err.message ? err.message : err)));
      });
      return {};
    },
    onAbort: function (what) { programStopped(new Error('aborted: ' + what)); },
    // What the runtime throws out of a frame or a callback of the program
    // (or of main): only a normal end of main is no fault.
    quit: function (status, thrown) {
      if (!(thrown && thrown.name === 'ExitStatus')) programStopped(thrown);
      throw thrown;
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onLogLine: function (level, line) { logLines.push(line); },
    onScreenshot: function (path, url) { if (run) run.screenshots[path] = url; },
    onRunFinished: finishRun,
    onSceneChange: sceneChanged,
    onGameEnded: function () {
      sceneChanged('');
      offerPlayAgain();
      if (window.numberZoo.onGameEnded) window.numberZoo.onGameEnded();
    },
    onRuntimeInitialized: function () {
      performance.mark('nz-runtime-initialized');
      // The game's WebGL context is made now, while the files are still
      // coming, not in its first frame: a tab's first one waits for the
      // browser's graphics process.
      Module._numberzoo_open_graphics();
      Promise.all([fontsLoading, voicesLoading, picturesLoading.then(decodedInTime), apartNaming]).then(function (done) {
        performance.mark('nz-fonts-voices');
        Module.fonts = done[0];
        installPictures(done[2]);
        fetchApart(done[3]);
        var locale = installVoices(done[1]);
        if (locale) args.push('--lang', locale);
        loading.hidden = true;
        var script = params.get('script');
        if (script !== null) args.push('--no-game');
        Module.callMain(args);
        performance.mark('nz-main-returned');
        // Once the menu has been drawn: the play-again picture is made and,
        // where a game will play, its sound's context (a scripted run is
        // silent and needs none).
        requestAnimationFrame(function () {
          setTimeout(function () {
            preparePlayAgain();
            if (script === null && !stopped) sound.make();
          }, 0);
        });
        readyResolve();
        // index.html?script=URL&seed=N: the run's results land in
        // numberZoo.lastRun, and the page says so with a 'numberzoo-run' event.
        // The page has no game of its own meanwhile: once the run is over,
        // however it ended, the "play again" picture offers one.
        if (script !== null) {
          fetchScript(script, Module._numberzoo_script_limit()).then(function (bytes) {
            return runScript(bytes, {seed: params.get('seed') || 0, name: script});
          }).catch(function (err) {
            console.error(script + ': ' + err);
            return {exitCode: 1, dumps: {}, screenshots: {}, audio: [], host: [], log: script + ': ' + err + '\n'};
          }).then(function (result) {
            offerPlayAgain();
            window.numberZoo.lastRun = result;
            window.dispatchEvent(new CustomEvent('numberzoo-run', {detail: result}));
          });
        }
      });
    },
  };

  window.numberZoo = {
    // Resolves once the game has started; fails with the fault if its
    // program stopped before.
    ready: ready,
    // The picture set this page fetched ('1x' or '2x'); the service worker
    // is registered for it (pwa.js).
    pictureSet: pictures,
    // How many of its pictures the browser decoded ahead for the game.
    picturesDecoded: function () { return picturesDecoded; },
    // The engine's log lines so far.
    log: function () { return logLines.join('\n'); },
    // What the speakers do: {unlocked, effects, dropped, music, musicPaused}.
    soundState: sound.state,
    // The scene the player is on, as the dumps name it ('MainScreen' is the
    // menu); '' during a transition, a scripted run or with no game.
    scene: function () { return scene; },
    // The peak of sounds mixed through the page's master output (tests).
    mixPeak: sound.mixPeak,
    // The peak the speakers got over the last 0.7 s.
    outputPeak: sound.outputPeak,
    // True while the "play again" picture waits for a touch.
    ended: function () { return !playAgain.hidden; },
    // Why the game's program stopped for good ('' while it runs): the
    // "play again" picture then loads the page anew.
    stopped: function () { return stopped ? stopped.message : ''; },
    // Runs a script (docs/scripted-runs.md) on a fresh game, silent, as fast
    // as the page can: resolves to {exitCode, dumps: {path: dump},
    // screenshots: {path: PNG data URL}, audio: [...], host: [...], log}. The
    // game that was playing stops; numberZoo.play() starts a new one.
    run: runScript,
    lastRun: null,
    // Milliseconds of game work (input, updates, drawing) of each of the last
    // animation frames, oldest first.
    frameTimes: function () { return (Module.frameTimes || []).slice(); },
    // Starts a new game where none plays: false during a run, while the last
    // one still winds down, or once the program has stopped.
    play: function () {
      if (run || stopped) return false;
      var started = Module._numberzoo_play_again() === 1;
      if (started) playAgain.hidden = true;
      return started;
    },
  };
})();
