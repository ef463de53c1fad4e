// The property-list readers on arbitrary bytes, the desktop's (pugixml) and
// the engine's own XML parser that the page uses: neither crashes, each
// either reads the file whole or gives nothing and says where it stopped,
// and what the stricter own parser reads the desktop reads to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/xml_parser.h"
#include "engine/platform/pugixml/plist_reader.h"

namespace {

engine::ValueMap readOwn(const std::string& text, std::string* error) {
    return engine::readPropertyList(text, engine::parseXml, error);
}

template <typename Reader>
engine::ValueMap checked(Reader read, const std::string& text, std::string* error) {
    const engine::ValueMap map = read(text, error);
    if (!error->empty() && !map.empty()) __builtin_trap();  // half-read
    if (error->empty() && text.find("<dict") == std::string::npos && !map.empty()) __builtin_trap();
    if (!error->empty() && error->compare(0, 5, "byte ") != 0) __builtin_trap();  // no place named
    // Without an error slot the answer is the same.
    if (read(text, nullptr).size() != map.size()) __builtin_trap();
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string desktopError, ownError;
    const engine::ValueMap desktop = checked(engine::parsePlist, text, &desktopError);
    const engine::ValueMap own = checked(readOwn, text, &ownError);
    if (ownError.empty() && (!desktopError.empty() || engine::Value(own) != engine::Value(desktop))) __builtin_trap();
    return 0;
}
