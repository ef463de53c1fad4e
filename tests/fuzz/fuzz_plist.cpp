// The property-list reader on arbitrary bytes: never crashes, and either
// reads the file whole or gives nothing and says where it stopped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/pugixml/plist_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const engine::ValueMap map = engine::parsePlist(text, &error);
    if (!error.empty() && !map.empty()) __builtin_trap();  // half-read
    if (error.empty() && text.find("<dict") == std::string::npos && !map.empty()) __builtin_trap();
    if (!error.empty() && error.compare(0, 5, "byte ") != 0) __builtin_trap();  // no place named
    // Without an error slot the answer is the same.
    if (engine::parsePlist(text, nullptr).size() != map.size()) __builtin_trap();
    return 0;
}
