// XML property lists (the dictionary files and the particle files) on the
// desktop: pugixml parses, engine/core/property_list.h decides what the file
// holds, under the rules the page's reader shares.
#pragma once

#include <string>

#include "engine/core/value.h"

namespace engine {

// The top-level dictionary of the file, autoreleased and never null: a
// missing or malformed file gives an empty dictionary and one log line that
// names the file and the byte offset of the fault.
Dictionary* loadPlistDictionary(const std::string& path);

// Parses the text of a property list whose top level is a dictionary. On a
// fault returns an empty map and, if `error` is given, says what and where
// ("byte 120: ...").
ValueMap parsePlist(const std::string& xmlText, std::string* error);

}  // namespace engine
