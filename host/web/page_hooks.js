// What the page host tells the page (an emscripten --js-library linked into
// the page's program only): the run's results, the log's lines, each
// animation frame's cost, the scene the player is on, and the game ending
// itself. page.js listens through the Module callbacks named here.
mergeInto(LibraryManager.library, {
  // What each animation frame's game work cost (input, updates and drawing),
  // the last 3600 of them, for the page's benchmark: Module.frameTimes.
  nz_page_frame_time: function(ms) {
    var times = Module['frameTimes'] || (Module['frameTimes'] = []);
    times.push(ms);
    if (times.length > 3600) times.splice(0, times.length - 3600);
  },

  nz_page_log: function(level, text) {
    var line = UTF8ToString(text);
    if (Module['onLogLine']) Module['onLogLine'](level, line);
    if (level >= 3) console.error(line); else if (level === 2) console.warn(line); else console.log(line);
  },

  // A scripted run's results, as one JSON text, to the page.
  nz_page_run_finished: function(json) {
    if (Module['onRunFinished']) Module['onRunFinished'](UTF8ToString(json));
  },

  // The game ended itself: the page shows its "play again" picture.
  nz_page_game_ended: function() {
    if (Module['onGameEnded']) Module['onGameEnded']();
  },

  nz_page_scene: function(name) {
    if (Module['onSceneChange']) Module['onSceneChange'](UTF8ToString(name));
  },
});
