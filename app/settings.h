// Settings of ours that are not persisted: the address the rating button
// opens. A launcher may replace it (a store of another country, a test page);
// it is checked every time before it is handed to the platform.
#pragma once

#include <string>

namespace numberzoo {

const std::string& storePageLink();
void setStorePageLink(const std::string& link);

// Which links a build hands on: a desktop also opens its software centre's
// page of a component, a browser can open web pages only.
enum class StoreLinks { HttpsOnly, HttpsOrAppStream };

// An https address with a host, or `appstream://` and a component id; never
// whitespace or control characters: the only links a child's tap may hand to
// the platform.
bool isSafeStoreLink(const std::string& link, StoreLinks admitted = StoreLinks::HttpsOrAppStream);

// A reverse-DNS component id as AppStream asks for it: at least three
// dot-separated parts of ASCII letters, digits, '_' and '-', none empty or
// starting with a digit or '-', the domain's two parts in lower case, at most
// 255 characters.
bool isAppStreamComponentId(const std::string& id);

// The vertical scale a new scene takes from the stored "AdScaleRatio" under
// the banner rule. Another party writes it, so it is held to what a banner
// can ask of a scene: infinity or nan would turn every touch into nan, zero
// or less would hide the scene (or turn it over) while touches still act on
// it. Those read as 1 (full height); other values are held to
// [kMinBannerRatio, kMaxBannerRatio].
constexpr float kMinBannerRatio = 0.5f;
constexpr float kMaxBannerRatio = 2.0f;
float bannerScaleRatio(float stored);

// Opens the store page through the application object; false (with one log
// line) when the link is unsafe or the platform cannot open it.
bool openStorePage();

}  // namespace numberzoo
