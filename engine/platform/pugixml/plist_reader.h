// XML property lists (the dictionary files and the particle files).
//
// The reader is strict: an element it does not know, a key without a value,
// a duplicated key or an integer that is not written in digits makes the whole
// file unreadable rather than half-read.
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
