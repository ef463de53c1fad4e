// Settings of ours that are not persisted: the address the rating button
// opens. A launcher may replace it (a store of another country, a test page);
// it is checked every time before it is handed to the platform.
#pragma once

#include <string>

namespace numberzoo {

const std::string& storePageLink();
void setStorePageLink(const std::string& link);

// An https address with a host and no whitespace or control characters: the
// only kind of link a child's tap may hand to the platform.
bool isSafeStoreLink(const std::string& link);

// Opens the store page through the application object; false (with one log
// line) when the link is unsafe or the platform cannot open it.
bool openStorePage();

}  // namespace numberzoo
