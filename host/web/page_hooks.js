// What the game's side of the page hears from the program (an emscripten
// --js-library linked into the page's program only): the run's results, the
// log's lines, each animation frame's cost, the scene the player is on, and
// the game ending itself. game.js listens through the Module callbacks
// named here and tells the page.
mergeInto(LibraryManager.library, {
  // What each animation frame's game work cost (input, updates and
  // drawing), and what it drew: WebGL draws, or the share of the 2D canvas
  // put.
  nz_page_frame_time: function(ms, draws, put) {
    if (Module['onFrameTime']) Module['onFrameTime'](ms, draws, put);
  },

  nz_page_log: function(level, text) {
    var line = UTF8ToString(text);
    if (Module['onLogLine']) Module['onLogLine'](level, line);
    else if (level >= 3) console.error(line); else if (level === 2) console.warn(line); else console.log(line);
  },

  // A scripted run's results, as one JSON text.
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
