// Plays a parsed script into the running game, frame by frame.
//
// The player is resumable: step() runs at most a given number of frames and
// returns, so that a host that cannot block (a browser page's animation
// frame) plays many script frames per display frame and comes back for more;
// runToEnd() is the same in one call. Commands that take no frame (dump,
// screenshot, store set, host, background, foreground) run between frames.
// However the frames are portioned out, a script gives the same run.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "host/start/game_start.h"
#include "host/start/run_output.h"
#include "host/runner/script.h"

namespace numberzoo {

class ScriptPlayer {
public:
    // `host` opens another user of the game's store for `store set`.
    ScriptPlayer(engine::Engine& eng, engine::Platform& platform, RunOutput& output, GameHost& host,
                 std::vector<ScriptCommand> commands);

    // Runs up to `maxFrames` frames; false once the script is over or the
    // game has ended itself.
    bool step(long maxFrames);
    void runToEnd();
    bool finished() const { return finished_; }

private:
    // Frames the current command takes, and one of them.
    long framesOf(const ScriptCommand& c) const;
    void playFrame(const ScriptCommand& c, long index);
    void runInstant(const ScriptCommand& c);
    void touch(engine::TouchPhase phase, float x, float y);

    engine::Engine& eng_;
    engine::Platform& platform_;
    RunOutput& output_;
    GameHost& host_;
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;     // the command under way
    long played_ = 0;     // of its frames
    bool finished_ = false;
    bool touchHeld_ = false;  // down, not yet up
};

}  // namespace numberzoo
