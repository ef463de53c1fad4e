/*
 * Resolves asset names to paths and gives the fallback behaviour of the platform services, built
 * on the standard library and the log. A FileLocator asks its installed services, or the one
 * shared plain instance when it has none, whether a candidate is a file. The link, message box and
 * property list defaults just log, so a platform overrides those it can really serve.
 */
#include "engine/core/platform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

std::string FileLocator::fullPathFor(const std::string& name) const {
    if (name.empty()) return {};
    const PlatformServices& files = services_ ? *services_ : plainPlatformServices();
    if (std::filesystem::path(name).is_absolute()) return files.isFile(name) ? name : std::string();
    for (const std::string& dir : paths_) {
        // An empty folder entry tries the name as it stands; "img" and "a.png" give "img/a.png".
        std::string candidate = dir.empty() ? name : dir + "/" + name;
        if (files.isFile(candidate)) return candidate;
    }
    return {};
}

const PlatformServices& plainPlatformServices() {
    static const PlatformServices plain;
    return plain;
}

bool PlatformServices::isFile(const std::string& path) const {
    // With an error_code a failed lookup reads as false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// C's stdio, not a file stream: the game's first file read would otherwise
// set up the streams' locale machinery, a wait at the start of a slow
// tablet's page for nothing the bytes need.
bool PlatformServices::readFile(const std::string& path, std::vector<uint8_t>* bytes, size_t limit) const {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) return false;
    bytes->clear();
    unsigned char chunk[16384];
    while (bytes->size() < limit) {
        // The request shrinks near the limit: with a limit of 20000, a full first read of 16384
        // bytes leaves 3616 to ask for.
        const size_t got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes->size()), in.get());
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (got == 0 || std::feof(in.get()) || std::ferror(in.get())) break;
    }
    return !std::ferror(in.get());
}

bool PlatformServices::openURL(const std::string& url) {
    log(LogLevel::Info, "open link (no platform to open it): %s", url.c_str());
    return false;
}

void PlatformServices::messageBox(const std::string& title, const std::string& text) {
    log(LogLevel::Info, "message box: %s: %s", title.c_str(), text.c_str());
}

ValueMap PlatformServices::loadPropertyList(const std::string& path) {
    log(LogLevel::Warning, "property list \"%s\": no reader on this platform", path.c_str());
    return {};
}

}  // namespace engine
