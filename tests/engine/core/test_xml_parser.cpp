// The engine's own XML parser: the tree it fills and where it places a fault.
// What a property list reads as, broken XML included, is the shared table's
// (tests/engine/platform/test_plist.cpp runs it through this parser); here is
// what the table cannot see: the tree's shape and offsets, files far deeper
// than any property list, and the faults the desktop's parser lets through.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/xml_parser.h"

namespace {

// The tree as text: an element as name@offset(children), a text as
// "value"@offset.
std::string shape(const engine::XmlTree& tree, int parent = 0) {
    std::string out;
    for (int n = tree.nodes[parent].firstChild; n >= 0; n = tree.nodes[n].nextSibling) {
        const engine::XmlTree::Node& node = tree.nodes[n];
        if (!out.empty()) out += ' ';
        if (node.element)
            out += node.value + "@" + std::to_string(node.offset) + "(" + shape(tree, n) + ")";
        else
            out += "\"" + node.value + "\"@" + std::to_string(node.offset);
    }
    return out;
}

TEST(XmlParser, FillsTheTreeInDocumentOrderWithEachNodesByte) {
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"PropertyList-1.0.dtd\">\n"
        "<!-- before --><plist version=\"1.0\"><a>x&amp;&#x1F42F;<!-- cut -->y\r\nz\r<?pi q?><![CDATA[<b>\r\n]]></a>"
        "<e/></plist>\n";
    engine::XmlTree tree;
    engine::PlistFault fault;
    ASSERT_TRUE(engine::parseXml(text, &tree, &fault)) << fault.offset << ": " << fault.what;
    const size_t plist = text.find("<plist"), a = text.find("<a>");
    EXPECT_EQ(shape(tree), "plist@" + std::to_string(plist) + "(a@" + std::to_string(a) + "(\"x&\xF0\x9F\x90\xAF\"@" +
                               std::to_string(a + 3) + " \"y\nz\n\"@" + std::to_string(text.find("y\r")) +
                               " \"<b>\n\"@" + std::to_string(text.find("<![CDATA[")) + ") e@" +
                               std::to_string(text.find("<e/>")) + "())");
}

// A file a million elements deep is a list of open elements, not a stack of
// calls: read whole, or refused at its end when it is cut there.
TEST(XmlParser, ReadsAMillionLevelsWithoutRecursion) {
    const int levels = 1000000;
    std::string open, close;
    for (int i = 0; i < levels; ++i) open += "<a>", close += "</a>";
    engine::XmlTree tree;
    engine::PlistFault fault;
    ASSERT_TRUE(engine::parseXml(open + close, &tree, &fault)) << fault.what;
    EXPECT_EQ(tree.nodes.size(), static_cast<size_t>(levels) + 1);
    EXPECT_EQ(tree.nodes.back().offset, static_cast<long>(3 * (levels - 1)));
    engine::XmlTree cut;
    EXPECT_FALSE(engine::parseXml(open + close.substr(4), &cut, &fault));
    EXPECT_EQ(fault.offset, static_cast<long>(open.size() + close.size() - 4));
    EXPECT_NE(fault.what.find("the file ends before </a>"), std::string::npos) << fault.what;
}

struct Broken {
    const char* text;
    const char* at;  // the text from the byte the fault names
    const char* says;
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.text; }

class XmlFault : public ::testing::TestWithParam<Broken> {};

TEST_P(XmlFault, IsRefusedAtItsByte) {
    const Broken& b = GetParam();
    const std::string text = b.text;
    engine::XmlTree tree;
    engine::PlistFault fault;
    ASSERT_FALSE(engine::parseXml(text, &tree, &fault));
    ASSERT_GE(fault.offset, 0);
    ASSERT_LE(static_cast<size_t>(fault.offset), text.size());
    EXPECT_EQ(text.substr(static_cast<size_t>(fault.offset)), b.at) << fault.what;
    EXPECT_EQ(fault.what.rfind("not well-formed XML: ", 0), 0u) << fault.what;
    EXPECT_NE(fault.what.find(b.says), std::string::npos) << fault.what;
}

// The first group the desktop's pugixml reads (its reader adds no check for
// them), so the shared table cannot hold them: an XML declaration or a
// document type out of their grammar, a character XML forbids by number in
// an attribute. Then where faults the table holds are placed.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlFault,
    ::testing::Values(
        Broken{"<?xml encoding=\"UTF-8\"?><a/>", "<?xml encoding=\"UTF-8\"?><a/>", "XML declaration"},
        Broken{"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
               "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", "XML declaration"},
        Broken{"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
               "XML declaration"},
        Broken{"<?xml version=\"2\"?><a/>", "<?xml version=\"2\"?><a/>", "XML declaration"},
        Broken{"<?XML version=\"1.0\"?><a/>", "<?XML version=\"1.0\"?><a/>", "named xml"},
        Broken{"<!DOCTYPE><a/>", "<!DOCTYPE><a/>", "document type"},
        Broken{"<!DOCTYPE a SYSTEM><a/>", "<!DOCTYPE a SYSTEM><a/>", "document type"},
        Broken{"<!DOCTYPE a PUBLIC \"x\"><a/>", "<!DOCTYPE a PUBLIC \"x\"><a/>", "document type"},
        Broken{"<!DOCTYPE a PUBLIC \"{x}\" \"a.dtd\"><a/>", "<!DOCTYPE a PUBLIC \"{x}\" \"a.dtd\"><a/>", "document type"},
        Broken{"<a b=\"&#0;\"/>", "&#0;\"/>", "a character XML does not allow"},
        Broken{"<a><b></a>", "</a>", "</a> where </b> is expected"},
        Broken{"<a>x]]>y</a>", "]]>y</a>", "\"]]>\" in text"},
        Broken{"<a>x &nbsp;</a>", "&nbsp;</a>", "&nbsp;"},
        Broken{"<a>&#xD800;</a>", "&#xD800;</a>", "a character XML does not allow"},
        Broken{"<a b='1' b=\"2\"/>", "b=\"2\"/>", "appears twice"},
        Broken{"<a b=\"<\"/>", "<\"/>", "'<'"},
        Broken{"<a><x:b/></a>", "<x:b/></a>", "prefix of <x:b>"},
        Broken{"<a><b c:d:e=\"1\" xmlns:c=\"u\"/></a>", "c:d:e=\"1\" xmlns:c=\"u\"/></a>", "prefix of the attribute"},
        Broken{"<a/><b/>", "<b/>", "more than one top element"},
        Broken{"<a/> x", "x", "text outside the top element"},
        Broken{"", "", "no element"},
        Broken{"<a", "", "the file ends inside <a>"},
        Broken{"<a>\x01</a>", "\x01</a>", "a character XML does not allow"}));

}  // namespace
