/*
 * Gives the game's start-up its settings store and SDL platform, and handles a run's files: a
 * throwaway settings folder, dumps, and logs that take lines only once opened.
 */
#include "host/desktop/desktop_host.h"

#include <stdlib.h>
#include <unistd.h>

#include "engine/platform/sqlite/sqlite_store.h"

namespace numberzoo {

std::unique_ptr<engine::KeyValueStore> DesktopHost::openStore() {
    return storePath_.empty() ? engine::createMemoryStore() : engine::openSqliteStore(storePath_);
}

std::unique_ptr<engine::Platform> DesktopHost::openPlatform(engine::Engine& eng) {
    std::unique_ptr<engine::SdlPlatform> platform = engine::SdlPlatform::create(platform_, eng);
    // Read before the return hands ownership to the caller; null when create gave nothing.
    opened_ = platform.get();
    return platform;
}

TemporaryStore::TemporaryStore(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp fills in the X's in place; on failure both paths stay empty and the destructor does
    // nothing.
    if (!::mkdtemp(pattern.data())) return;
    dir_ = pattern;
    path_ = dir_ + "/settings.sqlite";
}

TemporaryStore::~TemporaryStore() {
    if (dir_.empty()) return;
    // rmdir takes only an empty folder, so SQLite's side files must go first.
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path_ + suffix).c_str());
    ::rmdir(dir_.c_str());
}

bool DesktopRunOutput::open(const std::string& audioLog, const std::string& hostLog) {
    auto openLog = [](std::ofstream& out, const std::string& path) {
        if (path.empty()) return true;
        out.open(path, std::ios::out | std::ios::trunc);
        return out.good();
    };
    // An empty name succeeds with its stream closed, so line() drops its text; a failed audio log
    // leaves the host log unopened.
    return openLog(audio_, audioLog) && openLog(host_, hostLog);
}

bool DesktopRunOutput::writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    out << text;
    return out.good();
}

void DesktopRunOutput::line(std::ofstream& out, const std::string& text) {
    if (out.is_open()) out << text << '\n';
}

void DesktopRunOutput::flush() {
    if (audio_.is_open()) audio_.flush();
    if (host_.is_open()) host_.flush();
}

}  // namespace numberzoo
