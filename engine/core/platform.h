// The platform boundary: what a platform (desktop window, browser page,
// headless tests) gives the engine, and the services its backends provide to
// the engine and the game: asset lookup, opening a link, message boxes,
// property-list loading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/types.h"
#include "engine/core/value.h"

namespace engine {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Hands the address to the platform (no shell); false when it cannot.
    virtual bool openURL(const std::string& url);
    // Never blocks an unattended run.
    virtual void messageBox(const std::string& title, const std::string& text);
    // Loads a property list into a value map; empty (with one log line) when
    // the file is missing or malformed.
    virtual ValueMap loadPropertyList(const std::string& path);

    // Files as this platform reaches them (folders on a desktop, the files
    // preloaded with a page in a browser). The plain defaults go through
    // the standard library's files.
    virtual bool isFile(const std::string& path) const;
    // Up to `limit` bytes from the start of the file into `bytes`; false
    // when it cannot be read.
    virtual bool readFile(const std::string& path, std::vector<uint8_t>* bytes, size_t limit = SIZE_MAX) const;
};

// The plain defaults, for code that runs with no engine.
const PlatformServices& plainPlatformServices();

// Finds asset files by name in an ordered list of folders, asking the
// platform's services whether a file is there.
class FileLocator {
public:
    void setSearchPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    // The full path of the first folder holding `name`; empty when none does.
    // Absolute paths are returned as they are when the file exists.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    // Null: the plain defaults.
    void setServices(const PlatformServices* services) { services_ = services; }

private:
    std::vector<std::string> paths_;
    const PlatformServices* services_ = nullptr;
};

class Application;

// A platform: the window or page the game lives in, and the services its
// backends install into the engine (renderer, texture loader, text renderer,
// audio, store, platform services). The SDL platform serves the desktop, the
// web platform a browser page, the null platform headless tests. Nothing
// outside a platform's own folder knows which one runs.
class Platform {
public:
    virtual ~Platform() = default;
    // "sdl", "web", "null": for the log and dumps, never for behaviour.
    virtual const char* name() const = 0;

    // The drawing surface's size in pixels: the frame size the View is made
    // with. The platform keeps the view's frame size in step when it changes.
    virtual Size frameSize() const = 0;

    // Takes every waiting event: touches and keys go to the engine's input
    // queue, going to the background or coming back to `app` (may be null).
    // False once the player closed the window (or the host asked to stop).
    virtual bool pollEvents(Application* app) = 0;

    // Drives the frame loop: calls `frame` once a display frame (pollEvents is
    // the frame's business) until it returns false, then calls `finished`.
    // The desktop blocks here, paced to the clock; a browser returns at once
    // and calls back every animation frame; the null platform runs as fast as
    // it can. Callers must not rely on either: whatever follows the loop goes
    // into `finished`.
    virtual void runFrameLoop(std::function<bool()> frame, std::function<void()> finished) = 0;

    // The last frame drawn, as shown: 4 bytes a pixel (R G B A), rows from
    // the top. False (with one log line) when the platform has no pixels.
    virtual bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height) = 0;
    // Keeps the frame last drawn as a picture of the design size (1024 x 768)
    // under `path` (a file on the desktop, an entry of the run's results in
    // a browser). False when it cannot.
    virtual bool saveScreenshot(const std::string& path) = 0;

    // Background work (decoding pictures while a screen is built). A platform
    // without threads runs each job at once on the calling thread; callers
    // must not share anything but the job's own result with a job.
    virtual unsigned workerCount() const { return 0; }
    virtual void runInBackground(std::function<void()> job) { job(); }
};

}  // namespace engine
