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

// Opens the store page through the application object; false (with one log
// line) when the link is unsafe or the platform cannot open it.
bool openStorePage();

}  // namespace numberzoo
