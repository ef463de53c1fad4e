// Services the platform backend provides to the engine and the game: asset
// lookup, opening a link, message boxes, property-list loading.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace engine {

// Finds asset files by name in an ordered list of folders.
class FileLocator {
public:
    void setSearchPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    void addSearchPathFront(const std::string& path) { paths_.insert(paths_.begin(), path); }
    // The full path of the first folder holding `name`; empty when none does.
    // Absolute paths are returned as they are when the file exists.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }

private:
    std::vector<std::string> paths_;
};

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Hands the address to the platform (no shell); false when it cannot.
    virtual bool openURL(const std::string& url);
    // Never blocks a headless run.
    virtual void messageBox(const std::string& title, const std::string& text);
    // Loads a property list into a value map; empty (with one log line) when
    // the file is missing or malformed.
    virtual ValueMap loadPropertyList(const std::string& path);
};

}  // namespace engine
