/*
 * Runs the game from a command line on the SDL platform, in a window or headless with an optional
 * script, and returns the exit status. runNumberZoo checks the options, the script and the log
 * files, then sets up the engine's seed, search paths and store, runs the start hook, creates the
 * platform and view, and launches the application. Frames then come from a ScriptPlayer, a plain
 * tick loop or the platform's frame loop. Observers of audio and host calls write JSON lines to
 * files local to runNumberZoo, and are taken off before the engine is torn down.
 */
#include "host/runner/game_runner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_application.h"
#include "app/settings.h"
#include "bridge/entry_points.h"
#include "bridge/host_call.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/platform/store/sqlite_store.h"
#include "host/runner/json.h"
#include "host/runner/options.h"
#include "host/runner/scene_dump.h"
#include "host/runner/script.h"

#ifndef NZ_ASSET_DIR
#define NZ_ASSET_DIR ""
#endif
#ifndef NZ_VERSION
#define NZ_VERSION "0.0.0"
#endif

namespace numberzoo {

namespace {

using Clock = std::chrono::steady_clock;

std::string executableDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminating zero, so the string is built from the length it returned.
    std::string path(buf, static_cast<size_t>(n));
    // "/usr/bin/numberzoo" gives "/usr/bin", from which findAssetDir reaches
    // /usr/share/numberzoo/assets by way of "..".
    return path.substr(0, path.find_last_of('/'));
}

// The added "/." makes the check fail for a plain file, as only a folder can be entered. Without
// the empty test an empty path would ask about the root folder.
bool isDir(const std::string& path) { return !path.empty() && ::access((path + "/.").c_str(), F_OK) == 0; }

// --assets, else next to an installed program, else the source tree the
// program was built from.
std::string findAssetDir(const Options& o) {
    if (!o.assets.empty()) return o.assets;
    const std::string exe = executableDir();
    for (const std::string& candidate : {exe + "/../share/numberzoo/assets", exe + "/assets", std::string(NZ_ASSET_DIR)}) {
        // Title.png stands for the whole set: a folder without a readable one is passed over and
        // the next candidate tried.
        if (isDir(candidate) && ::access((candidate + "/Title.png").c_str(), R_OK) == 0) return candidate;
    }
    return NZ_ASSET_DIR;
}

// "pt_BR.UTF-8" -> "pt_BR"; empty when unusable.
std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // A variable set to nothing counts as unset. The first one with a value decides, even if
        // it is unusable: LC_ALL=C with LANG=fr_FR gives an empty locale, not French.
        if (!value || !*value) continue;
        std::string code = value;
        code = code.substr(0, code.find_first_of(".@"));
        if (code == "C" || code == "POSIX") return {};
        return isValidLanguageCode(code) ? code : std::string();
    }
    return {};
}

// Voices in the chosen language, looked up file by file: the full locale,
// then the language alone, then the default (English) set.
std::vector<std::string> searchPaths(const std::string& assets, const std::string& locale) {
    std::vector<std::string> paths;
    // "pt_BR" yields lang/pt_BR, lang/pt and then the assets folder. "en_GB" yields lang/en_GB and
    // the assets folder, without lang/en, because the default set is already English. An empty
    // locale or "en" yields the assets folder alone.
    if (!locale.empty() && locale != "en") {
        paths.push_back(assets + "/lang/" + locale);
        const std::string language = locale.substr(0, locale.find_first_of("_-"));
        if (language != locale && language != "en") paths.push_back(assets + "/lang/" + language);
    }
    paths.push_back(assets);
    return paths;
}

// A text file that may be absent: an empty path counts as a successful open, and line and flush
// then do nothing. The caller can pass on each log option without asking whether it was given.
class LineFile {
public:
    bool open(const std::string& path) {
        if (path.empty()) return true;
        out_.open(path, std::ios::out | std::ios::trunc);
        return out_.good();
    }
    bool isOpen() const { return out_.is_open(); }
    void line(const std::string& text) {
        if (out_.is_open()) out_ << text << '\n';
    }
    void flush() {
        if (out_.is_open()) out_.flush();
    }

private:
    std::ofstream out_;
};

// Which fields appear depends on the call, so a reader of the log must expect missing ones.
std::string audioCallJson(double time, const engine::AudioCall& c) {
    JsonObject o;
    o.num("time", time);
    o.str("call", c.call);
    if (!c.file.empty()) o.str("file", c.file);
    if (c.call == "playEffect" || c.call == "playBackgroundMusic") o.boolean("loop", c.loop);
    if (c.call == "playEffect") {
        o.num("pitch", c.pitch);
        o.num("pan", c.pan);
        o.num("gain", c.gain);
        o.num("id", double(c.result));
    } else {
        // Negative means no value here, so a volume of 0 is still written; an id of 0 is left out.
        if (c.volume >= 0) o.num("volume", c.volume);
        if (c.id) o.num("id", c.id);
        if (c.result >= 0) o.num("result", double(c.result));
    }
    return o.text();
}

std::string hostCallJson(double time, const HostCall& c) {
    JsonObject o;
    o.num("time", time);
    o.str("class", c.classPath);
    o.str("method", c.method);
    o.str("signature", c.signature);
    std::string args = "[";
    // The separator goes before every argument but the first; a call without arguments gives "[]".
    for (size_t i = 0; i < c.args.size(); ++i) args += (i ? ", " : "") + jsonString(c.args[i]);
    o.field("args", args + "]");
    o.boolean("found", c.found);
    return o.text();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << text;
    return out.good();
}

// Runs a script frame by frame; false when the game ended itself.
class ScriptPlayer {
public:
    ScriptPlayer(engine::Engine& e, engine::SdlPlatform& p, const std::string& storePath)
        : eng_(e), platform_(p), storePath_(storePath) {}

    // Plays every command; returns the exit status.
    int play(const std::vector<ScriptCommand>& commands) {
        // Commands run in order until one reports that the game has ended. Stopping early that way
        // still gives status 0.
        for (const ScriptCommand& c : commands) {
            if (!run(c)) break;
        }
        return 0;
    }

private:
    // Script positions go through the current view's conversion, so the view must be set before a
    // script plays.
    engine::Vec2 view(float x, float y) { return eng_.sceneManager().getView()->convertToView({x, y}); }

    // One frame; false once the game has ended.
    bool frame() {
        // Tested before the tick so that an ended game is not stepped again, and after it so that
        // the caller stops at the frame that ended it.
        if (eng_.isEnding()) return false;
        eng_.tick();
        return !eng_.isEnding();
    }
    bool frames(long n) {
        for (long i = 0; i < n; ++i) {
            if (!frame()) return false;
        }
        return true;
    }
    // A frame follows every touch, so the press and the release of a tap are never queued for the
    // same frame.
    bool touch(engine::TouchPhase phase, float x, float y) {
        eng_.queueTouch(phase, view(x, y));
        return frame();
    }

    bool run(const ScriptCommand& c) {
        using K = ScriptCommand::Kind;
        switch (c.kind) {
            // Sixty frames to a second, rounded to the nearest: 0.5 s is 30 frames, 0.01 s is 1,
            // and a wait of 0 runs none and succeeds.
            case K::Wait: return frames(std::lround(c.seconds * 60.0));
            case K::Down: return touch(engine::TouchPhase::Began, c.x1, c.y1);
            case K::Move: return touch(engine::TouchPhase::Moved, c.x1, c.y1);
            case K::Up: return touch(engine::TouchPhase::Ended, c.x1, c.y1);
            case K::Tap:
                return touch(engine::TouchPhase::Began, c.x1, c.y1) && touch(engine::TouchPhase::Ended, c.x1, c.y1);
            case K::Drag: {
                if (!touch(engine::TouchPhase::Began, c.x1, c.y1)) return false;
                const long n = std::lround(c.seconds * 60.0);
                // Counting from 1 to n makes the last move land on the end point. Half a second
                // from x 100 to x 400 is 30 moves of 10 each, 32 frames with press and release.
                // When the time rounds to 0 frames the loop is skipped, so nothing is divided by
                // zero and the release follows the press directly.
                for (long i = 1; i <= n; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(n);
                    if (!touch(engine::TouchPhase::Moved, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t))
                        return false;
                }
                return touch(engine::TouchPhase::Ended, c.x2, c.y2);
            }
            case K::Key: {
                // Any key but Back: the letter a.
                const int code = c.backKey ? engine::kKeyBack : 'a';
                // Press and release are queued together and share one frame, unlike a tap.
                eng_.queueKey(code, true);
                eng_.queueKey(code, false);
                return frame();
            }
            case K::Background:
                // Called directly and without a frame, so the switch takes no game time.
                if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
                return true;
            case K::Foreground:
                if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
                return true;
            case K::Host:
                // The command's text goes to ScaleMyView alone; the other three take no argument.
                if (c.name == "ScaleMyView") hostScaleMyView(c.text.c_str());
                if (c.name == "isAdColonyAdAvailable") hostIsAdColonyAdAvailable();
                if (c.name == "AdColonyVideoShown") hostAdColonyVideoShown();
                if (c.name == "saveShareCallback") hostSaveShareCallback();
                return true;
            case K::StoreSet: {
                // Another user of the same file writes and flushes.
                auto other = engine::openSqliteStore(storePath_);
                // The text is converted by the command's type; as a bool, any text but "true"
                // stores false.
                if (c.type == "bool") other->setBool(c.name, c.text == "true");
                if (c.type == "int") other->setInteger(c.name, std::atoi(c.text.c_str()));
                if (c.type == "float") other->setFloat(c.name, std::strtof(c.text.c_str(), nullptr));
                if (c.type == "string") other->setString(c.name, c.text);
                other->flush();
                return true;
            }
            case K::Screenshot:
                // Draws the present state without a tick, so taking a picture does not step the
                // game.
                eng_.render();
                // A failure is logged and the script goes on, with the exit status unchanged; the
                // dump below does the same.
                if (!platform_.saveScreenshot(c.text)) engine::log(engine::LogLevel::Warning, "screenshot %s failed", c.text.c_str());
                return true;
            case K::Dump:
                if (!writeFile(c.text, dumpState())) engine::log(engine::LogLevel::Warning, "dump %s failed", c.text.c_str());
                return true;
        }
        return true;
    }

    engine::Engine& eng_;
    engine::SdlPlatform& platform_;
    std::string storePath_;
};

std::string makeTemporaryStore(std::string* dirOut) {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char dir[] = "/tmp/numberzoo-store-XXXXXX";
    // On failure dirOut stays as it was, empty in runNumberZoo, and removeTemporaryStore then has
    // nothing to do.
    if (!::mkdtemp(dir)) return {};
    *dirOut = dir;
    return std::string(dir) + "/settings.sqlite";
}

void removeTemporaryStore(const std::string& dir) {
    if (dir.empty()) return;
    // SQLite may leave -wal and -shm files beside the database. They have to go first, as rmdir
    // removes only an empty folder; a name that does not exist is simply skipped.
    for (const char* suffix : {"/settings.sqlite", "/settings.sqlite-wal", "/settings.sqlite-shm"}) {
        ::unlink((dir + suffix).c_str());
    }
    ::rmdir(dir.c_str());
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "numberzoo: %s\n%s", why.c_str(), usageText());
    // Refusals made before the game starts share status 2; a display that cannot be opened gives
    // 1.
    return 2;
}

}  // namespace

int runNumberZoo(int argc, char** argv) {
    // Taken first, so that the --timing figures include parsing and start-up.
    const Clock::time_point started = Clock::now();
    const OptionsResult parsed = parseOptions(argc, argv);
    if (!parsed.ok) return usageError(parsed.error);
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("numberzoo %s\n", NZ_VERSION);
        return 0;
    }

    // A bad script stops the run before anything else happens.
    ScriptParseResult script;
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", o.script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        script = parseScript(text.str());
        if (!script.ok) {
            std::fprintf(stderr, "%s:%d: %s\n", o.script.c_str(), script.errorLine, script.error.c_str());
            return 2;
        }
    }
    if (!o.storeUrl.empty() && !isSafeStoreLink(o.storeUrl)) return usageError("--store-url needs an https:// or appstream:// address");
    // Done before the logs are opened: opening truncates them, and a run refused here leaves
    // earlier logs as they were.
    if (!o.assets.empty() && !isDir(o.assets)) return usageError("--assets " + o.assets + " is not a folder");

    // Declared outside the engine's block, because the observers and the log sink write to these
    // by reference while the engine lives.
    LineFile logFile, audioLog, hostLog;
    if (!logFile.open(o.log) || !audioLog.open(o.audioLog) || !hostLog.open(o.hostLog))
        return usageError("a log file cannot be written");

    engine::LogLevel level = engine::LogLevel::Info;
    if (!o.logLevel.empty()) engine::parseLogLevel(o.logLevel, &level);
    if (logFile.isOpen()) {
        // The file gets every line, the console only what the level allows.
        engine::setLogLevel(engine::LogLevel::Debug);
        // The engine's own level now lets everything through, so the captured level does the
        // console's filtering: with error chosen, an info line reaches the file alone.
        engine::setLogSink([&logFile, level](engine::LogLevel l, const std::string& line) {
            logFile.line(std::string("[") + engine::logLevelName(l) + "] " + line);
            if (l >= level) std::fprintf(stderr, "[%s] %s\n", engine::logLevelName(l), line.c_str());
        });
    } else {
        engine::setLogLevel(level);
    }

    int status = 0;
    // Filled only when a temporary store is made, so the cleanup at the end does not touch a store
    // named with --store.
    std::string tempDir;
    {
        engine::Engine eng;
        // A headless run without a seed keeps the engine's own, while a window takes one from the
        // clock and so varies from start to start.
        if (o.seeded) {
            eng.seed(o.seed);
        } else if (!o.headless) {
            eng.seed(static_cast<uint64_t>(Clock::now().time_since_epoch().count()));
        }

        const std::string assets = findAssetDir(o);
        const std::string locale = o.lang.empty() ? localeFromEnvironment() : o.lang;
        eng.files().setSearchPaths(searchPaths(assets, locale));
        engine::log(engine::LogLevel::Debug, "assets: %s, voices: %s", assets.c_str(), locale.empty() ? "en" : locale.c_str());
        if (!o.storeUrl.empty()) setStorePageLink(o.storeUrl);

        std::string storePath = o.store;
        // Headless runs without --store get a throwaway file and neither read nor change the
        // player's settings.
        if (storePath.empty()) storePath = o.headless ? makeTemporaryStore(&tempDir)
                                        : engine::preferencePath("NumberZoo", "NumberZoo", "settings.sqlite");
        eng.setStore(engine::openSqliteStore(storePath));

        // Must come before getInstance: the application is used at once, so it has to exist by
        // then.
        numberzooStartHook();
        engine::Application* app = engine::Application::getInstance();
        // GL attributes have to be set before a context is made, hence ahead of creating the
        // platform.
        app->initGLContextAttrs();

        engine::SdlPlatformConfig config;
        config.headless = o.headless;
        config.fullscreen = o.fullscreen;
        config.renderer = o.renderer;
        config.width = o.width;
        config.height = o.height;
        std::unique_ptr<engine::SdlPlatform> platform = engine::SdlPlatform::create(config, eng);
        if (!platform) {
            std::fprintf(stderr, "numberzoo: no display could be opened (try --headless)\n");
            removeTemporaryStore(tempDir);
            return 1;
        }
        // Sized from the frame the platform reports, so it can be made only once the platform
        // exists.
        eng.sceneManager().setView(engine::View::create("Number Zoo", platform->frameSize()));

        // Both observers are in place before the launch, so that calls made while the application
        // starts are logged too.
        eng.audio().setObserver([&eng, &audioLog](const engine::AudioCall& c) {
            audioLog.line(audioCallJson(eng.now(), c));
        });
        setHostCallObserver([&eng, &hostLog](const HostCall& c) { hostLog.line(hostCallJson(eng.now(), c)); });

        app->applicationDidFinishLaunching();

        if (o.headless) {
            ScriptPlayer player(eng, *platform, storePath);
            // Looks at the commands and not at the option, so a script file without commands runs
            // like no script at all.
            if (script.commands.empty()) {
                // Without a script: ten seconds of the game, then stop.
                for (int i = 0; i < 600 && !eng.isEnding(); ++i) eng.tick();
            } else {
                status = player.play(script.commands);
            }
            if (o.timing) std::printf("headless run: %.1f ms\n",
                                      std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        } else {
            bool firstFrame = true;
            long long redrawnPixels = 0;  // by the software renderer
            platform->runFrameLoop(
                [&] {
                    // Returning false ends the loop, either because pollEvents says so or because
                    // the game has ended itself.
                    if (!platform->pollEvents(app) || eng.isEnding()) return false;
                    eng.tick();
                    if (const engine::SdlSoftwareRenderer* soft = platform->softwareRenderer()) {
                        redrawnPixels += soft->compositor().damagedPixels();
                    }
                    if (firstFrame && o.timing) {
                        std::printf("first frame: %.1f ms after start\n",
                                    std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                        // Flushed so that the line shows at once even when the output goes to a
                        // pipe.
                        std::fflush(stdout);
                    }
                    firstFrame = false;
                    return true;
                },
                [&] {
                    if (!o.timing) return;
                    std::printf("frames: %llu in %.2f s\n", static_cast<unsigned long long>(eng.frameCount()),
                                std::chrono::duration<double>(Clock::now() - started).count());
                    // The count also guards the division below. With 5,000,000 pixels redrawn over
                    // 100 frames of 1000x500, a frame redraws 50,000 of 500,000, printed as 10.0
                    // %.
                    if (platform->softwareRenderer() && eng.frameCount() > 0) {
                        const engine::Size frame = platform->frameSize();
                        std::printf("redrawn: %.1f %% of the window a frame\n",
                                    100.0 * double(redrawnPixels) / double(eng.frameCount()) /
                                        double(frame.width * frame.height));
                    }
                });
        }

        // The observers go first, so calls made while the scenes are purged are not logged.
        setHostCallObserver(nullptr);
        eng.audio().setObserver(nullptr);
        eng.sceneManager().purge();
        // Follows the purge, so that settings written while scenes are taken down are flushed as
        // well.
        eng.store().flush();
        // The platform was created on eng, so it goes while eng still exists.
        platform.reset();
    }
    // The sink stayed in place while the engine was destroyed, so lines logged during that are in
    // the file before this flush.
    logFile.flush();
    audioLog.flush();
    hostLog.flush();
    engine::setLogSink(nullptr);
    // Outside the block, so the engine that held the store is gone before its files are deleted.
    removeTemporaryStore(tempDir);
    return status;
}

}  // namespace numberzoo
