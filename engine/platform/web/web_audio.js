// The engine's sound, the program's half (an emscripten --js-library): every
// call is a message to the page's half (engine/platform/web/page/sound.js),
// which holds Web Audio on the page's thread, where the browser has it (a
// worker has none). With the first call that names a file go its bytes,
// read from the game's files once they are in (whenIn); the page's half
// asks for them again once it has let the sound go. What the engine asks
// and must be told at once (is it playing, is sound unlocked) is answered
// from what the page's half last said.
// Dependencies: web_page.js (the link to the page, heapString), the game's files (FS).

mergeInto(LibraryManager.library, {
  $nzSound__deps: ['$nzWeb', '$FS'],
  $nzSound__postset: 'nzWeb.handlers.sound = nzSound.receive;',
  $nzSound: {
    available: true,  // the page has Web Audio (it says so first)
    unlocked: false,  // a touch unlocked sound, as the page last said
    effects: {},      // id -> true until the page says it ended, or the engine stops it
    music: null,      // {serial, ended}
    serial: 0,        // the music's plays, so that the end of an old one is not taken for the new one's
    named: {},        // path -> true once its bytes went with a call
    send: function(message, transfer) {
      message.to = 'sound';
      nzWeb.toPage(message, transfer);
    },
    // Resolves once the file at `path` is in the game's files: a file the
    // page fetches apart from the others (Module.filesComing, a Map from
    // path to a promise that settles once the file is written, or is not
    // coming after all) may still be on its way.
    whenIn: function(path) {
      var coming = Module['filesComing'] && Module['filesComing'].get(path);
      return coming ? coming.then(function() {}, function() {}) : Promise.resolve();
    },
    // The file's bytes, a copy of their own handed over whole; null when it
    // cannot be read (the page's half says so in the log, and stays silent).
    sendFile: function(path) {
      nzSound.whenIn(path).then(function() {
        var bytes = null;
        try {
          var read = FS.readFile(path);
          bytes = read.byteOffset === 0 && read.byteLength === read.buffer.byteLength ? read.buffer
                                                                                      : read.slice().buffer;
        } catch (e) {}
        nzSound.send({op: 'file', path: path, bytes: bytes}, bytes ? [bytes] : []);
      });
    },
    // Sent after the call that names it, so the page's half knows it comes.
    naming: function(path) {
      if (nzSound.named[path]) return;
      nzSound.named[path] = true;
      nzSound.sendFile(path);
    },
    receive: function(m) {
      if (m.op === 'hello') nzSound.available = !!m.available;
      else if (m.op === 'unlocked') nzSound.unlocked = true;
      else if (m.op === 'ended') delete nzSound.effects[m.id];
      else if (m.op === 'musicEnded' && nzSound.music && nzSound.music.serial === m.serial) nzSound.music.ended = true;
      else if (m.op === 'want') nzSound.sendFile(String(m.path));
      else if (m.op === 'log') _nz_web_log_line(m.level, nzWeb.heapString(String(m.line)));
    },
  },

  nz_web_audio_start__deps: ['$nzSound'],
  // The page's half listens for the touch that unlocks sound from now on;
  // it makes the context later (once the menu is drawn, or that touch).
  nz_web_audio_start: function() {
    if (!nzSound.available) return 0;
    nzSound.send({op: 'start'});
    return 1;
  },
  nz_web_audio_unlocked__deps: ['$nzSound'],
  nz_web_audio_unlocked: function() { return nzSound.unlocked ? 1 : 0; },

  nz_web_music_play__deps: ['$nzSound'],
  nz_web_music_play: function(path, loop) {
    var file = UTF8ToString(path);
    nzSound.music = {serial: ++nzSound.serial, ended: false};
    nzSound.send({op: 'music', path: file, loop: !!loop, serial: nzSound.serial});
    nzSound.naming(file);
  },
  nz_web_music_stop__deps: ['$nzSound'],
  nz_web_music_stop: function() {
    nzSound.music = null;
    nzSound.send({op: 'musicStop'});
  },
  nz_web_music_pause__deps: ['$nzSound'],
  nz_web_music_pause: function() { nzSound.send({op: 'musicPause'}); },
  nz_web_music_resume__deps: ['$nzSound'],
  nz_web_music_resume: function() { nzSound.send({op: 'musicResume'}); },
  nz_web_music_volume__deps: ['$nzSound'],
  nz_web_music_volume: function(v) { nzSound.send({op: 'musicVolume', volume: v}); },
  nz_web_music_playing__deps: ['$nzSound'],
  nz_web_music_playing: function() {
    // Paused music still counts, as on the desktop.
    return nzSound.music && !nzSound.music.ended ? 1 : 0;
  },

  // 1 when sound is unlocked as far as the page last said; 0 when the
  // effect is about to be dropped because it is locked. The page's half
  // decides as the call reaches it: the touch that unlocks sound may be on
  // its way, and its own sound is then heard. The effect counts as playing
  // until the page says it ended (dropped, not decoded, or over).
  nz_web_effect_play__deps: ['$nzSound'],
  nz_web_effect_play: function(id, path, loop, pitch, pan, gain) {
    var file = UTF8ToString(path);
    nzSound.effects[id] = true;
    nzSound.send({op: 'effect', id: id, path: file, loop: !!loop, pitch: pitch, pan: pan, gain: gain});
    nzSound.naming(file);
    return nzSound.unlocked ? 1 : 0;
  },
  nz_web_effect_stop__deps: ['$nzSound'],
  nz_web_effect_stop: function(id) {
    delete nzSound.effects[id];
    nzSound.send({op: 'effectStop', id: id});
  },
  nz_web_effects_stop_all__deps: ['$nzSound'],
  nz_web_effects_stop_all: function() {
    nzSound.effects = {};
    nzSound.send({op: 'effectsStop'});
  },
  nz_web_effects_pause_all__deps: ['$nzSound'],
  nz_web_effects_pause_all: function() { nzSound.send({op: 'effectsPause'}); },
  nz_web_effects_resume_all__deps: ['$nzSound'],
  nz_web_effects_resume_all: function() { nzSound.send({op: 'effectsResume'}); },
  nz_web_effects_volume__deps: ['$nzSound'],
  nz_web_effects_volume: function(v) { nzSound.send({op: 'effectsVolume', volume: v}); },
  nz_web_effect_playing__deps: ['$nzSound'],
  nz_web_effect_playing: function(id) { return nzSound.effects[id] ? 1 : 0; },
  nz_web_sound_preload__deps: ['$nzSound'],
  nz_web_sound_preload: function(path) {
    var file = UTF8ToString(path);
    nzSound.send({op: 'preload', path: file});
    nzSound.naming(file);
  },
  // The page's half lets go of the sounds nothing plays; the music's stays.
  nz_web_sounds_release_idle__deps: ['$nzSound'],
  nz_web_sounds_release_idle: function() { nzSound.send({op: 'releaseIdle'}); },
});
