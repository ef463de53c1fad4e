#include "engine/core/platform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

std::string FileLocator::fullPathFor(const std::string& name) const {
    if (name.empty()) return {};
    const PlatformServices& files = services_ ? *services_ : plainPlatformServices();
    if (std::filesystem::path(name).is_absolute()) return files.isFile(name) ? name : std::string();
    for (const std::string& dir : paths_) {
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
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool PlatformServices::readFile(const std::string& path, std::vector<uint8_t>* bytes, size_t limit) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->clear();
    char chunk[16384];
    while (bytes->size() < limit && in) {
        in.read(chunk, std::streamsize(std::min(sizeof chunk, limit - bytes->size())));
        bytes->insert(bytes->end(), chunk, chunk + in.gcount());
    }
    return !in.bad();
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
