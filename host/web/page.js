//# allFunctionsCalledOnLoad
// The page around the game: its canvas, the loading spinner and the "play
// again" picture (the game ends itself, and a page cannot close its tab),
// the page's input, visibility, history, links and storage, and
// window.numberZoo, the page's interface for people and tests. The game
// itself (game.js: its files and its program) runs in a worker of its own
// where the browser can draw from one, else on this thread; either way the
// two talk only through the link, in messages that name the part of the
// other side they are for. (The first line asks the browser to compile the
// whole file as it loads: nearly all of it runs during the start.)
//
// It runs first of all, in the page's head: the game's worker is started
// and handed the canvas before the browser has parsed the rest of the page,
// let alone laid it out. So the canvas is made here, and goes into the body
// once there is one; what else needs the body (the loading and "play
// again" screens, and everything the game tells the page) waits for it.
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  var canvas = document.createElement('canvas');
  canvas.id = 'canvas';
  canvas.setAttribute('aria-label', 'Number Zoo');
  var body = new Promise(function (resolve) {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', resolve);
  });
  var loading = null, playAgain = null;  // the body's screens, once it is there
  var spinnerAfterMs = 1000;  // after the navigation: the loading screen's spinner shows
  var logLines = [];
  var scene = '';  // the player's scene, '' in a transition or with no game
  var readyResolve, readyReject;
  var ready = new Promise(function (resolve, reject) { readyResolve = resolve; readyReject = reject; });
  ready.catch(function () {});  // told through programStopped
  var stopped = null;  // why the game's program stopped for good, once it has
  var picturesDecoded = 0;  // of the game's pictures, how many the browser decoded for it
  var frames = [];  // the game's last animation frames: {start, cost, draws, put}

  // The link: the game holds one end, the page the other. What the game
  // says waits in the link until the page has its body (below).
  var link = new MessageChannel();
  var pageParts = {};
  function toGame(message, transfer) { link.port2.postMessage(message, transfer || []); }

  // The body's part, before anything else that waits for the body: the
  // canvas goes in first, under the loading screen, then the page listens
  // to the game. The spinner shows only if the start is slow: on most
  // starts the menu comes before anyone would notice the wait, and a
  // spinner that flashed for a moment would be all that moved (and, where
  // the browser draws on the CPU, it takes the graphics' thread from the
  // game's first frame).
  body.then(function () {
    document.body.insertBefore(canvas, document.body.firstChild);
    loading = document.getElementById('loading');
    playAgain = document.getElementById('play-again');
    var spinner = loading.querySelector('.spinner');
    setTimeout(function () { spinner.hidden = false; }, Math.max(0, spinnerAfterMs - performance.now()));
    playAgain.addEventListener('pointerup', startAgain);
    playAgain.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') startAgain(e);
    });
    link.port2.onmessage = function (e) {
      var part = e.data && pageParts[e.data.to];
      if (part) part(e.data);
    };
  });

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

  // In a worker where the browser can hand the canvas to one and draws
  // from it as it draws from the page; else, or once that failed in this
  // tab, on this thread. Firefox and WebKit can draw from a worker too, but
  // not yet evenly enough: in Firefox ESR a worker's animation frames came
  // unpaced (hundreds a second) and its screenshots now and then showed
  // none of the game; WebKitGTK's page crashed in some starts. So only
  // Chromium's engine (the one with navigator.userAgentData) takes the
  // game off the page's thread, until the others are shown to hold.
  function workerFailed() {
    try {
      return sessionStorage.getItem('numberzoo-no-worker') === '1';
    } catch (e) {
      return false;
    }
  }
  var inWorker = typeof canvas.transferControlToOffscreen === 'function' && typeof Worker === 'function' &&
                 Boolean(navigator.userAgentData) && !workerFailed();
  // Asked for first, before the pictures' workers: a worker takes a while
  // to start, and the game's side is what the start waits for.
  var gameWorker = null;
  if (inWorker) {
    try {
      gameWorker = new Worker('game.js');
    } catch (err) {
      inWorker = false;
    }
  }

  // The workers that fetch the pictures and decode them (picture-decoder.js),
  // started before anything else: the game's side (game.js) waits for them,
  // and starting itself takes a worker a while. Each gets a channel to the
  // game's side; the page hears only when one fails, or when the game is
  // done with it. Two share the set, each every other picture, where the
  // device has the cores for them: a worker's one thread copies and
  // premultiplies each frame the decoder hands it, and on a 2x screen that
  // thread, not the program, was what the start waited for. The last one
  // also compiles the game's program.
  var decoderWorkers = [], decoderPorts = [];
  function startDecoders() {
    var shares = (navigator.hardwareConcurrency || 1) >= 4 ? 2 : 1;
    try {
      for (var share = 0; share < shares; ++share) {
        var task = {index: 'pictures/index.json', set: pictures, folder: 'pictures/', share: share, shares: shares};
        if (share === shares - 1) task.program = 'numberzoo.wasm';
        var worker = new Worker('picture-decoder.js?' + new URLSearchParams(task));
        var channel = new MessageChannel();
        worker.postMessage({port: channel.port1}, [channel.port1]);
        worker.onerror = decoderFailed(share);
        decoderWorkers.push(worker);
        decoderPorts.push(channel.port2);
      }
    } catch (err) {
      decoderWorkers.forEach(function (w) { w.terminate(); });
      decoderWorkers = [];
      decoderPorts = [];
    }
  }
  // A decoder's fault is no fault of the page's: the game's side fetches
  // and decodes that worker's pictures itself.
  function decoderFailed(share) {
    return function (e) {
      e.preventDefault();
      toGame({to: 'game', ask: 'decoderFailed', share: share});
    };
  }
  startDecoders();

  // --- What the game is given to start -------------------------------------

  // The page's storage as the game's store reads it: every item, and how
  // usable the browser leaves it: 1 read and written, 2 only read (its
  // quota is full, or writing is refused), 0 refused (private mode, a
  // policy). The game keeps its copy and hands each write back here. The
  // probe has a line break in its name, which no store key ever has.
  function storageNow() {
    var items = {}, mode = 0, storage;
    try {
      storage = window.localStorage;
      for (var i = 0; i < storage.length; i++) {
        var key = storage.key(i);
        if (key !== null) items[key] = storage.getItem(key);
      }
      mode = 2;
    } catch (e) {
      return {mode: 0, items: {}};
    }
    try {
      storage.setItem('numberzoo\nprobe', '1');
      storage.removeItem('numberzoo\nprobe');
      mode = 1;
    } catch (e) { /* read only */ }
    return {mode: mode, items: items};
  }
  // This tab lost WebGL for good once (below): it draws without it from then on.
  function webglLost() {
    try {
      return sessionStorage.getItem('numberzoo-webgl-lost') === '1';
    } catch (e) {
      return false;
    }
  }
  // The meta sits above this script in the head. The canvas fills the
  // window (page.css); the page tells the game its real box once laid out.
  var storeUrl = document.querySelector('meta[name="numberzoo-store-url"]');
  var start = {
    search: location.search,
    pictures: pictures,
    pageTimeOrigin: performance.timeOrigin,
    size: [window.innerWidth, window.innerHeight],
    ratio: window.devicePixelRatio || 1,
    store: storageNow(),
    webglLost: webglLost(),
    storeUrl: storeUrl ? storeUrl.content : '',
    decoders: decoderPorts,
  };

  // On this thread the game needs its canvas in the page from the first:
  // it starts once the body's part above has put it there.
  function startHere() {
    start.canvas = canvas;
    var game = document.createElement('script');
    game.src = 'game.js';
    game.onload = function () {
      startGame(start, link.port1);
      var program = document.createElement('script');
      program.src = 'numberzoo.js';
      program.onerror = function () { programStopped(new Error('numberzoo.js cannot be loaded')); };
      document.body.appendChild(program);
    };
    game.onerror = function () { programStopped(new Error('game.js cannot be loaded')); };
    document.body.appendChild(game);
  }
  if (inWorker) {
    try {
      var offscreen = canvas.transferControlToOffscreen();
      gameWorker.onerror = function (e) {
        programStopped(new Error('the game: ' + (e.message || 'its worker failed')));
      };
      start.canvas = offscreen;
      start.port = link.port1;
      gameWorker.postMessage(start, [offscreen, link.port1].concat(decoderPorts));
    } catch (err) {
      // A canvas handed over is gone for this page: the page starts anew
      // without trying again.
      console.warn('the game cannot run in a worker: ' + err);
      inWorker = false;
      gameWorker.terminate();
      if (offscreen) {
        try {
          sessionStorage.setItem('numberzoo-no-worker', '1');
          location.reload();
        } catch (e) {
          programStopped(err);
        }
      } else {
        body.then(startHere);
      }
    }
  } else {
    body.then(startHere);
  }

  // --- The page's input, size and visibility, for the game ------------------

  var pointer = null;  // the id of the one pointer that is the touch
  var ended = false;   // the game ended itself: the browser's back leaves the page
  var phases = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  // Listened for on the document: without WebGL, a game on this thread may
  // put a fresh canvas in the place of one that held a WebGL context
  // (web_canvas2d.js).
  function onPointer(e) {
    var canvas = e.target;
    if (!canvas || canvas.id !== 'canvas') return;
    var phase = phases[e.type];
    if (phase === 0) {
      // A finger, the mouse's main button or a pen; further fingers wait.
      if (pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointer = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) { /* gone already */ }
    } else if (e.pointerId !== pointer) {
      return;
    }
    if (phase >= 2) pointer = null;
    e.preventDefault();
    // Where on the canvas, 0..1 across and down: the game turns it into
    // pixels of the frame it delivers the touch in.
    var r = canvas.getBoundingClientRect();
    toGame({to: 'input', touch: [phase, (e.clientX - r.left) / (r.width || 1), (e.clientY - r.top) / (r.height || 1)]});
  }
  Object.keys(phases).forEach(function (type) { document.addEventListener(type, onPointer); });
  document.addEventListener('contextmenu', function (e) { if (e.target && e.target.id === 'canvas') e.preventDefault(); });
  function onKey(e) {
    if (e.repeat) return;
    var code = 0;
    if (e.key === 'Escape' || e.key === 'Backspace') code = 6;
    else if (e.key && e.key.length === 1) code = e.key.toLowerCase().codePointAt(0);
    if (!code) return;
    if (code === 6) e.preventDefault();
    toGame({to: 'input', key: [code, e.type === 'keydown' ? 1 : 0]});
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  // The browser's back is the Back key while the game runs: one entry of
  // our own is kept on top of the page's history to catch it.
  window.addEventListener('popstate', function () {
    if (ended) return;
    history.pushState({backKey: true}, '');
    // (An activity takes its Back key only after its first seconds: a Back
    // key earlier than that is dropped by the game, not here.)
    toGame({to: 'input', key: [6, 1]});
    toGame({to: 'input', key: [6, 0]});
  });
  // Hidden, the game pauses and the speakers rest (the sound, below).
  var hidden = null;
  function setHidden(now) {
    if (now === hidden) return;
    hidden = now;
    toGame({to: 'input', hidden: now});
    if (soundHalf()) sound.setHidden(now);
  }
  function visibility() { setHidden(document.visibilityState === 'hidden'); }
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('pagehide', function () { setHidden(true); });
  window.addEventListener('pageshow', visibility);
  // The canvas's size in CSS pixels and the screen's pixel ratio, told
  // whenever either changes (a window resized, turned, zoomed, or moved to
  // another screen).
  var told = start.size.concat(start.ratio);
  function tellSize() {
    var now = document.getElementById('canvas');
    if (!now) return;  // not in the page yet
    var r = now.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
    if (r.width === told[0] && r.height === told[1] && ratio === told[2]) return;
    told = [r.width, r.height, ratio];
    toGame({to: 'input', size: [r.width, r.height], ratio: ratio});
  }
  if (typeof ResizeObserver === 'function') new ResizeObserver(tellSize).observe(canvas);
  else window.addEventListener('resize', tellSize);
  // Checked every second too: a pixel ratio can change without any event
  // the page hears.
  setInterval(tellSize, 1000);

  // --- What the game tells the page -----------------------------------------

  var run = null;  // the scripted run in progress: {resolve, reject, screenshots}
  var playing = null;  // numberZoo.play()'s answer, while it waits for it
  var lostSeconds = -1;  // seconds in view since WebGL was lost, -1: not lost
  pageParts.page = function (m) {
    if (m.log !== undefined) {
      logLines.push(m.log);
      if (m.level >= 3) console.error(m.log); else if (m.level === 2) console.warn(m.log); else console.log(m.log);
    } else if (m.print !== undefined) {
      if (m.error) console.error(m.print); else if (m.warn) console.warn(m.print); else console.log(m.print);
    } else if (m.mark) {
      performance.mark(m.mark, {startTime: m.at});
    } else if (m.frames) {
      frames = frames.concat(m.frames).slice(-3600);
      if (m.first) {
        // Once the menu has been drawn: the play-again picture is made and,
        // where a game will play, its sound's context (a scripted run is
        // silent and needs none).
        setTimeout(function () {
          preparePlayAgain();
          if (params.get('script') === null && !stopped) makeSound();
        }, 0);
      }
    } else if (m.scene !== undefined) {
      sceneChanged(m.scene);
    } else if (m.starting) {
      loading.hidden = true;
    } else if (m.started) {
      picturesDecoded = m.picturesDecoded;
      readyResolve();
    } else if (m.installed) {
      ended = false;
      if (!history.state || !history.state.backKey) history.pushState({backKey: true}, '');
    } else if (m.ended) {
      ended = true;
      pointer = null;
    } else if (m.gameEnded) {
      sceneChanged('');
      offerPlayAgain();
      if (window.numberZoo.onGameEnded) window.numberZoo.onGameEnded();
    } else if (m.store) {
      try {
        if (m.store[1] === null) localStorage.removeItem(m.store[0]);
        else localStorage.setItem(m.store[0], m.store[1]);
      } catch (e) {
        // The game then keeps its settings for this visit only.
        toGame({to: 'store', refused: true});
      }
    } else if (m.decoder !== undefined) {
      // The game is done with that decoder; the one that compiled the
      // program stays (game.js says why).
      if (!m.keep && decoderWorkers[m.decoder]) decoderWorkers[m.decoder].terminate();
    } else if (m.art) {
      showArt(m.art);
    } else if (m.open) {
      // With noopener the new tab has no opener and window.open returns null.
      window.open(m.open, '_blank', 'noopener,noreferrer');
    } else if (m.screenshot) {
      if (run) run.screenshots[m.screenshot] = pngUrl(m.width, m.height, m.pixels);
    } else if (m.runFinished) {
      finishRun(m.runFinished);
    } else if (m.runRefused) {
      var refused = run;
      run = null;
      if (refused) refused.reject(new Error(m.runRefused));
    } else if (m.played !== undefined) {
      var answer = playing;
      playing = null;
      if (answer) answer(m.played);
    } else if (m.webgl === 'lost') {
      webglGone();
    } else if (m.webgl === 'restored') {
      location.reload();
    } else if (m.stopped) {
      programStopped(new Error(m.stopped));
    }
  };

  // A w x h picture of R G B A pixels, rows from the top, as a PNG data URL.
  function pngUrl(w, h, pixels) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var g = c.getContext('2d');
    var image = g.createImageData(w, h);
    image.data.set(new Uint8Array(pixels));
    g.putImageData(image, 0, 0);
    return c.toDataURL('image/png');
  }

  // A tablet may take the graphics away from a page left in the background;
  // every picture goes with them. The page starts afresh once they are back
  // rather than show a frozen game, and starts without WebGL when they stay
  // away for a few seconds in view.
  function webglGone() {
    if (lostSeconds >= 0) return;
    lostSeconds = 0;
    var wait = setInterval(function () {
      if (document.visibilityState !== 'visible' || ++lostSeconds < 3) return;
      clearInterval(wait);
      try {
        sessionStorage.setItem('numberzoo-webgl-lost', '1');
      } catch (err) {
        return;  // a reload would lose WebGL again, and again
      }
      location.reload();
    }, 1000);
  }

  // Told to the page's listeners (pwa.js takes a new build on the menu).
  function sceneChanged(name) {
    if (name === scene) return;
    scene = name;
    window.dispatchEvent(new CustomEvent('numberzoo-scene', {detail: name}));
  }

  // --- The "play again" picture ---------------------------------------------

  // Drawn from the game's own art: from its files, without asking the
  // network again, or from the site where the game has not got them (a
  // program that stopped before it had them). Made once the menu has been
  // drawn (or when first shown, if sooner): the start does not wait for it.
  var playAgainArt = {
    'play-again-title': 'Title.png',
    'play-again-button': 'game_resume_btn.png',
    'play-again-animal-left': 'mainscreen_animal1.png',
    'play-again-animal-right': 'mainscreen_animal5.png',
  };
  var playAgainReady = false;
  function preparePlayAgain() {
    if (playAgainReady) return;
    playAgainReady = true;
    if (stopped) return showArt({});
    toGame({to: 'game', ask: 'art', names: Object.values(playAgainArt)});
  }
  var artShown = false;
  function showArt(files) {
    if (artShown) return;
    artShown = true;
    Object.keys(playAgainArt).forEach(function (id) {
      var name = playAgainArt[id];
      document.getElementById(id).src = files[name]
        ? URL.createObjectURL(new Blob([files[name]], {type: 'image/png'}))
        : 'pictures/' + pictures + '/' + encodeURIComponent(name);
    });
  }
  function offerPlayAgain() {
    preparePlayAgain();
    playAgain.hidden = false;
    playAgain.focus();
  }
  // A new game where none plays: resolves to false during a run, while the
  // last one still winds down, or once the program has stopped. The "play
  // again" picture goes at once, and comes back if the game refused.
  function play() {
    if (run || stopped || !playAgain) return Promise.resolve(false);
    if (!playing) {
      var offered = !playAgain.hidden;
      playAgain.hidden = true;
      play.answer = new Promise(function (resolve) { playing = resolve; }).then(function (started) {
        if (!started && offered && !stopped && !run) playAgain.hidden = false;
        return started;
      });
      toGame({to: 'game', ask: 'play'});
    }
    return play.answer;
  }
  function startAgain(e) {
    if (e) e.preventDefault();
    if (playAgain.hidden) return;
    // A program that has stopped cannot start a game: the page starts anew.
    if (stopped) {
      location.reload();
      return;
    }
    // A game still being wound down refuses: the picture comes back, and the
    // next touch tries again.
    play();
  }

  // --- Scripted runs: the script format of docs/scripted-runs.md ------------

  // `text`: a string, the bytes of a script, or null for a script that
  // could not be fetched.
  function runScript(text, options) {
    options = options || {};
    if (run) return Promise.reject(new Error('a scripted run is already going'));
    return ready.then(function () {
      return new Promise(function (resolve, reject) {
        if (stopped) throw stopped;
        run = {resolve: resolve, reject: reject, screenshots: {}};
        playAgain.hidden = true;
        sceneChanged('');
        toGame({to: 'game', ask: 'run', text: text, options: {seed: options.seed, name: options.name}});
      });
    });
  }
  function parseLines(text) {
    return text.split('\n').filter(function (l) { return l.trim(); }).map(function (l) { return JSON.parse(l); });
  }
  function finishRun(json) {
    var r = JSON.parse(json), done = run;
    run = null;
    if (!done) return;
    var dumps = {};
    Object.keys(r.dumps).forEach(function (path) { dumps[path] = JSON.parse(r.dumps[path]); });
    done.resolve({exitCode: r.exitCode, dumps: dumps, screenshots: done.screenshots,
                  audio: parseLines(r.audio), host: parseLines(r.host), log: r.log});
  }
  // index.html?script=URL&seed=N: the game fetches and runs the script; its
  // results land in numberZoo.lastRun, and the page says so with a
  // 'numberzoo-run' event. The page has no game of its own meanwhile: once
  // the run is over, however it ended, the "play again" picture offers one.
  if (params.get('script') !== null) {
    var script = params.get('script');
    new Promise(function (resolve, reject) {
      run = {resolve: resolve, reject: reject, screenshots: {}};
    }).catch(function (err) {
      console.error(script + ': ' + err.message);
      return {exitCode: 1, dumps: {}, screenshots: {}, audio: [], host: [], log: script + ': ' + err.message + '\n'};
    }).then(function (result) {
      offerPlayAgain();
      window.numberZoo.lastRun = result;
      window.dispatchEvent(new CustomEvent('numberzoo-run', {detail: result}));
    });
  }

  // A fault in the game's program stops it for good (game.js): the page
  // silences it and shows the "play again" picture, whose touch loads the
  // page anew: a child is never left in front of a frozen game. A scripted
  // run in progress fails with the fault.
  function programStopped(reason) {
    if (stopped) return;
    stopped = reason;
    console.error('the game stopped: ' + stopped.message);
    stopSound();
    readyReject(stopped);
    if (run) {
      var failed = run;
      run = null;
      failed.reject(stopped);
    }
    if (playing) {
      playing(false);
      playing = null;
    }
    sceneChanged('');
    body.then(function () {
      loading.hidden = true;
      // A game's side that stopped may never answer for its art.
      if (playAgainReady) showArt({});
      offerPlayAgain();
    });
  }

  // --- The sound ------------------------------------------------------------

  // Web Audio stays on the page's thread, the sound's half here (sound.js,
  // run after this script: the game's start does not wait for it), the
  // program's half sending it the engine's calls and the sounds' bytes. The
  // page tells it when it is hidden (setHidden, above).
  var sound = null;
  function soundHalf() {
    if (!sound && typeof numberZooSound === 'function') sound = numberZooSound(toGame);
    return sound;
  }
  // Made once the page's scripts have run, so that it hears the first touch.
  document.addEventListener('DOMContentLoaded', soundHalf);
  pageParts.sound = function (m) { if (soundHalf()) sound.receive(m); };
  function makeSound() { if (soundHalf()) sound.make(); }
  function stopSound() { if (soundHalf()) sound.stop(); }

  window.numberZoo = {
    // Resolves once the game has started; fails with the fault if its
    // program stopped before.
    ready: ready,
    // Where the game runs: 'worker' or 'page'.
    thread: function () { return inWorker ? 'worker' : 'page'; },
    // The picture set this page fetched ('1x' or '2x'); the service worker
    // is registered for it (pwa.js).
    pictureSet: pictures,
    // How many of its pictures the browser decoded ahead for the game.
    picturesDecoded: function () { return picturesDecoded; },
    // The engine's log lines so far.
    log: function () { return logLines.join('\n'); },
    // What the speakers do: {unlocked, effects, dropped, music, musicPaused}.
    soundState: function () { return soundHalf() ? sound.state() : null; },
    // The scene the player is on, as the dumps name it ('MainScreen' is the
    // menu); '' during a transition, a scripted run or with no game.
    scene: function () { return scene; },
    // The peak of sounds mixed through the page's master output (tests).
    mixPeak: function (plan) { return soundHalf() ? sound.mixPeak(plan) : Promise.reject(new Error('no sound')); },
    // The peak the speakers got over the last 0.7 s.
    outputPeak: function () { return soundHalf() ? sound.outputPeak() : 0; },
    // True while the "play again" picture waits for a touch.
    ended: function () { return Boolean(playAgain) && !playAgain.hidden; },
    // Why the game's program stopped for good ('' while it runs): the
    // "play again" picture then loads the page anew.
    stopped: function () { return stopped ? stopped.message : ''; },
    // Runs a script (docs/scripted-runs.md) on a fresh game, silent, as fast
    // as the game can: resolves to {exitCode, dumps: {path: dump},
    // screenshots: {path: PNG data URL}, audio: [...], host: [...], log}. The
    // game that was playing stops; numberZoo.play() starts a new one.
    run: runScript,
    lastRun: null,
    // Milliseconds of game work (input, updates, drawing) of each of the last
    // animation frames, oldest first.
    frameTimes: function () { return frames.map(function (f) { return f.cost; }); },
    // The same frames in full, oldest first: when each began (ms after the
    // page's navigation), its game work, and what it drew (WebGL draws, or
    // without WebGL the share of the canvas put, 0..1).
    frames: function () { return frames.slice(); },
    // Starts a new game where none plays: resolves to false during a run,
    // while the last one still winds down, or once the program has stopped.
    play: play,
  };
})();
