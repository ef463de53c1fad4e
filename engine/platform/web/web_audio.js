// Web Audio for the engine's sound (an emscripten --js-library): music and
// effects from the preloaded files (or from files the page writes in later,
// waited for: whenIn), paused with the page.
// Limitations: a first touch or key (the browsers' autoplay rule) before any
// sound is heard.
// Dependencies: web_page.js (the page's visibility, heapString), the preloaded files (FS), Web Audio.

mergeInto(LibraryManager.library, {
  $nzAudio__deps: ['$nzWeb', '$FS', 'nz_web_sound_state', 'free'],
  // What the page's tests read of the sound once a game is on the page: the
  // mix's peaks, and the state.
  $nzAudio__postset: "nzWeb.onInstall = function() {" +
                     "  Module['mixPeak'] = function(plan) { return nzAudio.mixPeak(plan); };" +
                     "  Module['outputPeak'] = nzAudio.outputPeak;" +
                     "  Module['soundState'] = function() {" +
                     "    var p = _nz_web_sound_state(), text = UTF8ToString(p);" +
                     "    _free(p);" +
                     "    return JSON.parse(text);" +
                     "  };" +
                     "};" +
                     // Making the context takes a while of the page's one
                     // thread (a tenth of a second at a slow tablet's pace),
                     // which the start has none to spare for: the page asks
                     // for it once the menu is drawn (Module.makeSound), or a
                     // first touch does.
                     "Module['makeSound'] = function() { nzAudio.context(); };" +
                     // The game stopped for good (page.js): its sound ends with it.
                     "Module['stopSound'] = function() { nzAudio.stop(); };",
  $nzAudio: {
    ctx: null,
    master: null,   // the master output (output())
    buffers: {},    // path -> {buffer, pending: [callbacks]}
    effects: {},    // id -> {path, loop, pitch, pan, gain, source, node, started, offset, paused}
    music: null,    // {path, loop, source, node, started, offset, paused}
    musicVolume: 1,
    effectsVolume: 1,
    unlocked: false,
    listening: false,  // for the touch that unlocks sound
    dropped: 0,
    context: function() {
      if (nzAudio.ctx) return nzAudio.ctx;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      // Made after the game's start, so a browser that refuses one (too many
      // open, say) leaves the game silent, not broken.
      try {
        nzAudio.ctx = new Context();
      } catch (e) {
        return null;
      }
      nzAudio.master = nzAudio.output(nzAudio.ctx);
      nzWeb.onHidden = nzAudio.setHidden;
      nzAudio.listen();
      if (nzAudio.ctx.state === 'running') nzAudio.onUnlocked();
      return nzAudio.ctx;
    },
    // The browsers start sound only from a touch or a key press that the
    // page is told is one (user activation). Sound counts as unlocked from
    // that event on, so that the touch's own sound is heard; the context
    // runs a moment later. Listened for from the game's start, before the
    // context is made.
    listen: function() {
      if (nzAudio.listening) return;
      nzAudio.listening = true;
      var unlock = function() {
        if (nzAudio.unlocked) return;
        var activation = navigator.userActivation;
        if (activation && !activation.isActive) return;
        var ctx = nzAudio.context();
        if (!ctx) return;
        ctx.resume().catch(function() {});
        nzAudio.onUnlocked();
      };
      ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'].forEach(function(type) {
        window.addEventListener(type, unlock, true);
      });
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
        return nzAudio.whenIn('/assets/' + name).then(function() {
          return new Promise(function(resolve, reject) {
            var bytes = FS.readFile('/assets/' + name);
            probe.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
                                  resolve, function() { reject(new Error(name + ' does not decode')); });
          });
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
    // For good: a closed context plays nothing, and every call on it above
    // stays harmless (its promises' refusals are caught).
    stop: function() {
      var ctx = nzAudio.ctx;
      if (ctx && ctx.state !== 'closed') ctx.close().catch(function() {});
    },
    onUnlocked: function() {
      if (nzAudio.unlocked) return;
      nzAudio.unlocked = true;
      // The looping music is a state, not an event: it starts now.
      var m = nzAudio.music;
      if (m && !m.paused && !m.source) nzAudio.startMusic();
    },
    // Resolves once the file at `path` is in the game's files: a file the
    // page fetches apart from the others (Module.filesComing, a Map from
    // path to a promise that settles once the file is written, or is not
    // coming after all) may still be on its way.
    whenIn: function(path) {
      var coming = Module['filesComing'] && Module['filesComing'].get(path);
      return coming ? coming.then(function() {}, function() {}) : Promise.resolve();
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
      nzAudio.whenIn(path).then(function() {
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
  // The context itself is made later (makeSound, or the first touch).
  nz_web_audio_start: function() {
    if (!(window.AudioContext || window.webkitAudioContext)) return 0;
    nzAudio.listen();
    return 1;
  },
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
