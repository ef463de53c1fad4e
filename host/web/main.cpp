// Number Zoo in a browser page: the game on the web platform, started by the
// page (host/web/page.js) once the font and the chosen voices are in place.
//
// The page's arguments: --lang CODE (the voices the page fetched), --seed N,
// --no-game (the page runs a script instead).
// When the game ends itself (the exit button, Back on the menu) a page cannot
// close its tab: the game is stopped and let go, and the page shows its
// "play again" picture, whose touch calls numberzoo_play_again().
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "app/globals.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/web/web_glue.h"
#include "engine/platform/web/web_platform.h"
#include "engine/platform/web/web_store.h"

namespace {

constexpr const char* kAssets = "/assets";

struct Game {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::WebPlatform> platform;
};

Game* g_game = nullptr;
std::string g_lang;
uint64_t g_seed = 0;
bool g_seeded = false;

// Voices looked up file by file: the full locale, its language, English.
std::vector<std::string> searchPaths(const std::string& locale) {
    std::vector<std::string> paths;
    if (!locale.empty() && locale != "en") {
        paths.push_back(std::string(kAssets) + "/lang/" + locale);
        const std::string language = locale.substr(0, locale.find_first_of("_-"));
        if (language != locale && language != "en") paths.push_back(std::string(kAssets) + "/lang/" + language);
    }
    paths.push_back(kAssets);
    return paths;
}

void stopGame();

void startGame() {
    auto* game = new Game;
    g_game = game;
    game->engine = std::make_unique<engine::Engine>();
    engine::Engine& eng = *game->engine;
    eng.seed(g_seeded ? g_seed : static_cast<uint64_t>(emscripten_get_now() * 1000.0));
    eng.files().setSearchPaths(searchPaths(g_lang));
    eng.setStore(engine::openWebStore());

    numberzoo::numberzooStartHook();
    engine::Application* app = engine::Application::getInstance();
    app->initGLContextAttrs();
    game->platform = engine::WebPlatform::create(engine::WebPlatformConfig{}, eng);
    if (!game->platform) return;
    eng.sceneManager().setView(engine::View::create("Number Zoo", game->platform->frameSize()));
    app->applicationDidFinishLaunching();

    game->platform->runFrameLoop(
        [game, app]() {
            engine::Engine& e = *game->engine;
            game->platform->pollEvents(app);
            if (e.isEnding()) return false;
            e.tick();
            return !e.isEnding();
        },
        [] { stopGame(); });
}

void stopGame() {
    Game* game = g_game;
    if (!game) return;
    game->engine->sceneManager().purge();
    game->engine->store().flush();
    game->platform->gameEnded();
    // Let go once this frame's call has returned.
    emscripten_async_call(
        [](void* p) {
            auto* g = static_cast<Game*>(p);
            // The pictures go while their WebGL context is still ours: the
            // next game draws in the same one.
            g->engine->textureCache().removeAll();
            g->platform.reset();
            g->engine.reset();
            delete g;
        },
        game, 0);
    g_game = nullptr;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int numberzoo_play_again() {
    if (g_game) return 0;
    // A new game, as if the page had just opened (the globals' load values).
    numberzoo::music = 1;
    numberzoo::effects = 1;
    numberzoo::Which_Type_Game = 0;
    startGame();
    return 1;
}

int main(int argc, char** argv) {
    bool game = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-game")) game = false;
        if (i + 1 >= argc) break;
        if (!std::strcmp(argv[i], "--lang")) g_lang = argv[++i];
        else if (!std::strcmp(argv[i], "--seed")) g_seed = std::strtoull(argv[++i], nullptr, 10), g_seeded = true;
    }
    engine::setLogSink([](engine::LogLevel level, const std::string& line) { nz_web_log(int(level), line.c_str()); });
    // --no-game: the page runs a script first (index.html?script=URL).
    if (game) startGame();
    return 0;
}
