// What the game asks of the host it runs in: advertisements, the promotion
// pop-up, sharing, a few host settings and messages to the player. The game
// calls these and never learns whether a host answered; the host alone
// decides what, if anything, shows.
//
// The bridge (bridge/) provides the services: the default ones report every
// attempt and reach nothing (a host without a Java VM), and the JNI bridge
// installs its own wherever it is linked in.
#pragma once

#include <string>

namespace numberzoo {

class HostServices {
public:
    virtual ~HostServices() = default;

    // Advertisements.
    virtual void showFullScreenAd() = 0;
    virtual void showBanner(bool show) = 0;
    virtual void showVideoAd() = 0;

    // The promotion pop-up and its more button.
    virtual void showPromotionPopup(bool onHomeScreen) = 0;
    virtual void showMoreButton(bool show) = 0;

    // Sharing: the share sheet for the saved picture, a picture for the gallery.
    virtual void openShareSheet() = 0;
    virtual void saveToGallery(const std::string& path) = 0;

    // Host settings.
    virtual void setMultiTouch(bool on) = 0;
    virtual void setLanguageCode(int code) = 0;

    // A message to the player; never blocks a headless run.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
};

// The services in use.
HostServices& hostServices();
// Installs `services` (kept, not owned); nullptr goes back to the default.
void setHostServices(HostServices* services);
// What a host that installs none gets; the bridge defines it.
HostServices& defaultHostServices();

}  // namespace numberzoo
