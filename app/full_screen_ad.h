// The one thing the bridge asks of the application object: its full-screen
// advertisement. An interface here, so that the bridge, which the screens
// call, never depends on the application that builds those screens.
#pragma once

#include "engine/core/application.h"

namespace numberzoo {

class FullScreenAdSource {
public:
    virtual ~FullScreenAdSource() = default;
    // Asks the host for a full-screen advertisement (app/host_services.h).
    virtual void ShowFullScreenAd() = 0;
};

// Asks the application object, whichever it is, for its full-screen
// advertisement: demoClass::ShowFullScreenAd and the foreground handler.
inline void requestFullScreenAd() {
    if (auto* app = dynamic_cast<FullScreenAdSource*>(engine::Application::getInstance())) app->ShowFullScreenAd();
}

}  // namespace numberzoo
