// What the desktop gives the game's start-up: settings in an SQLite file and
// the SDL platform, in a window or headless (paced to the clock, or as fast
// as it goes); a temporary settings folder for runs that must leave nothing
// behind; the dumps and logs of a scripted run as files.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_platform.h"
#include "host/start/game_start.h"
#include "host/start/run_output.h"

namespace numberzoo {

// Settings in the SQLite file `storePath`, or in memory when it is empty
// (each store opened is then one of its own).
class DesktopHost final : public GameHost {
public:
    DesktopHost(std::string storePath, engine::SdlPlatformConfig platform)
        : storePath_(std::move(storePath)), platform_(std::move(platform)) {}

    std::unique_ptr<engine::KeyValueStore> openStore() override;
    std::unique_ptr<engine::Platform> openPlatform(engine::Engine& eng) override;

    // The platform last opened, while it lives.
    engine::SdlPlatform* platform() const { return opened_; }

private:
    std::string storePath_;
    engine::SdlPlatformConfig platform_;
    engine::SdlPlatform* opened_ = nullptr;
};

// A settings file in a fresh folder under /tmp, removed with this object.
// The path is empty when no folder could be made.
class TemporaryStore {
public:
    explicit TemporaryStore(const char* prefix);
    ~TemporaryStore();
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
};

// Dumps as files, the logs as files of JSON lines; a log without a file
// name is not kept.
class DesktopRunOutput final : public RunOutput {
public:
    // False when a named log cannot be written.
    bool open(const std::string& audioLog, const std::string& hostLog);
    bool writeFile(const std::string& path, const std::string& text) override;
    void audioLine(const std::string& json) override { line(audio_, json); }
    void hostLine(const std::string& json) override { line(host_, json); }
    void flush();

private:
    static void line(std::ofstream& out, const std::string& text);
    std::ofstream audio_, host_;
};

}  // namespace numberzoo
