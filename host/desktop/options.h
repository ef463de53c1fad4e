// The desktop program's command line.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/sdl/sdl_platform.h"

namespace numberzoo {

// The initial values are what a run gets when an option is absent.
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string script;
    // Tells whether a seed was given, which seed alone cannot, as 0 is also its default.
    bool seeded = false;
    uint64_t seed = 0;
    std::string store;
    std::string assets;
    std::string log;
    std::string audioLog;
    std::string hostLog;
    bool fullscreen = false;
    int width = 1024;
    int height = 768;
    std::string lang;
    // Kept as text after parseOptions has checked it; empty means the default level.
    std::string logLevel;
    std::string storeUrl;
    bool timing = false;
    engine::RendererChoice renderer = engine::RendererChoice::Automatic;
};

struct OptionsResult {
    Options options;
    bool ok = true;
    std::string error;  // one line, when !ok
};

OptionsResult parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace numberzoo
