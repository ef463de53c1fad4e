#include "host/desktop/desktop_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/options.h"
#include "host/start/game_start.h"
#include "host/runner/script.h"
#include "host/runner/script_player.h"

#ifndef NZ_ASSET_DIR
#define NZ_ASSET_DIR ""
#endif
#ifndef NZ_VERSION
#define NZ_VERSION "0.0.0"
#endif

namespace numberzoo {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void rememberStopSignal(int signal) { g_stopSignal = signal; }

// A headless run has no window whose closing ends it: SIGTERM and SIGINT end
// it between two frames, as the end of its script would, so that the game is
// torn down and the store flushed and closed. Installed before SDL starts,
// which then leaves them in place; the previous handlers come back after.
class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = rememberStopSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static int received() { return g_stopSignal; }

private:
    static constexpr int kSignals[2] = {SIGTERM, SIGINT};
    struct sigaction previous_[2] {};
};

using Clock = std::chrono::steady_clock;

std::string executableDir() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

bool isDir(const std::string& path) { return !path.empty() && ::access((path + "/.").c_str(), F_OK) == 0; }

// A settings file that exists must be a plain file: opening a FIFO waits for
// a writer that never comes, and a device is nobody's settings. (A folder in
// its place is the store's own fault to survive: the run keeps its settings
// in memory.)
bool canHoldSettings(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// --assets, else next to an installed program, else the source tree the
// program was built from.
std::string findAssetDir(const Options& o) {
    if (!o.assets.empty()) return o.assets;
    const std::string exe = executableDir();
    for (const std::string& candidate : {exe + "/../share/numberzoo/assets", exe + "/assets", std::string(NZ_ASSET_DIR)}) {
        if (isDir(candidate) && ::access((candidate + "/Title.png").c_str(), R_OK) == 0) return candidate;
    }
    return NZ_ASSET_DIR;
}

// "pt_BR.UTF-8" -> "pt_BR"; empty when unusable.
std::string localeFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string code = value;
        code = code.substr(0, code.find_first_of(".@"));
        if (code == "C" || code == "POSIX") return {};
        return isValidLanguageCode(code) ? code : std::string();
    }
    return {};
}

// The script's text, read no further than one byte past the parser's bound
// (a longer script is refused all the same, and never held whole); false
// with the reason when `path` names nothing to read.
bool readScript(const std::string& path, std::string* text, std::string* why) {
    *why = "cannot be read";
    // Not blocked by a pipe that nobody writes to: a named one without a
    // writer reads as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && ::fcntl(fd, F_SETFL, 0) == 0;
    if (ok && S_ISDIR(st.st_mode)) {
        *why = "is a folder, not a script";
        ok = false;
    }
    char buffer[1 << 16];
    while (ok && text->size() <= kMaxScriptBytes) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kMaxScriptBytes + 1 - text->size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Why `path` cannot take a log, or nothing. Every log is checked before any
// is opened: opening one empties it, and a run refused must leave every file
// as it was.
std::string unwritableLog(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a folder";
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : "cannot be written";
    }
    if (errno != ENOENT) return "cannot be written";
    const size_t slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir {};
    if (::stat(parent.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || ::access(parent.c_str(), W_OK | X_OK) != 0)
        return "cannot be written";
    return {};
}

// One file for two logs would interleave them: the same name, or names of
// one existing file.
bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// A log may not be another log, nor the script or the settings it would
// empty.
std::string badLogs(const Options& o) {
    const std::vector<std::pair<const char*, const std::string*>> files = {
        {"--script", &o.script}, {"--store", &o.store}, {"--log", &o.log}, {"--audio-log", &o.audioLog},
        {"--host-log", &o.hostLog}};
    const size_t firstLog = 2;
    for (size_t i = firstLog; i < files.size(); ++i) {
        const std::string& path = *files[i].second;
        if (path.empty()) continue;
        const std::string why = unwritableLog(path);
        if (!why.empty()) return std::string(files[i].first) + " " + printableExcerpt(path) + " " + why;
        for (size_t j = 0; j < i; ++j) {
            if (!files[j].second->empty() && sameFile(*files[j].second, path))
                return std::string(files[j].first) + " and " + files[i].first + " name the same file";
        }
    }
    return {};
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "numberzoo: %s\n%s", why.c_str(), usageText());
    return 2;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window: fixed steps paced to the clock until the player closes it or
// the game ends itself.
void playInWindow(engine::Engine& eng, engine::SdlPlatform& platform, const Options& o, Clock::time_point started) {
    engine::Application* app = engine::Application::getInstance();
    bool firstFrame = true;
    long long redrawnPixels = 0;  // by the software renderer
    platform.runFrameLoop(
        [&] {
            if (!platform.pollEvents(app) || eng.isEnding()) return false;
            eng.tick();
            if (const engine::SdlSoftwareRenderer* soft = platform.softwareRenderer()) {
                redrawnPixels += soft->compositor().damagedPixels();
            }
            if (firstFrame && o.timing) {
                std::printf("first frame: %.1f ms after start\n", millisecondsSince(started));
                std::fflush(stdout);
            }
            firstFrame = false;
            return true;
        },
        [&] {
            if (!o.timing) return;
            std::printf("frames: %llu in %.2f s\n", static_cast<unsigned long long>(eng.frameCount()),
                        millisecondsSince(started) / 1000.0);
            if (platform.softwareRenderer() && eng.frameCount() > 0) {
                const engine::Size frame = platform.frameSize();
                std::printf("redrawn: %.1f %% of the window a frame\n",
                            100.0 * double(redrawnPixels) / double(eng.frameCount()) /
                                double(frame.width * frame.height));
            }
        });
}

}  // namespace

int runNumberZoo(int argc, char** argv) {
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
        std::string text, why;
        if (!readScript(o.script, &text, &why)) {
            std::fprintf(stderr, "%s\n", scriptFileError(o.script, why).c_str());
            return 2;
        }
        script = parseScript(text);
        if (!script.ok) {
            std::fprintf(stderr, "%s\n", scriptErrorLine(o.script, script).c_str());
            return 2;
        }
    }
    if (!o.storeUrl.empty() && !isSafeStoreLink(o.storeUrl)) return usageError("--store-url needs an https:// or appstream:// address");
    if (!o.assets.empty() && !isDir(o.assets))
        return usageError("--assets " + printableExcerpt(o.assets) + " is not a folder");
    if (!o.store.empty() && !canHoldSettings(o.store)) return usageError("--store names something that is not a file");
    if (const std::string why = badLogs(o); !why.empty()) return usageError(why);

    std::ofstream logFile;
    if (!o.log.empty()) logFile.open(o.log, std::ios::out | std::ios::trunc);
    DesktopRunOutput output;
    if ((!o.log.empty() && !logFile.good()) || !output.open(o.audioLog, o.hostLog))
        return usageError("a log file cannot be written");

    engine::LogLevel level = engine::LogLevel::Info;
    if (!o.logLevel.empty()) engine::parseLogLevel(o.logLevel, &level);
    if (logFile.is_open()) {
        // The file gets every line, the console only what the level allows.
        engine::setLogLevel(engine::LogLevel::Debug);
        engine::setLogSink([&logFile, level](engine::LogLevel l, const std::string& line) {
            logFile << "[" << engine::logLevelName(l) << "] " << line << '\n';
            if (l >= level) std::fprintf(stderr, "[%s] %s\n", engine::logLevelName(l), line.c_str());
        });
    } else {
        engine::setLogLevel(level);
    }

    int status = 0;
    {
        std::optional<StopSignals> stopSignals;
        if (o.headless) stopSignals.emplace();
        std::unique_ptr<TemporaryStore> temporary;
        std::string storePath = o.store;
        if (storePath.empty() && o.headless) {
            temporary = std::make_unique<TemporaryStore>("numberzoo-store");
            storePath = temporary->path();
        } else if (storePath.empty()) {
            storePath = engine::preferencePath("NumberZoo", "NumberZoo", "settings.sqlite");
        }
        engine::SdlPlatformConfig platformConfig;
        platformConfig.unattended = o.headless;
        platformConfig.fullscreen = o.fullscreen;
        platformConfig.renderer = o.renderer;
        platformConfig.width = o.width;
        platformConfig.height = o.height;
        DesktopHost host(storePath, platformConfig);

        GameStartConfig start;
        start.assets = findAssetDir(o);
        start.locale = o.lang.empty() ? localeFromEnvironment() : o.lang;
        start.storePageLink = o.storeUrl;
        // Headless runs replay: without --seed they keep the engine's own.
        start.seeded = o.seeded || !o.headless;
        start.seed = o.seeded ? o.seed : static_cast<uint64_t>(Clock::now().time_since_epoch().count());

        engine::Engine eng;
        std::unique_ptr<engine::Platform> platform = startGame(eng, start, host, &output);
        if (!platform) {
            std::fprintf(stderr, "numberzoo: no display could be opened (try --headless)\n");
            status = 1;
        } else if (o.headless) {
            if (o.script.empty()) {
                // Without a script: ten seconds of the game, then stop.
                for (int i = 0; i < 600 && !eng.isEnding() && !StopSignals::received(); ++i) eng.tick();
            } else {
                ScriptPlayer player(eng, *platform, output, host, std::move(script.commands));
                while (!StopSignals::received() && player.step(1)) {
                }
            }
            if (const int signal = StopSignals::received())
                engine::log(engine::LogLevel::Info, "headless run ended by signal %d", signal);
            if (o.timing) std::printf("headless run: %.1f ms\n", millisecondsSince(started));
        } else {
            // The desktop's loop blocks until the window closes.
            playInWindow(eng, *host.platform(), o, started);
        }
        if (platform) stopGame(eng, std::move(platform));
    }
    logFile.flush();
    output.flush();
    engine::setLogSink(nullptr);
    return status;
}

}  // namespace numberzoo
