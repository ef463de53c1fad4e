// The game's sound, the page's half: Web Audio lives on the page's thread
// (a worker has none), wherever the game's program runs. The program's half
// (engine/platform/web/web_audio.js) sends every call of the engine's sound
// here as a message, and the file bytes with the first call that names a
// file; this half answers with what the program must know at once when the
// engine asks (an effect ended or was dropped, the music ended, sound
// unlocked), asks it for a file's bytes again once it has let the sound go,
// and sends it the lines for the game's log. Nothing here reads the
// program's memory or files: the two halves share only their messages.
//
// The context is made once the page asks (make(), once the menu is drawn),
// or by the first touch if it is sooner; until a touch or a key unlocks
// sound every effect is dropped, not saved up, and the looping music starts
// with that touch. The page tells this half when it is hidden (setHidden).
// Limitations: an effect asked for before its file is decoded starts a few
// milliseconds late (the first time only).
// Dependencies: Web Audio; a link to the program (toGame, messages {to: 'sound', op, ...}).
'use strict';

// `toGame(message, transfer)` posts to the program; the returned object's
// `receive` takes the program's messages for 'sound'. A global of the
// page's, for page.js to make.
function numberZooSound(toGame) {
  var Context = window.AudioContext || window.webkitAudioContext;
  var ctx = null;
  var master = null;   // the master output (output())
  var buffers = {};    // path -> {buffer, bytes, pending: [callbacks], decoded}
  var coming = {};     // path -> true while its bytes are on their way from the program
  var probes = {};     // path -> [callbacks]: mixPeak's reads, each wanting its own bytes
  var effects = {};    // id -> {path, loop, pitch, pan, gain, source, node, started, offset, paused, buffer}
  var music = null;    // {path, loop, serial, source, node, started, offset, paused, ended}
  var musicVolume = 1;
  var effectsVolume = 1;
  var unlocked = false;
  var listening = false;  // for the touch that unlocks sound
  var dropped = 0;
  var stopped = false;    // the game stopped for good: nothing sounds or is said again

  function tell(message, transfer) {
    if (stopped) return;
    message.to = 'sound';
    toGame(message, transfer);
  }
  // Into the game's log, as the program's own lines are.
  function log(line) { tell({op: 'log', level: 2, line: line}); }

  // Made after the game's start, so a browser that refuses one (too many
  // open, say) leaves the game silent, not broken.
  function context() {
    if (ctx || stopped) return ctx;
    if (!Context) return null;
    try {
      ctx = new Context();
    } catch (e) {
      return null;
    }
    master = output(ctx);
    listen();
    if (ctx.state === 'running') onUnlocked();
    return ctx;
  }

  // The browsers start sound only from a touch or a key press that the page
  // is told is one (user activation). Sound counts as unlocked from that
  // event on, so that the touch's own sound is heard: the program's play for
  // it reaches this half later, and is judged here, not by the program's
  // copy of the state. The context runs a moment later. Listened for from
  // the game's start, before the context is made.
  function listen() {
    if (listening) return;
    listening = true;
    var unlock = function () {
      if (unlocked || stopped) return;
      var activation = navigator.userActivation;
      if (activation && !activation.isActive) return;
      var made = context();
      if (!made) return;
      made.resume().catch(function () {});
      onUnlocked();
    };
    ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click'].forEach(function (type) {
      window.addEventListener(type, unlock, true);
    });
  }

  function onUnlocked() {
    if (unlocked) return;
    unlocked = true;
    tell({op: 'unlocked'});
    // The looping music is a state, not an event: it starts now.
    if (music && !music.paused && !music.source) startMusic();
  }

  // The master output every sound goes through: 6 dB of headroom, then a
  // limiter (a fast compressor with a hard knee) so that a child's taps, a
  // voice, the success chime and the music at once, never clip. The
  // desktop's mix has the same headroom and a limiter of its own.
  function output(audio) {
    var headroom = audio.createGain();
    headroom.gain.value = 0.5;
    var limiter = audio.createDynamicsCompressor();
    limiter.threshold.value = -12;
    limiter.knee.value = 0;
    limiter.ratio.value = 20;
    limiter.attack.value = 0.001;
    limiter.release.value = 0.1;
    headroom.connect(limiter);
    limiter.connect(audio.destination);
    // What the speakers get, for the page's tests (the last 0.7 s).
    var tap = audio.createAnalyser();
    tap.fftSize = 32768;
    limiter.connect(tap);
    headroom.tap = tap;
    return headroom;
  }

  // The peak of the master output over its last 0.7 s (0 before sound).
  function outputPeak() {
    var tap = master && master.tap;
    if (!tap) return 0;
    var data = new Float32Array(tap.fftSize), peak = 0;
    tap.getFloatTimeDomainData(data);
    for (var i = 0; i < data.length; i++) peak = Math.max(peak, Math.abs(data[i]));
    return peak;
  }

  // A file's bytes from the program: with the first call that named it, or
  // because this half asked for them (want). Each of mixPeak's reads gets a
  // copy of its own (decoding takes the bytes away); the sound's entry the
  // bytes themselves, kept until a play decodes them or the screen lets
  // them go.
  function filed(path, bytes) {
    delete coming[path];
    var readers = probes[path] || [];
    delete probes[path];
    var entry = buffers[path];
    var forEntry = !entry || (entry.pending && !entry.decoding);
    readers.forEach(function (read, i) {
      read(bytes && (forEntry || i < readers.length - 1) ? bytes.slice(0) : bytes);
    });
    if (!forEntry) return;
    if (!entry) {
      buffers[path] = {buffer: null, bytes: bytes, pending: null, decoded: false};
      return;
    }
    decodeBytes(path, entry, bytes);
  }
  function want(path) {
    if (coming[path]) return;
    coming[path] = true;
    tell({op: 'want', path: path});
  }
  // A message naming a file the program has not named before: its bytes
  // follow it.
  var named = {};
  function naming(path) {
    if (named[path]) return;
    named[path] = true;
    coming[path] = true;
  }

  // Calls back with the decoded sound (null when it cannot be decoded).
  function decode(path, done) {
    var entry = buffers[path];
    if (entry && entry.decoded) return done(entry.buffer);
    if (entry && entry.pending) return entry.pending.push(done);
    var bytes = entry ? entry.bytes : undefined;
    entry = buffers[path] = {buffer: null, bytes: null, pending: [done], decoded: false};
    if (bytes !== undefined) decodeBytes(path, entry, bytes);
    else want(path);
  }
  function decodeBytes(path, entry, bytes) {
    entry.decoding = true;
    var finish = function (buffer) {
      var waiting = entry.pending;
      entry.buffer = buffer;
      entry.pending = null;
      entry.decoded = true;
      for (var i = 0; i < waiting.length; i++) waiting[i](buffer);
    };
    var audio = context();
    if (!audio || !bytes) {
      log('sound ' + path + ' cannot be read: it stays silent');
      return finish(null);
    }
    var failed = function () {
      log('sound ' + path + ' cannot be decoded: it stays silent');
      finish(null);
    };
    var decoding = audio.decodeAudioData(bytes, finish, failed);
    // Told through `failed`; not an unhandled refusal besides.
    if (decoding && decoding.catch) decoding.catch(function () {});
  }

  // The peak of what the master output makes of `plan` ({music: volume,
  // effects: [file names]}), rendered offline through the same output: the
  // music from its start, the effects so that their peaks fall on the same
  // sample, the worst case. Resolves to {peak, inputs: [each effect's own
  // peak]}, levels 0..1.
  function mixPeak(plan) {
    var rate = 44100, probe = new OfflineAudioContext(2, rate, rate);
    var read = function (name) {
      var path = '/assets/' + name;
      return new Promise(function (resolve, reject) {
        (probes[path] = probes[path] || []).push(function (bytes) {
          if (!bytes) return reject(new Error(name + ' cannot be read'));
          probe.decodeAudioData(bytes, resolve, function () { reject(new Error(name + ' does not decode')); });
        });
        tell({op: 'want', path: path});
      });
    };
    var peakOf = function (buffer) {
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
    return Promise.all(names.map(read)).then(function (decoded) {
      var musicBuffer = plan.music ? decoded.pop() : null;
      var peaks = decoded.map(peakOf), latest = 0;
      peaks.forEach(function (p) { latest = Math.max(latest, p.at); });
      var mix = new OfflineAudioContext(2, latest + rate, rate), out = output(mix);
      var play = function (buffer, when, volume, loop) {
        var source = mix.createBufferSource(), gain = mix.createGain();
        source.buffer = buffer;
        source.loop = loop;
        gain.gain.value = volume;
        source.connect(gain);
        gain.connect(out);
        source.start(when);
      };
      if (musicBuffer) play(musicBuffer, 0, plan.music, true);
      decoded.forEach(function (b, i) { play(b, (latest - peaks[i].at) / rate, effectsVolume, false); });
      return mix.startRendering().then(function (mixed) {
        return {peak: peakOf(mixed).level, inputs: peaks.map(function (p) { return p.level; })};
      });
    });
  }

  // Starts `e` (an effect or the music) from its offset, through a gain node
  // (and a panner for effects).
  function start(e, buffer, volume, onEnded) {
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
    last.connect(master);
    source.onended = function () { if (e.source === source) onEnded(); };
    var offset = e.offset % buffer.duration || 0;
    source.start(0, offset);
    e.source = source;
    e.node = gain;
    e.started = ctx.currentTime - offset / (e.pitch || 1);
  }
  function halt(e) {
    if (!e || !e.source) return;
    var source = e.source;
    e.offset = (ctx.currentTime - e.started) * (e.pitch || 1);
    e.source = null;
    try { source.stop(); } catch (err) { /* never started */ }
    source.disconnect();
  }
  function startMusic() {
    var m = music;
    decode(m.path, function (buffer) {
      if (music !== m || m.paused || m.source || !buffer || !unlocked) return;
      start(m, buffer, musicVolume, function () {
        m.source = null;
        m.ended = true;
        tell({op: 'musicEnded', serial: m.serial});
      });
    });
  }
  function effectGone(id) {
    delete effects[id];
    tell({op: 'ended', id: id});
  }
  function startEffect(id, e) {
    start(e, e.buffer, effectsVolume * e.gain, function () { effectGone(id); });
  }

  // Whether the browser has Web Audio at all: without it the game plays with
  // no sound engine. Told first, before the program can ask.
  tell({op: 'hello', available: Boolean(Context)});

  // The program's calls, by name (web_audio.js sends them).
  var calls = {
    start: function () { listen(); },
    file: function (m) { filed(m.path, m.bytes); },
    music: function (m) {
      halt(music);
      music = {path: m.path, loop: m.loop, serial: m.serial, offset: 0, paused: false, source: null, ended: false};
      if (unlocked) startMusic();
    },
    musicStop: function () {
      halt(music);
      music = null;
    },
    musicPause: function () {
      if (!music || music.paused) return;
      music.paused = true;
      halt(music);
    },
    musicResume: function () {
      if (!music || !music.paused) return;
      music.paused = false;
      if (unlocked) startMusic();
    },
    musicVolume: function (m) {
      musicVolume = m.volume;
      if (music && music.node) music.node.gain.value = m.volume;
    },
    // Dropped while sound is locked: a child must not hear a burst of old
    // sounds on the first touch.
    effect: function (m) {
      if (!unlocked) {
        dropped++;
        tell({op: 'ended', id: m.id});
        return;
      }
      var e = {path: m.path, loop: m.loop, pitch: m.pitch, pan: m.pan, gain: m.gain, offset: 0, paused: false,
               source: null};
      effects[m.id] = e;
      decode(e.path, function (buffer) {
        if (effects[m.id] !== e) return;
        if (!buffer) return effectGone(m.id);
        e.buffer = buffer;
        if (!e.paused) startEffect(m.id, e);
      });
    },
    effectStop: function (m) {
      halt(effects[m.id]);
      delete effects[m.id];
    },
    effectsStop: function () {
      for (var id in effects) halt(effects[id]);
      effects = {};
    },
    effectsPause: function () {
      for (var id in effects) {
        effects[id].paused = true;
        halt(effects[id]);
      }
    },
    effectsResume: function () {
      for (var id in effects) {
        var e = effects[id];
        if (!e.paused) continue;
        e.paused = false;
        if (e.buffer && unlocked) startEffect(id, e);
      }
    },
    effectsVolume: function (m) {
      effectsVolume = m.volume;
      for (var id in effects) {
        var e = effects[id];
        if (e.node) e.node.gain.value = m.volume * e.gain;
      }
    },
    preload: function (m) { decode(m.path, function () {}); },
    // Lets go of the sounds nothing plays (decoded, or bytes not decoded
    // yet); the music's stays.
    releaseIdle: function () {
      var used = {};
      for (var id in effects) used[effects[id].path] = true;
      if (music) used[music.path] = true;
      for (var path in buffers) {
        if (!used[path] && !buffers[path].pending) delete buffers[path];
      }
    },
  };

  return {
    receive: function (m) {
      if (stopped || !calls[m.op]) return;
      if (m.op !== 'file' && m.path) naming(m.path);
      calls[m.op](m);
    },
    // Making the context takes a while of the page's one thread (a tenth of
    // a second at a slow tablet's pace), which the start has none to spare
    // for: the page asks for it once the menu is drawn, or a first touch
    // makes it.
    make: function () { context(); },
    // The page hidden: the speakers rest until it is shown again. Once a
    // touch unlocked it, sound stays allowed meanwhile (sources wait for the
    // context's return).
    setHidden: function (hidden) {
      if (!ctx || !unlocked) return;
      if (hidden) ctx.suspend().catch(function () {});
      else ctx.resume().catch(function () {});
    },
    // For good (the game's program stopped): a closed context plays nothing,
    // and every call on it stays harmless (its promises' refusals are
    // caught).
    stop: function () {
      stopped = true;
      if (ctx && ctx.state !== 'closed') ctx.close().catch(function () {});
    },
    // What the speakers really do, for the page's tests: sound unlocked, the
    // effects sounding and those dropped while locked, the music sounding.
    state: function () {
      var sounding = 0;
      for (var id in effects) if (effects[id].source) sounding++;
      return {unlocked: unlocked, effects: sounding, dropped: dropped,
              music: Boolean(music && music.source), musicPaused: Boolean(music && music.paused),
              musicVolume: musicVolume, effectsVolume: effectsVolume,
              contextState: ctx ? ctx.state : 'none'};
    },
    mixPeak: mixPeak,
    outputPeak: outputPeak,
  };
}
