// A seeded stream of random input played into the real game, in process:
// the game's one launch (GameApplication, the real screens) on the store and
// platform its host gives, then taps, drags, bursts of
// touch phases within one frame, keys, background and foreground, and the
// Java host's entry points with random text, while the game's health is
// checked between events.
//
// An event is one item of the stream: one touch phase, one key press and
// release, one lifecycle change, one entry-point call, or one pause of a few
// frames. When the game ends itself (the exit button, the Back key on the
// menu) the run is torn down and the game launched again on the same store,
// as a child reopening the app would; the stream goes on.
//
// The same seed, event count and store give the same stream and the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace numberzoo {

class GameHost;

struct MonkeyConfig {
    uint64_t seed = 1;
    long events = 10000;
    std::string storePath;  // desktop: empty for a temporary store, removed afterwards
    std::string assets;     // empty: the game's asset folder (the host's default)
    // Limits on what may be alive at once; exceeding one is a failure.
    long maxLiveRefs = 1000;
    size_t maxTimers = 50;
    size_t maxActions = 200;
    double unlockWithin = 2.0;  // seconds after a scene starts running
    long storeCheckEvery = 2000;
    // Every n-th frame is drawn (0: none); drawing on the offscreen driver
    // costs ten times the rest of a frame.
    int renderEvery = 10;
    // Desktop: draw with the software compositor instead of OpenGL.
    bool softwareRenderer = false;
    // Called every `progressEvery` events (long runs print figures).
    long progressEvery = 0;
    std::function<void(long events)> progress;
};

struct MonkeyReport {
    long events = 0;
    long frames = 0;
    long launches = 0;
    long maxLiveRefs = 0;
    size_t maxTimers = 0;
    size_t maxActions = 0;
    double longestLock = 0;           // seconds the input lock held at a stretch
    double slowestUnlock = 0;         // seconds from a scene's start to its first unlocked frame
    std::map<std::string, long> scenes;  // scene class -> scenes started
    std::map<std::string, long> kinds;   // event kind -> events
    long refsAfterTeardown = -1;      // live Ref objects after each run's teardown (all equal)
    double seconds = 0;               // wall time
    std::vector<std::string> failures;  // empty when every invariant held
};

// On the store and platform of `host`; a failure to start is a failure.
MonkeyReport runMonkey(const MonkeyConfig& config, GameHost& host);

// Figures of a report as a few lines of text.
std::string describe(const MonkeyReport& report);

}  // namespace numberzoo
