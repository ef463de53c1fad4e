// The one kind of web address a child's tap may hand to a browser or a
// desktop's opener: "https://", a host right after it, and no whitespace or
// control character anywhere (nothing that could start a second argument, a
// second header line or a hidden part of the address).
#pragma once

#include <string>

namespace engine {

bool isPlainHttpsLink(const std::string& link);

}  // namespace engine
