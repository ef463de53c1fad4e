// The application object: launch, the two lifecycle handlers, the drawing
// surface's attributes, and the banner scaling rule that every scene change
// applies.
#pragma once

#include "app/full_screen_ad.h"
#include "engine/core/application.h"
#include "engine/core/node.h"

namespace numberzoo {

class GameApplication : public engine::Application, public FullScreenAdSource {
public:
    GameApplication() = default;
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    void ShowFullScreenAd() override;
};

// Creates the one application object (once; later calls do nothing). The
// shared library's load hook and the desktop runner both call it.
void numberzooStartHook();

// One run of the settings seeding on the engine's store.
void seedSettings();

// Adapts the outgoing and incoming scenes' vertical scale to a banner
// advertisement; installed as the scene manager's scene-change hook.
void applyBannerRule(engine::Scene* outgoing, engine::Scene* incoming);

}  // namespace numberzoo
