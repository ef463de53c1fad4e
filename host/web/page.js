// The page around the game: loads the font and the chosen voices, starts the
// game, and shows the "play again" picture when the game ends itself (a page
// cannot close its tab). window.numberZoo is the page's interface for people
// and tests.
'use strict';

(function () {
  var params = new URLSearchParams(location.search);
  var loading = document.getElementById('loading');
  var playAgain = document.getElementById('play-again');
  var logLines = [];
  var readyResolve;
  var ready = new Promise(function (resolve) { readyResolve = resolve; });

  function fetchOk(url, kind) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return kind === 'json' ? r.json() : r.arrayBuffer();
    });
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
        Module.FS.writeFile(f.dir + '/' + f.name, new Uint8Array(f.bytes));
      });
      return voices.locale;
    } catch (err) {
      console.warn('voices: ' + err + ': English it is');
      return '';
    }
  }

  // Neither needs the game's runtime: started with the page, they overlap the
  // wasm's download and compilation instead of following them.
  var fontsLoading = loadFonts();
  var voicesLoading = fetchVoices();

  // The "play again" picture, drawn from the game's own art.
  function artUrl(name) {
    try {
      return URL.createObjectURL(new Blob([Module.FS.readFile('/assets/' + name)], {type: 'image/png'}));
    } catch (e) {
      return '';
    }
  }
  function preparePlayAgain() {
    document.getElementById('play-again-title').src = artUrl('Title.png');
    document.getElementById('play-again-button').src = artUrl('game_resume_btn.png');
    document.getElementById('play-again-animal-left').src = artUrl('mainscreen_animal1.png');
    document.getElementById('play-again-animal-right').src = artUrl('mainscreen_animal5.png');
  }
  function startAgain(e) {
    if (e) e.preventDefault();
    if (playAgain.hidden) return;
    // The picture stays until a game has really started: one still being
    // wound down refuses, and the next touch tries again.
    if (Module._numberzoo_play_again() === 1) playAgain.hidden = true;
  }
  playAgain.addEventListener('pointerup', startAgain);
  playAgain.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' || e.key === ' ') startAgain(e);
  });

  // --- Scripted runs: the script format of docs/scripted-runs.md ------------
  var run = null;  // the run in progress: {resolve, screenshots}

  function runScript(text, options) {
    options = options || {};
    if (run) return Promise.reject(new Error('a scripted run is already going'));
    return ready.then(function () {
      return new Promise(function (resolve) {
        run = {resolve: resolve, screenshots: {}};
        playAgain.hidden = true;
        var seed = options.seed === undefined ? 0 : Number(options.seed);
        var name = String(options.name || 'script');
        var textPtr = stringToHeap(String(text)), namePtr = stringToHeap(name);
        Module._numberzoo_run(textPtr, namePtr, seed >>> 0);
        Module._free(textPtr);
        Module._free(namePtr);
      });
    });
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

  var args = [];
  var storeUrl = document.querySelector('meta[name="numberzoo-store-url"]');
  if (storeUrl && storeUrl.content) args.push('--store-url', storeUrl.content);
  if (params.get('seed') !== null && /^\d+$/.test(params.get('seed'))) args.push('--seed', params.get('seed'));

  window.Module = {
    canvas: document.getElementById('canvas'),
    noInitialRun: true,
    fonts: {},
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onLogLine: function (level, line) { logLines.push(line); },
    onScreenshot: function (path, url) { if (run) run.screenshots[path] = url; },
    onRunFinished: finishRun,
    onGameEnded: function () {
      playAgain.hidden = false;
      playAgain.focus();
      if (window.numberZoo.onGameEnded) window.numberZoo.onGameEnded();
    },
    onRuntimeInitialized: function () {
      performance.mark('nz-runtime-initialized');
      Promise.all([fontsLoading, voicesLoading]).then(function (done) {
        performance.mark('nz-fonts-voices');
        Module.fonts = done[0];
        var locale = installVoices(done[1]);
        if (locale) args.push('--lang', locale);
        preparePlayAgain();
        loading.hidden = true;
        var script = params.get('script');
        if (script !== null) args.push('--no-game');
        Module.callMain(args);
        performance.mark('nz-main-returned');
        readyResolve();
        // index.html?script=URL&seed=N: the run's results land in
        // numberZoo.lastRun, and the page says so with a 'numberzoo-run' event.
        if (script !== null) {
          fetch(script).then(function (r) {
            if (!r.ok) throw new Error(r.status);
            return r.text();
          }).then(function (text) {
            return runScript(text, {seed: params.get('seed') || 0, name: script});
          }, function () {
            // As the desktop says it of a script file it cannot read.
            var line = script + ': cannot be read';
            console.error(line);
            return {exitCode: 2, dumps: {}, screenshots: {}, audio: [], host: [], log: line + '\n'};
          }).then(function (result) {
            window.numberZoo.lastRun = result;
            window.dispatchEvent(new CustomEvent('numberzoo-run', {detail: result}));
          });
        }
      });
    },
  };

  window.numberZoo = {
    // Resolves once the game has started.
    ready: ready,
    // The engine's log lines so far.
    log: function () { return logLines.join('\n'); },
    // What the speakers do: {unlocked, effects, dropped, music, musicPaused}.
    soundState: function () { return Module.soundState ? Module.soundState() : null; },
    // The peak of sounds mixed through the page's master output (tests).
    mixPeak: function (plan) { return Module.mixPeak(plan); },
    // The peak the speakers got over the last 0.7 s.
    outputPeak: function () { return Module.outputPeak ? Module.outputPeak() : 0; },
    // True while the "play again" picture waits for a touch.
    ended: function () { return !playAgain.hidden; },
    // Runs a script (docs/scripted-runs.md) on a fresh game, silent, as fast
    // as the page can: resolves to {exitCode, dumps: {path: dump},
    // screenshots: {path: PNG data URL}, audio: [...], host: [...], log}. The
    // game that was playing stops; numberZoo.play() starts a new one.
    run: runScript,
    lastRun: null,
    // Milliseconds of game work (input, updates, drawing) of each of the last
    // animation frames, oldest first.
    frameTimes: function () { return (Module.frameTimes || []).slice(); },
    play: function () {
      if (run) return false;
      var started = Module._numberzoo_play_again() === 1;
      if (started) playAgain.hidden = true;
      return started;
    },
  };
})();
