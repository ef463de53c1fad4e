// The null platform: no window, no events, no pixels. Headless tests and
// tools that drive the engine themselves run on it.
//
// Its frame loop calls the frame back as fast as it can on the calling
// thread; it has no threads of its own, so background jobs run at once.
#pragma once

#include "engine/core/platform.h"

namespace engine {

class NullPlatform : public Platform {
public:
    explicit NullPlatform(Size frameSize) : frameSize_(frameSize) {}

    const char* name() const override { return "null"; }
    Size frameSize() const override { return frameSize_; }
    // No events ever come; true until stop() is called.
    bool pollEvents(Application* app) override { return !stopped_; }
    void runFrameLoop(std::function<bool()> frame, std::function<void()> finished) override;
    // No pixels: false, with one log line.
    bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height) override;
    bool saveScreenshot(const std::string& path) override;

    // The host asks the run to end: pollEvents() answers false from now on.
    void stop() { stopped_ = true; }

private:
    Size frameSize_;
    bool stopped_ = false;
};

}  // namespace engine
