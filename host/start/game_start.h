// The one start-up sequence of the game, for every host: the desktop program,
// the Java host's native start, the monkey, the benchmarks and the browser
// page. A host says where the settings live and which platform draws; the
// order in between (engine, asset and voice folders, store, start hook,
// drawing-surface attributes, platform, view, run logs, launch) is here once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "engine/core/store.h"

namespace numberzoo {

class RunOutput;

// What a host gives the start-up.
class GameHost {
public:
    virtual ~GameHost() = default;
    // The settings store. Called again while the game runs, it opens another
    // user of the same store (scripted runs' `store set`, the monkey's checks).
    virtual std::unique_ptr<engine::KeyValueStore> openStore() = 0;
    // The platform, made once the application object has set the drawing
    // surface's attributes; null (with a line on the host's console) when
    // there is none.
    virtual std::unique_ptr<engine::Platform> openPlatform(engine::Engine& eng) = 0;
};

struct GameStartConfig {
    std::string assets;         // the folder of the game's pictures and sounds
    std::string locale;         // the voices' language ("pt_BR", "fr"); empty or "en": English
    bool seeded = false;        // else the engine's own seed
    uint64_t seed = 0;
    std::string storePageLink;  // empty: the game's own
};

// A letter first, then letters, digits, '_' and '-', at most 16 characters:
// a language code can never name a path outside the asset tree.
bool isValidLanguageCode(const std::string& code);

// The asset folders in lookup order: voices of the full locale, then of its
// language alone, then the default (English) set, file by file.
std::vector<std::string> voiceSearchPaths(const std::string& assets, const std::string& locale);

// Starts the game on `eng`, the globals at their values at load, and
// launches it: the first scene is set up and
// runs at the next tick. With `logs`, every audio-engine call and every
// attempt to reach the Java host becomes a JSON line there until stopGame.
// Null when the host has no platform (nothing is launched then).
std::unique_ptr<engine::Platform> startGame(engine::Engine& eng, const GameStartConfig& config, GameHost& host,
                                            RunOutput* logs = nullptr);

// Ends what startGame began, in the order that leaves nothing behind: logs
// off, scenes let go, the store flushed, the platform closed.
void stopGame(engine::Engine& eng, std::unique_ptr<engine::Platform> platform);

}  // namespace numberzoo
