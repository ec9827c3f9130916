/*
 * Checks that XML property lists become dictionaries, arrays and strings, and that bad input gives
 * null and a log line instead of a partial result. Helpers wrap a body in the header and root
 * element, and one shared definition feeds the reading, truncation, size and file tests. Refused
 * parses are also held to the live object count, which must return to its value before the call,
 * so objects built ahead of an error have to be freed.
 */
#include "engine/platform/PropertyList.h"

#include <string>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "tests/engine/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Array;
using engine::Dictionary;
using engine::Object;
using engine::PropertyList;
using engine::String;

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    // An external document type is accepted and never fetched.
    "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" "
    "\"http://example.invalid/PropertyList-1.0.dtd\">\n";

// The text ends exactly at the closing tag. The truncation test relies on this: with a newline
// after it, a cut of one character would still leave a valid list.
std::string plist(const std::string& body) {
    return kHeader + ("<plist version=\"1.0\">" + body + "</plist>");
}

// Depth counts the arrays and not the string inside them: 2 gives two opening tags, the string and
// two closing tags.
std::string nestedArrays(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<array>";
    text += "<string>deep</string>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text;
}

// A game definition in miniature.
const std::string kDefinition = plist(
    "<dict>"
    "<key>cdnurl</key><string>http://cdn.example/res/</string>"
    "<key>servers</key><array>"
    "  <dict><key>id</key><integer>12</integer><key>name</key><string> S1 &amp; co </string>"
    "  <key>open</key><true/><key>full</key><false/><key>rate</key><real> 1.5 </real></dict>"
    "  <string>12</string>"
    "</array>"
    "<key>empty</key><dict/>"
    "<key>blank</key><string/>"
    "</dict>");

class PropertyListTest : public PlatformTest {};

TEST_F(PropertyListTest, ReadsContainersAndScalarsAsText) {
    auto* root = dynamic_cast<Dictionary*>(PropertyList::parse(kDefinition));
    ASSERT_NE(root, nullptr);
    // Keys come back in document order, not sorted.
    EXPECT_EQ(root->keys(), (std::vector<std::string>{"cdnurl", "servers", "empty", "blank"}));
    auto* servers = root->get<Array>("servers");
    ASSERT_NE(servers, nullptr);
    ASSERT_EQ(servers->count(), 2u);
    auto* server = servers->at<Dictionary>(0);
    ASSERT_NE(server, nullptr);
    // Numbers are kept as text, so an integer element is read through the same String type as a
    // string element.
    EXPECT_EQ(server->stringForKey("id")->intValue(), 12);
    EXPECT_EQ(servers->at<String>(1)->intValue(), 12);  // <string>12</string> reads like <integer>
    EXPECT_EQ(server->stringForKey("id")->getString(), "12");
    EXPECT_EQ(server->stringForKey("name")->getString(), " S1 & co ");  // strings keep their spaces
    // Booleans become the texts "1" and "0", which also read well as integers.
    EXPECT_EQ(server->stringForKey("open")->getString(), "1");
    EXPECT_EQ(server->stringForKey("full")->getString(), "0");
    // Unlike strings, numbers lose the spaces around them: " 1.5 " becomes "1.5".
    EXPECT_EQ(server->stringForKey("rate")->getString(), "1.5");
    // An empty element still gives an object, a dictionary with no entries here and an empty
    // string below, so callers can tell it from a missing key.
    EXPECT_EQ(root->get<Dictionary>("empty")->count(), 0u);
    EXPECT_EQ(root->stringForKey("blank")->getString(), "");
}

TEST_F(PropertyListTest, RootMayBeAnArrayOrScalar) {
    auto* array = dynamic_cast<Array*>(PropertyList::parse(plist("<array><integer>1</integer></array>")));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count(), 1u);
    auto* text = dynamic_cast<String*>(PropertyList::parse(plist("<string>x</string>")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "x");
}

TEST_F(PropertyListTest, LaterDuplicateKeyWins) {
    auto* root = dynamic_cast<Dictionary*>(
        PropertyList::parse(plist("<dict><key>a</key><string>1</string><key>b</key><string>2</string>"
                                  "<key>a</key><string>3</string></dict>")));
    ASSERT_NE(root, nullptr);
    // The later value also takes the later place: a, b, a ends as b, a and not as a, b.
    EXPECT_EQ(root->keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(root->stringForKey("a")->getString(), "3");
}

// Every cut of a valid list is refused, and nothing built before the cut outlives the call.
TEST_F(PropertyListTest, EveryTruncationGivesNull) {
    testing_support::LogCapture logs;
    const long before = Object::liveObjectCount();
    // Starts with no input at all and stops one character short of the full text, which would
    // parse.
    for (std::size_t length = 0; length < kDefinition.size(); ++length) {
        // Asserts rather than expects, so the first bad cut ends the test instead of repeating the
        // failure for hundreds of lengths.
        ASSERT_EQ(PropertyList::parse(kDefinition.data(), length), nullptr) << "cut at " << length;
        ASSERT_EQ(Object::liveObjectCount(), before) << "cut at " << length;
    }
    // Exactly one error line for each cut, so a refusal is neither silent nor reported twice.
    EXPECT_EQ(logs.lines(engine::LogLevel::Error).size(), kDefinition.size());
}

struct MalformedCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* what;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the raw
// bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

class MalformedPropertyList : public PropertyListTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedPropertyList, GivesNullWithALogLine) {
    testing_support::LogCapture logs;
    const long before = Object::liveObjectCount();
    EXPECT_EQ(PropertyList::parse(GetParam().text), nullptr);
    EXPECT_EQ(Object::liveObjectCount(), before);
    EXPECT_TRUE(logs.mentions("property list rejected: ")) << ::testing::PrintToString(logs.lines());
}

// Each case breaks one rule. The entity case would expand to just 100 characters, ten times ten,
// so it is the declaration that is refused and not the size of the result. The depth case has 65
// arrays, one more than the default limit accepts in the test below.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPropertyList,
    ::testing::Values(
        MalformedCase{"key_without_value", plist("<dict><key>a</key><string>1</string><key>b</key></dict>")},
        MalformedCase{"value_without_key", plist("<dict><string>1</string></dict>")},
        MalformedCase{"two_keys", plist("<dict><key>a</key><key>b</key><string>1</string></dict>")},
        MalformedCase{"key_in_array", plist("<array><key>a</key></array>")},
        MalformedCase{"unknown_element", plist("<dict><key>a</key><float>1</float></dict>")},
        MalformedCase{"element_in_scalar", plist("<string><string>x</string></string>")},
        MalformedCase{"two_values", plist("<string>a</string><string>b</string>")},
        MalformedCase{"empty_plist", plist("")},
        MalformedCase{"text_in_dict", plist("<dict>stray<key>a</key><string>1</string></dict>")},
        MalformedCase{"mismatched_tags", plist("<dict><key>a</key><string>1</dict></string>")},
        MalformedCase{"not_xml", "{\"a\": 1}"},
        MalformedCase{"trailing_garbage", plist("<dict/>") + "<dict/>"},
        MalformedCase{"entity_declaration",
                      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><plist><string>&b;</string></plist>"},
        MalformedCase{"too_deep", plist(nestedArrays(65))}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.what); });

TEST_F(PropertyListTest, DepthLimitAllowsUpToTheLimit) {
    testing_support::LogCapture logs;
    // The innermost string does not count towards the depth, so 64 arrays around it still pass.
    EXPECT_NE(PropertyList::parse(plist(nestedArrays(64))), nullptr);
    PropertyList::Limits shallow;
    shallow.maxDepth = 2;
    std::string two = plist(nestedArrays(2)), three = plist(nestedArrays(3));
    // The limit belongs to this call's argument: two levels pass and three fail, although both are
    // far below the default.
    EXPECT_NE(PropertyList::parse(two.data(), two.size(), shallow), nullptr);
    EXPECT_EQ(PropertyList::parse(three.data(), three.size(), shallow), nullptr);
}

TEST_F(PropertyListTest, SizeLimitIsChecked) {
    PropertyList::Limits small;
    // The limit is inclusive. One byte less than the text is refused, and a limit equal to its
    // size is accepted below.
    small.maxBytes = kDefinition.size() - 1;
    testing_support::LogCapture logs;
    EXPECT_EQ(PropertyList::parse(kDefinition.data(), kDefinition.size(), small), nullptr);
    EXPECT_TRUE(logs.mentions("limit"));
    small.maxBytes = kDefinition.size();
    EXPECT_NE(PropertyList::parse(kDefinition.data(), kDefinition.size(), small), nullptr);
}

TEST_F(PropertyListTest, ReadsFilesThroughTheSearch) {
    // The fixture makes this directory the only search path, so the bare names used below are
    // found here.
    data.write("quastel_en.plist", kDefinition);
    data.write("list.plist", plist("<array/>"));
    data.write("cut.plist", kDefinition.substr(0, kDefinition.size() / 2));
    auto* definition = PropertyList::dictionaryWithContentsOfFile("quastel_en.plist");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->stringForKey("cdnurl")->getString(), "http://cdn.example/res/");
    EXPECT_NE(PropertyList::arrayWithContentsOfFile("list.plist"), nullptr);

    // Starts after the good reads, so the messages checked below come from the three failures.
    // Each has its own wording: a valid list with the wrong root, a list that does not parse, and
    // a file that cannot be read.
    testing_support::LogCapture logs;
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile("list.plist"), nullptr);
    EXPECT_TRUE(logs.contains("property list list.plist is not a dictionary"));
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile("cut.plist"), nullptr);
    EXPECT_TRUE(logs.mentions("property list cut.plist rejected"));
    EXPECT_EQ(PropertyList::dictionaryWithContentsOfFile("none.plist"), nullptr);
    EXPECT_TRUE(logs.contains("property list none.plist could not be read"));
}

}  // namespace
