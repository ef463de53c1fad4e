// Number Zoo in a browser page: the game on the web platform, started by the
// page (host/web/page.js) once the font and the chosen voices are in place,
// through the start-up every host shares (host/start/game_start.h).
//
// The page's arguments: --lang CODE (the voices the page fetched), --seed N,
// --store-url URL (the rating star's page, https only), --no-game (the page
// runs a script instead). When the game ends itself (the
// exit button, Back on the menu) a page cannot close its tab: the game is
// stopped and let go, and the page shows its "play again" picture, whose
// touch calls numberzoo_play_again(). numberzoo_run() plays a script
// (docs/scripted-runs.md) with the desktop's script player, silent and many
// frames an animation frame, and hands the results to the page.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/web/web_platform.h"
#include "engine/platform/web/web_store.h"
#include "host/start/command_line.h"
#include "host/start/game_start.h"
#include "host/start/json.h"
#include "host/start/run_output.h"
#include "host/runner/script.h"
#include "host/runner/script_player.h"
#include "scenes/common/skeleton.h"

// The page's side of this host (page_hooks.js).
extern "C" {
void nz_page_frame_time(double milliseconds, int draws, double put);
void nz_page_log(int level, const char* text);
void nz_page_run_finished(const char* json);
void nz_page_game_ended();
void nz_page_scene(const char* name);
}

namespace {

constexpr const char* kAssets = "/assets";
// The player's store lives under its own prefix; a scripted run starts on an
// empty one of its own, as on the desktop.
constexpr const char* kPlayerStore = "numberzoo/";
constexpr const char* kRunStore = "numberzoo-run/";
constexpr int kScreenshotWidth = 1024, kScreenshotHeight = 768;
// The game's canvas in index.html.
constexpr const char* kCanvas = "#canvas";

class WebHost : public numberzoo::GameHost {
public:
    WebHost(std::string storePrefix, bool scripted) : prefix_(std::move(storePrefix)), scripted_(scripted) {}
    std::unique_ptr<engine::KeyValueStore> openStore() override { return engine::openWebStore(prefix_); }
    std::unique_ptr<engine::Platform> openPlatform(engine::Engine& eng) override {
        engine::WebPlatformConfig config;
        config.canvas = kCanvas;
        config.unattended = scripted_;
        // A scripted run is silent: its sounds are in its audio log.
        config.audio = !scripted_;
        // The pictures scripted runs compare, at the size the desktop's are.
        config.screenshotWidth = kScreenshotWidth;
        config.screenshotHeight = kScreenshotHeight;
        return engine::WebPlatform::create(config, eng);
    }

private:
    std::string prefix_;
    bool scripted_;
};

// A scripted run's dumps and log lines, kept for the page.
class PageRunOutput : public numberzoo::RunOutput {
public:
    // In the order they were first written (a later dump under the same path
    // replaces the text, as a file would be overwritten).
    bool writeFile(const std::string& path, const std::string& text) override {
        for (auto& kv : dumps) {
            if (kv.first == path) {
                kv.second = text;
                return true;
            }
        }
        dumps.emplace_back(path, text);
        return true;
    }
    void audioLine(const std::string& json) override { audio += json + "\n"; }
    void hostLine(const std::string& json) override { host += json + "\n"; }

    std::vector<std::pair<std::string, std::string>> dumps;
    std::string audio, host;
};

struct Game {
    engine::Engine engine;
    std::unique_ptr<WebHost> host;
    std::unique_ptr<engine::Platform> platform;
    // A scripted run only.
    std::unique_ptr<PageRunOutput> output;
    std::unique_ptr<numberzoo::ScriptPlayer> player;
    std::string log;
    engine::LogSink oldSink;
    engine::LogLevel oldLevel = engine::LogLevel::Info;
    // The scene last told to the page.
    const engine::Scene* sceneTold = nullptr;
};

Game* g_game = nullptr;
numberzoo::GameStartConfig g_config;

engine::WebPlatform& webPlatform(Game& game) { return static_cast<engine::WebPlatform&>(*game.platform); }

Game* g_dying = nullptr;  // ended, let go after the call that ended it

void teardown(Game* game) {
    // The pictures go while their WebGL context is still ours: the next game
    // draws in the same one.
    game->engine.textureCache().removeAll();
    numberzoo::stopGame(game->engine, std::move(game->platform));
    const bool scripted = game->player != nullptr;
    delete game;
    // A scripted run's store goes with it (the store flushed once more above).
    if (scripted) engine::clearWebStore(kRunStore);
}

// A game that ended goes now: before the next one starts, whose platform
// must be the only one.
void releaseEnded() {
    Game* game = g_dying;
    g_dying = nullptr;
    if (game) teardown(game);
}

// Lets go of a game once the call that ended it has returned.
void release(Game* game) {
    if (g_game == game) g_game = nullptr;
    releaseEnded();
    g_dying = game;
    emscripten_async_call([](void*) { releaseEnded(); }, nullptr, 0);
}

void consoleLog(engine::LogLevel level, const std::string& line) { nz_page_log(int(level), line.c_str()); }

// The page takes a new build of itself only where a reload loses nothing (on
// the menu), so it is told each scene the player comes to: its name as the
// dumps give it, "" while a transition runs.
void tellScene(Game& game) {
    const engine::SceneManager& scenes = game.engine.sceneManager();
    const engine::Scene* running = scenes.getRunningScene();
    if (running == game.sceneTold) return;
    game.sceneTold = running;
    const std::string name = scenes.isInTransition() ? std::string() : numberzoo::currentSceneClass(scenes.getRunningScene());
    nz_page_scene(name.c_str());
}

void startGame() {
    releaseEnded();
    auto* game = new Game;
    game->host = std::make_unique<WebHost>(kPlayerStore, false);
    numberzoo::GameStartConfig config = g_config;
    if (!config.seeded) {
        config.seeded = true;
        config.seed = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    }
    game->platform = numberzoo::startGame(game->engine, config, *game->host);
    if (!game->platform) {
        delete game;
        return;
    }
    g_game = game;
    webPlatform(*game).setFrameCostHook(nz_page_frame_time);
    engine::Application* app = engine::Application::getInstance();
    game->platform->runFrameLoop(
        [game, app]() {
            engine::Engine& e = game->engine;
            game->platform->pollEvents(app);
            if (e.isEnding()) return false;
            e.tick();
            tellScene(*game);
            return !e.isEnding();
        },
        [game] {
            game->engine.store().flush();
            webPlatform(*game).gameEnded();
            nz_page_game_ended();
            release(game);
        });
}

// Stops the game on the page at once (a scripted run is starting).
void stopNow() {
    releaseEnded();
    Game* game = g_game;
    g_game = nullptr;
    if (game) teardown(game);
}

// Read by the page with JSON.parse; a byte that is not UTF-8 reaches it as
// U+FFFD, as the page's own reading of the C string would make it.
std::string runResult(int exitCode, const PageRunOutput* output, const std::string& log) {
    numberzoo::Json dumps = numberzoo::Json::object();
    if (output) {
        for (const auto& kv : output->dumps) dumps[kv.first] = kv.second;
    }
    const numberzoo::Json result = {
        {"exitCode", exitCode},
        {"dumps", std::move(dumps)},
        {"audio", output ? output->audio : std::string()},
        {"host", output ? output->host : std::string()},
        {"log", log},
    };
    return numberzoo::jsonText(result);
}

void finishRun(Game* game) {
    engine::setLogSink(game->oldSink);
    engine::setLogLevel(game->oldLevel);
    const std::string result = runResult(0, game->output.get(), game->log);
    release(game);
    nz_page_run_finished(result.c_str());
}

// A run refused before it starts: its one line is its log, exit code 2.
void refuseRun(const std::string& line) {
    nz_page_log(int(engine::LogLevel::Error), line.c_str());
    nz_page_run_finished(runResult(2, nullptr, line + "\n").c_str());
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int numberzoo_play_again() {
    if (g_game) return 0;
    startGame();
    return 1;
}

// The game's WebGL context, made while the page waits for its files
// (WebPlatform::openGraphicsAhead); the game's first frame then finds it made.
extern "C" EMSCRIPTEN_KEEPALIVE void numberzoo_open_graphics() { engine::WebPlatform::openGraphicsAhead(kCanvas); }

// The most of a script the page need hand over: a longer one is refused by
// its length alone (the parser's bound), so the page copies no more.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned numberzoo_script_limit() {
    return static_cast<unsigned>(numberzoo::kMaxScriptBytes + 1);
}

// Plays `length` bytes at `text`, a script named `name` in its error lines,
// with the seed written in `seedText` (as --seed takes it); no text: the page
// could not fetch it.
extern "C" EMSCRIPTEN_KEEPALIVE void numberzoo_run(const char* text, unsigned length, const char* name,
                                                   const char* seedText) {
    // A bad seed or script stops the run before anything else happens, as
    // the desktop refuses them: the game on the page plays on.
    uint64_t seed = 0;
    const std::string badSeed = numberzoo::takeSeed(seedText ? seedText : "", &seed);
    if (!badSeed.empty()) return refuseRun("numberzoo: " + badSeed);
    const std::string scriptName = name ? name : "script";
    if (!text) return refuseRun(numberzoo::scriptFileError(scriptName, "cannot be read"));
    numberzoo::ScriptParseResult script = numberzoo::parseScript(std::string(text, length));
    if (!script.ok) return refuseRun(numberzoo::scriptErrorLine(scriptName, script));
    stopNow();
    auto* game = new Game;
    // The run's log has every line, debug trace included, as --log does.
    game->oldLevel = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    game->oldSink = engine::setLogSink([game](engine::LogLevel level, const std::string& line) {
        game->log += std::string("[") + engine::logLevelName(level) + "] " + line + "\n";
        if (level >= engine::LogLevel::Warning) consoleLog(level, line);
    });
    engine::clearWebStore(kRunStore);
    game->host = std::make_unique<WebHost>(kRunStore, true);
    game->output = std::make_unique<PageRunOutput>();
    numberzoo::GameStartConfig config = g_config;
    config.seeded = true;
    config.seed = seed;
    game->platform = numberzoo::startGame(game->engine, config, *game->host, game->output.get());
    if (!game->platform) {
        engine::setLogSink(game->oldSink);
        engine::setLogLevel(game->oldLevel);
        const std::string result = runResult(1, game->output.get(), game->log);
        delete game;
        nz_page_run_finished(result.c_str());
        return;
    }
    g_game = game;
    webPlatform(*game).setFrameCostHook(nz_page_frame_time);
    game->player = std::make_unique<numberzoo::ScriptPlayer>(game->engine, *game->platform, *game->output,
                                                            *game->host, std::move(script.commands));
    game->platform->runFrameLoop([game]() { return game->player->step(1); }, [game] { finishRun(game); });
}

int main(int argc, char** argv) {
    engine::setLogSink(consoleLog);
    bool play = true;
    g_config.assets = kAssets;
    const std::vector<numberzoo::CommandLineOption> options = {
        {"--no-game", false,
         [&play](const std::string&) {
             play = false;
             return std::string();
         }},
        numberzoo::languageOption(&g_config.locale),
        numberzoo::seedOption(&g_config.seed, &g_config.seeded),
        {"--store-url", true,
         [](const std::string& link) {
             // A link of the page's own that it cannot open is no reason to
             // refuse a child the game: the rating star keeps the default.
             if (numberzoo::isSafeStoreLink(link, numberzoo::StoreLinks::HttpsOnly))
                 g_config.storePageLink = link;
             else
                 engine::log(engine::LogLevel::Warning, "store page link %s refused: the page opens https addresses only",
                             numberzoo::printableExcerpt(link).c_str());
             return std::string();
         }},
    };
    // A page has no exit status to refuse its arguments with: each one the
    // desktop would refuse is logged in the desktop's words and left out, and
    // the game plays without it.
    for (const std::string& why : numberzoo::readCommandLine(argc, argv, options))
        engine::log(engine::LogLevel::Error, "numberzoo: %s", why.c_str());
    if (play) startGame();
    return 0;
}
