// The application object: launch, the two lifecycle handlers, the drawing
// surface's attributes, and the banner scaling rule that every scene change
// applies.
#pragma once

#include "engine/core/application.h"
#include "engine/core/node.h"

namespace numberzoo {

class GameApplication : public engine::Application {
public:
    GameApplication() = default;
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // Asks the host for a full-screen advertisement (app/host_services.h).
    virtual void ShowFullScreenAd();
};

// Creates the one application object (once; later calls do nothing). The
// shared library's load hook and the desktop runner both call it.
void numberzooStartHook();

// Asks the application object, whichever it is, for its full-screen
// advertisement: demoClass::ShowFullScreenAd and the foreground handler.
void requestFullScreenAd();

// One run of the settings seeding on the engine's store.
void seedSettings();

// Adapts the outgoing and incoming scenes' vertical scale to a banner
// advertisement; installed as the scene manager's scene-change hook.
void applyBannerRule(engine::Scene* outgoing, engine::Scene* incoming);

}  // namespace numberzoo
