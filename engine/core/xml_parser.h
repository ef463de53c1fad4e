// An XML parser of the engine's own, for the property lists: it fills the
// XmlTree the property-list rules read (engine/core/property_list.h) on any
// platform, with no parser of the platform's. The page reads its files with
// it; the desktop reads them with pugixml, held to the same table of cases.
//
// It checks well-formedness as XML 1.0 and its namespaces ask (every prefix
// of an element or attribute declared), and refuses the first fault with its
// byte. The text is read as UTF-8. Attributes are checked and dropped.
// Comments, processing instructions and the document type are checked and
// left out of the tree; entities are the five XML names and character
// numbers. A document type may name an external definition but carry no
// declarations of its own (an internal subset is refused: the parser
// replaces no entity a file declares, and no property list declares one).
// One pass over the text, in time linear in its length, and no recursion on
// its nesting: the open elements are a list, so a deep file costs memory, not
// stack.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/property_list.h"

namespace engine {

// An XmlParser: fills `tree` from the whole text (elements at their '<',
// texts at their first byte, CDATA sections at their '<'), or says at which
// byte and why the text is not well-formed XML.
bool parseXml(const std::string& text, XmlTree* tree, PlistFault* fault);

// The length of the UTF-8 sequence at `at` when it encodes a character XML
// allows (shortest form), else 0.
size_t xmlCharLength(const std::string& s, size_t at);

// The first byte that does not begin a character XML allows, or npos.
size_t firstNonXmlCharacter(const std::string& s);

// Appends the UTF-8 form of a code point (up to U+10FFFF).
void appendUtf8(unsigned code, std::string* out);

}  // namespace engine
