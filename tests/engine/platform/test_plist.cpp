// Property lists into engine values, and the values themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>
#include <unistd.h>

#include "engine/core/value.h"
#include "engine/core/xml_parser.h"
#include "engine/platform/pugixml/plist_reader.h"
#include "log_capture.h"
#include "plist_cases.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Wraps a body in the XML declaration, the Apple DOCTYPE and the root element. The body is pasted
// in with nothing around it, so offsets searched for in the returned text stay exact.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// The top dictionary has ten keys, and LoadsIntoAnAutoreleasedDictionary counts them: a key added
// here changes that number, while keys inside towers do not.
const std::string kNested = plist(R"(
<dict>
  <key>maxParticles</key><integer>120</integer>
  <key>angle</key><real>-90.5</real>
  <key>gravityy</key><real>1e2</real>
  <key>textureFileName</key><string>star &amp; moon.png</string>
  <key>empty</key><string/>
  <key>blend</key><true/>
  <key>loop</key><false/>
  <key>made</key><date>2024-05-01T10:00:00Z</date>
  <key>texture</key><data>
    iVBORw0K
    GgoAAAAN
  </data>
  <!-- editors leave comments -->
  <key>towers</key>
  <array>
    <dict><key>x</key><integer>-12</integer><key>name</key><string>eins</string></dict>
    <array/>
    <integer>15</integer>
  </array>
</dict>)");

// The readers held to the shared table: the desktop's (pugixml) and the
// engine's own XML parser, which the page reads its files with (the page's
// build runs the table too, tests/web/plist.test.js).
struct Reader {
    const char* name;
    // A plain function pointer, so an entry may be a function or a lambda without captures. The
    // error slot may be null, and the table test calls each reader both ways.
    engine::ValueMap (*read)(const std::string& text, std::string* error);
};
const Reader kReaders[] = {
    {"pugixml", engine::parsePlist},
    {"own", [](const std::string& text, std::string* error) {
         // Fits readPropertyList to the two-argument shape of Reader by fixing its parser to
         // parseXml.
         return engine::readPropertyList(text, engine::parseXml, error);
     }},
};

class PlistCase : public ::testing::TestWithParam<std::tuple<plist_cases::Case, Reader>> {};

// Runs while gtest registers the suite, before the tests start, since ValuesIn needs the whole
// list to make one test per case. If the file cannot be opened, nothing is copied into the stream
// and load gets an empty text.
std::vector<plist_cases::Case> sharedCases() {
    std::ifstream in(NZ_SOURCE_DIR "/tests/engine/platform/plist_cases.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return plist_cases::load(text.str());
}

// Every fault must also name its byte.
TEST_P(PlistCase, ReadsAsTheSharedTableSays) {
    const auto& [c, reader] = GetParam();
    std::string error;
    const ValueMap map = reader.read(c.text, &error);
    // judge answers with a description of the mismatch, so an empty string means the case holds
    // and anything else is printed as the failure.
    EXPECT_EQ(plist_cases::judge(c, map, error, true), "");
    EXPECT_EQ(reader.read(c.text, nullptr).size(), map.size()) << "the same without an error slot";
    // Where the rules refuse a file, every reader says the same words at the
    // same byte (what is broken XML each parser says in its own words).
    std::string desktop;
    // The pugixml reader serves as the yardstick here, so the comparison tells most in the "own"
    // rows. It also covers files both accept: there both messages have to be equal too, so one
    // reader refusing by the rules what the other takes is a failure.
    engine::parsePlist(c.text, &desktop);
    const char* xml = "not well-formed XML";
    // One message with this phrase, from either side, is enough to skip the comparison.
    if (error.find(xml) == std::string::npos && desktop.find(xml) == std::string::npos) {
        EXPECT_EQ(error, desktop);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PlistCase, ::testing::Combine(::testing::ValuesIn(sharedCases()),
                                                              ::testing::ValuesIn(kReaders)),
                         [](const ::testing::TestParamInfo<PlistCase::ParamType>& param) {
                             // gtest wants unique names of letters, digits and underscores, so the
                             // case names in the table must keep to those. The reader's name as
                             // suffix tells apart the two runs of one case.
                             return std::get<0>(param.param).name + "_" + std::get<1>(param.param).name;
                         });

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The top dictionary is the first level: 63 arrays inside it make 64.
// Deeper files are refused at the first container too deep, and a file of
// 200 000 levels is refused like any other rather than running out of stack.
TEST(Plist, NestingIsReadToSixtyFourLevelsAndRefusedBeyond) {
    // Puts the given number of arrays inside one another under the key d, with no byte between the
    // opening tags. The offset sum below depends on that.
    auto nested = [](int arrays) {
        return plist("<dict><key>d</key>" + repeated("<array>", arrays) + repeated("</array>", arrays) + "</dict>");
    };
    std::string error;
    EXPECT_EQ(engine::parsePlist(nested(63), &error).count("d"), 1u) << error;
    EXPECT_EQ(error, "");
    // 64 arrays and the dictionary make 65 levels, the smallest file over the limit.
    for (int arrays : {64, 200000}) {
        const std::string text = nested(arrays);
        EXPECT_TRUE(engine::parsePlist(text, &error).empty());
        // Asserted rather than expected, because the number is cut out from behind this prefix
        // next, and stoul throws when it finds no digits.
        ASSERT_EQ(error.rfind("byte ", 0), 0u) << error;
        // stoul stops at the first character that is not a digit, so the words after the number do
        // no harm.
        const size_t offset = std::stoul(error.substr(5));
        EXPECT_EQ(text.compare(offset, 7, "<array>"), 0) << error;
        // An opening tag is 7 bytes, so the 64th starts 63 * 7 = 441 bytes after the first. The
        // offset is the same for 64 arrays and for 200 000, as reading stops at that tag.
        EXPECT_EQ(offset, text.find("<array>") + 63 * 7) << "the 64th array is the first too deep";
    }
}

// Left open on purpose: a test appends its faulty entry and the closing tags, and takes the size
// of this text as the base of the expected offset.
const std::string kHead = "<plist><dict><key>a</key><integer>1</integer>";

class PlistFile : public ::testing::Test {
protected:
    // Draining here ends the autoreleased dictionaries with their test, so none is carried over in
    // the shared pool to the next one.
    void TearDown() override {
        if (!path_.empty()) unlink(path_.c_str());
        engine::AutoreleasePool::instance().drain();
    }
    // Call it once per test: path_ remembers a single name, and TearDown removes only that one.
    std::string write(const std::string& text) {
        char name[] = "/tmp/nz-plist-XXXXXX";
        // mkstemp writes the chosen name over the X's, which is why name is an array and not a
        // pointer to a literal. It also creates the file, so the descriptor can be closed and the
        // file opened again by name.
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before the path is handed out.
        std::ofstream(path_, std::ios::binary) << text;
        return path_;
    }
    std::string path_;
};

TEST_F(PlistFile, LoadsIntoAnAutoreleasedDictionary) {
    engine::Dictionary* dict = engine::loadPlistDictionary(write(kNested));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 10u);
    ASSERT_NE(dict->find("maxParticles"), nullptr);
    EXPECT_EQ(dict->find("maxParticles")->asInteger(), 120);
    EXPECT_EQ(dict->find("nothing"), nullptr);
    // One reference, owned by the pool: a holder keeps it past the drain.
    EXPECT_EQ(dict->getReferenceCount(), 1u);
    // The holder makes it two references and the drain takes the pool's away, which leaves the one
    // counted below.
    engine::RefPtr<engine::Dictionary> held(dict);
    engine::AutoreleasePool::instance().drain();
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

TEST_F(PlistFile, AMalformedFileGivesAnEmptyDictionaryAndOneLineNamingFileAndOffset) {
    // The good entry a comes before the fault, to show that a file broken halfway gives nothing at
    // all and not the part already read.
    const std::string path = write(kHead + "<key>n</key><integer>fifteen</integer></dict></plist>");
    WarningCapture warnings;
    engine::Dictionary* dict = engine::loadPlistDictionary(path);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 0u);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find(path), std::string::npos) << warnings.lines[0];
    // "<key>n</key>" is 12 bytes, so the fault is placed at the opening of the integer tag, not at
    // the word inside it: 45 + 12 = byte 57.
    EXPECT_NE(warnings.lines[0].find("byte " + std::to_string(kHead.size() + 12)), std::string::npos)
        << warnings.lines[0];
}

TEST_F(PlistFile, AMissingFileGivesAnEmptyDictionaryAndOneLine) {
    WarningCapture warnings;
    // The directory does not exist either, and write is not called, so path_ stays empty and
    // TearDown has nothing to unlink.
    engine::Dictionary* dict = engine::loadPlistDictionary("/tmp/nz-no-such-dir/MultiLanguage.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 0u);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("MultiLanguage.plist"), std::string::npos);
}

// --- Value conversions ------------------------------------------------------

struct Conversion {
    Value value;
    bool asBool;
    long long asInteger;
    double asReal;
    const char* asString;
};

// gtest finds this by argument lookup and uses it in failure messages. The empty value and both
// containers all show as "", so tell those apart by the test's index.
void PrintTo(const Conversion& c, std::ostream* os) { *os << "value reading as \"" << c.asString << "\""; }

class ValueConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(ValueConversion, ReadsAsEveryType) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asInteger(), c.asInteger);
    EXPECT_DOUBLE_EQ(c.value.asReal(), c.asReal);
    EXPECT_EQ(c.value.asString(), c.asString);
}

// Some rows look alike but pin different rules. 0.1 is true though its integer is 0, so truth is
// not taken from the truncated number. The text "12abc" gives its leading number, while "true" is
// true as a bool and 0 as a number. Containers read as false, 0 and "" even when they hold
// something.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueConversion,
    ::testing::Values(Conversion{Value(), false, 0, 0.0, ""},
                      Conversion{Value(true), true, 1, 1.0, "true"},
                      Conversion{Value(-7), true, -7, -7.0, "-7"},
                      Conversion{Value(2.9), true, 2, 2.9, "2.9"},
                      Conversion{Value(0.1), true, 0, 0.1, "0.1"},
                      Conversion{Value("2.9"), true, 2, 2.9, "2.9"},
                      Conversion{Value("12abc"), true, 12, 12.0, "12abc"},
                      Conversion{Value("true"), true, 0, 0.0, "true"},
                      Conversion{Value("0"), false, 0, 0.0, "0"},
                      Conversion{Value(ValueVector{Value(1)}), false, 0, 0.0, ""},
                      Conversion{Value(ValueMap{{"a", Value(1)}}), false, 0, 0.0, ""}));

TEST(ValueTypes, EqualityIsByTypeAndDeepContent) {
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(ValueVector{Value(1), Value(ValueMap{{"k", Value("v")}})}),
              Value(ValueVector{Value(1), Value(ValueMap{{"k", Value("v")}})}));
    EXPECT_NE(Value(ValueMap{{"k", Value("v")}}), Value(ValueMap{{"k", Value("w")}}));
    // Asking for the wrong container type gives an empty one instead of failing.
    EXPECT_TRUE(Value(ValueVector{}).asMap().empty());
    // Reals print so that they read back as the same number.
    double third = 1.0 / 3.0;
    // Together with the 0.1 row above this binds the format from both sides: enough digits to
    // restore a third exactly, yet no trailing digits such as 0.10000000000000001.
    EXPECT_EQ(std::stod(Value(third).asString()), third);
}

}  // namespace
