/*
 * Runs the whole frame loop before returning, so a given finished callback is called once, after
 * the last frame; both pixel requests fail and leave their outputs untouched.
 */
#include "engine/core/null_platform.h"

#include "engine/core/log.h"

namespace engine {

void NullPlatform::runFrameLoop(std::function<bool()> frame, std::function<void()> finished) {
    while (frame()) {
    }
    if (finished) finished();
}

bool NullPlatform::readFrame(std::vector<uint8_t>*, int*, int*) {
    log(LogLevel::Warning, "read frame: the null platform draws no pixels");
    return false;
}

bool NullPlatform::saveScreenshot(const std::string& path) {
    log(LogLevel::Warning, "screenshot %s: the null platform draws no pixels", path.c_str());
    return false;
}

}  // namespace engine
