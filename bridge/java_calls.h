// The host services as calls of the Java host's methods (host_classes.h):
// which method each service calls, with which arguments, lives here once;
// an implementation says only how one call is made. The default services
// (no Java VM) report every call as not found and run nothing, so that a
// host without a VM logs the very calls a Java host would receive.
#pragma once

#include <string>
#include <vector>

#include "app/host_services.h"
#include "bridge/host_call.h"
#include "bridge/host_classes.h"

namespace numberzoo {

class HostBridge : public HostServices {
public:
    void showFullScreenAd() override;
    void showBanner(bool show) override;
    void showVideoAd() override;
    void showPromotionPopup(bool onHomeScreen) override;
    void showMoreButton(bool show) override;
    void openShareSheet() override;
    void saveToGallery(const std::string& path) override;
    void setMultiTouch(bool on) override;
    void setLanguageCode(int code) override;
    // The engine's message box: the platform's own, or a log line.
    void showMessage(const std::string& title, const std::string& text) override;

protected:
    // One static method with string arguments (the only kind the host takes);
    // whatever it returns is dropped.
    virtual void callStatic(const host::Method& method, const std::vector<std::string>& args = {}) = 0;
    // `method` on the object the static `getter` hands back; nothing when it
    // hands back none.
    virtual void callOnObject(const host::Method& getter, const host::Method& method) = 0;

    // The report of one attempt, before it is made.
    static HostCall describe(const host::Method& method, const std::vector<std::string>& args, bool isStatic);
};

// A host without a Java VM: every call is reported as not found and nothing
// runs; an object-returning getter finds nothing to call the method on.
class LoggingHostServices final : public HostBridge {
protected:
    void callStatic(const host::Method& method, const std::vector<std::string>& args) override;
    void callOnObject(const host::Method& getter, const host::Method& method) override;
};

}  // namespace numberzoo
