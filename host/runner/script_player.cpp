/*
 * Feeds parsed commands to the engine one after another. step keeps its place in next_ and
 * played_, so a call can stop in the middle of a command and the next call goes on from there. A
 * command with frames goes to playFrame once per frame, which queues the input and then ticks the
 * engine; one without goes to runInstant. touch keeps touchHeld_ up to date, and runInstant reads
 * it when the app goes to the background.
 */
#include "host/runner/script_player.h"

#include <climits>
#include <cstdlib>

#include "bridge/host_entry.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/runner/scene_dump.h"

namespace numberzoo {

// Only the commands are owned. The engine, platform, output and host are kept as references and
// must outlive the player.
ScriptPlayer::ScriptPlayer(engine::Engine& eng, engine::Platform& platform, RunOutput& output, GameHost& host,
                           std::vector<ScriptCommand> commands)
    : eng_(eng), platform_(platform), output_(output), host_(host), commands_(std::move(commands)) {}

long ScriptPlayer::framesOf(const ScriptCommand& c) const { return commandFrames(c); }

void ScriptPlayer::touch(engine::TouchPhase phase, float x, float y) {
    eng_.queueTouch(phase, eng_.sceneManager().getView()->convertToView({x, y}));
    // Began sets the flag, Moved leaves it as it was, and any other phase clears it, so a move
    // without a down does not count as held.
    touchHeld_ = phase == engine::TouchPhase::Began || (touchHeld_ && phase == engine::TouchPhase::Moved);
}

void ScriptPlayer::playFrame(const ScriptCommand& c, long index) {
    using K = ScriptCommand::Kind;
    using P = engine::TouchPhase;
    switch (c.kind) {
        case K::Down: touch(P::Began, c.x1, c.y1); break;
        case K::Move: touch(P::Moved, c.x1, c.y1); break;
        case K::Up: touch(P::Ended, c.x1, c.y1); break;
        case K::Tap: touch(index == 0 ? P::Began : P::Ended, c.x1, c.y1); break;
        case K::Drag: {
            // For 0.05 seconds moves is 3: index 0 presses, 1 to 3 move to 1/3, 2/3 and all of the
            // way, and 4 releases. With 0 seconds moves is 0 and index 1 goes straight to the
            // release, so t never divides by zero.
            const long moves = framesOf(c) - 2;
            if (index == 0) {
                touch(P::Began, c.x1, c.y1);
            } else if (index <= moves) {
                const float t = static_cast<float>(index) / static_cast<float>(moves);
                touch(P::Moved, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t);
            } else {
                touch(P::Ended, c.x2, c.y2);
            }
            break;
        }
        case K::Key: {
            // Any key but Back: the letter a.
            const int code = c.backKey ? engine::kKeyBack : 'a';
            eng_.queueKey(code, true);
            eng_.queueKey(code, false);
            break;
        }
        default: break;  // a wait: time passes
    }
    // Ticks after the input is queued, so that this frame can already act on it.
    eng_.tick();
}

void ScriptPlayer::runInstant(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    engine::Application* app = engine::Application::getInstance();
    switch (c.kind) {
        case K::Background:
            // As every platform does when the app leaves the screen: a touch
            // still down is taken back.
            if (touchHeld_) eng_.queueTouch(engine::TouchPhase::Cancelled, {});
            // Cleared so that a second background command does not cancel the same touch again.
            touchHeld_ = false;
            if (app) app->applicationDidEnterBackground();
            break;
        case K::Foreground:
            if (app) app->applicationWillEnterForeground();
            break;
        case K::Host:
            if (c.name == "ScaleMyView") hostScaleMyView(c.text.c_str());
            if (c.name == "isAdColonyAdAvailable") hostIsAdColonyAdAvailable();
            if (c.name == "AdColonyVideoShown") hostAdColonyVideoShown();
            if (c.name == "saveShareCallback") hostSaveShareCallback();
            break;
        case K::StoreSet: {
            // Another user of the same store writes and flushes.
            std::unique_ptr<engine::KeyValueStore> other = host_.openStore();
            // parseScript lets only these four types through, so exactly one of the lines applies.
            if (c.type == "bool") other->setBool(c.name, c.text == "true");
            if (c.type == "int") other->setInteger(c.name, std::atoi(c.text.c_str()));
            if (c.type == "float") other->setFloat(c.name, std::strtof(c.text.c_str(), nullptr));
            if (c.type == "string") other->setString(c.name, c.text);
            other->flush();
            break;
        }
        case K::Screenshot:
            eng_.render();  // the scene as it is now, not as the last frame left it
            // A failed write is logged and the script goes on.
            if (!platform_.saveScreenshot(c.text))
                engine::log(engine::LogLevel::Warning, "screenshot %s failed", printableExcerpt(c.text, 256).c_str());
            break;
        case K::Dump:
            if (!output_.writeFile(c.text, dumpState()))
                engine::log(engine::LogLevel::Warning, "dump %s failed", printableExcerpt(c.text, 256).c_str());
            break;
        default: break;
    }
}

bool ScriptPlayer::step(long maxFrames) {
    long frames = 0;
    while (!finished_) {
        // Once the game has ended itself nothing more is played.
        if (eng_.isEnding() || next_ == commands_.size()) {
            finished_ = true;
            break;
        }
        const ScriptCommand& c = commands_[next_];
        if (played_ < framesOf(c)) {
            // The limit is tested only when another frame is due, so instant commands after the
            // last allowed frame still run in the same call.
            if (frames == maxFrames) break;
            playFrame(c, played_++);
            ++frames;
            continue;
        }
        // Commands whose frames are all played come through here too; the test keeps them out of
        // runInstant.
        if (framesOf(c) == 0) runInstant(c);
        ++next_;
        played_ = 0;
    }
    return !finished_;
}

void ScriptPlayer::runToEnd() {
    while (step(LONG_MAX)) {
    }
}

}  // namespace numberzoo
