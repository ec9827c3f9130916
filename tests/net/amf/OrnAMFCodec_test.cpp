/*
 * Holds the AMF3 codec to exact bytes in both directions: trees built in memory are encoded and
 * compared with hex text, hand-written hex is decoded and its nodes examined, and round trips join
 * the two. Values read from one codec share tables of strings, objects and traits, so many
 * expected bytes depend on what came earlier in the stream. The failure tests look for a null or
 * false result, a logged reason, or a position or length still at zero, which shows that a refused
 * value leaves nothing half done. Depth, node count and copying by reference each have a limit
 * tested here.
 */
#include "net/amf/OrnAMFCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/LogCapture.h"

using amf_test::decode;
using amf_test::encode;
using amf_test::fromHex;
using amf_test::hexOfText;
using amf_test::text;
using amf_test::treesEqual;
using orn::OrnAMFCodec;
using orn::OrnASObject;

namespace {

class OrnAMFCodecTest : public amf_test::AmfTest {};

// The type decides what the double becomes: 0 leaves a plain double (marker 05), kTypeDate gives a
// date (08) and kTypeNull a null (01) whose number is not written.
OrnASObject* typed(int type, double value) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(0);
    node->setValue<double>(value, type);
    return node;
}

// A boolean has no payload. The value picks the marker itself, 02 for false and 03 for true.
OrnASObject* flag(bool value) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(0);
    node->setValue<bool>(value, 0);
    return node;
}

std::string hexOfName(const std::string& name) {
    return hexOfText(name);
}

// The node has no member name of its own, so it can stand as a root, but a caller that puts it
// inside an object must name it first.
OrnASObject* gameErrorNode() {
    OrnASObject* error = OrnASObject::objectWithClassname("com.quillfen.vorn.model.GameError", 2);
    orn::appendAmfArgument(error, OrnASObject::objectWithKeyAndValues<int>("errorCode", 64, 0));
    orn::appendAmfArgument(error, OrnASObject::objectWithKeyAndValueForString("errorMessage", "x"));
    return error;
}

TEST_F(OrnAMFCodecTest, ValuesEncodeToTheirExactBytesAndBack) {
    struct Case {
        const char* what;
        std::function<OrnASObject*()> build;
        std::string hex;
    };
    // Passing a length gives a byte array node with marker 0C, where text() gives a string with
    // marker 06. The length prefix is 3 * 2 + 1 = 07.
    OrnASObject* byteArray = OrnASObject::objectWithString("\x01\x02\x03", 3);
    // Integers carry seven bits a byte with the high bit meaning more follows: 300 is 2 * 128 +
    // 44, hence 82 2C. A fourth byte carries eight bits, so 0x200000 becomes 80 C0 80 00. Lengths
    // are doubled with the low bit set for inline data, so the 33 letters of the error class name
    // start with 0x43.
    const std::vector<Case> cases = {
        {"1", [] { return OrnASObject::objectWithInt(1); }, "04 01"},
        {"300", [] { return OrnASObject::objectWithInt(300); }, "04 82 2C"},
        {"0x3FFF", [] { return OrnASObject::objectWithInt(0x3FFF); }, "04 FF 7F"},
        {"0x4000", [] { return OrnASObject::objectWithInt(0x4000); }, "04 81 80 00"},
        {"0x1FFFFF", [] { return OrnASObject::objectWithInt(0x1FFFFF); }, "04 FF FF 7F"},
        {"0x200000", [] { return OrnASObject::objectWithInt(0x200000); }, "04 80 C0 80 00"},
        {"largest integer", [] { return OrnASObject::objectWithInt(0x0FFFFFFF); }, "04 BF FF FF FF"},
        {"-1", [] { return OrnASObject::objectWithInt(-1); }, "04 FF FF FF FF"},
        {"smallest integer", [] { return OrnASObject::objectWithInt(-0x10000000); }, "04 C0 80 80 00"},
        {"1.0", [] { return typed(0, 1.0); }, "05 3F F0 00 00 00 00 00 00"},
        {"2^28 as a double", [] { return OrnASObject::objectWithInt(0x10000000); },
         "05 41 B0 00 00 00 00 00 00"},
        {"date", [] { return typed(orn::kTypeDate, 1400000000000.0); }, "08 01 42 74 5F 68 0B 00 00 00"},
        {"empty text", [] { return text(""); }, "06 01"},
        {"text", [] { return text("x"); }, "06 03 78"},
        {"null", [] { return typed(orn::kTypeNull, 0); }, "01"},
        {"false", [] { return flag(false); }, "02"},
        {"true", [] { return flag(true); }, "03"},
        {"byte array", [&] { return byteArray; }, "0C 07 01 02 03"},
        {"array",
         [] {
             // 05 is a count of two, inline. The 01 after it is the empty name that closes the
             // array's named part, which must come before the dense values even when there are no
             // names.
             OrnASObject* array = OrnASObject::objectArrayWithCapacity(2);
             orn::appendAmfArgument(array, OrnASObject::objectWithInt(1));
             orn::appendAmfArgument(array, text("a"));
             return array;
         },
         "09 05 01 04 01 06 03 61"},
        {"anonymous object",
         [] {
             // 0B marks an inline object with inline traits, dynamic members and no sealed ones.
             // The first 01 is the empty class name, the last 01 the empty member name that ends
             // the list.
             OrnASObject* object = OrnASObject::objectWithoutClassName(1);
             orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValues<int>("a", 5, 0));
             return object;
         },
         "0A 0B 01 03 61 04 05 01"},
        {"error record", gameErrorNode,
         "0A 0B 43 " + hexOfName("com.quillfen.vorn.model.GameError") + " 13 " + hexOfName("errorCode") +
             " 04 40 19 " + hexOfName("errorMessage") + " 06 03 78 01"},
    };
    for (const Case& c : cases) {
        OrnASObject* node = c.build();
        const std::string bytes = encode(node);
        // The fixed hex catches a mistake that writer and reader share, which the round trip below
        // would let through.
        EXPECT_EQ(hexOfText(bytes), c.hex) << c.what;
        OrnASObject* back = decode(bytes);
        EXPECT_TRUE(treesEqual(node, back)) << c.what;
    }
}

// The sign is bit 28 of the assembled number, not the top bit of a shorter encoding. C0 80 80 00
// gives 0x10000000, and taking away 0x20000000 leaves -0x10000000, while the single byte 7F stays
// 127.
TEST_F(OrnAMFCodecTest, IntegersAreSignExtendedFromTwentyNineBits) {
    EXPECT_EQ(decode(fromHex("04 FF FF FF FF"))->getIntValue(), -1);
    EXPECT_EQ(decode(fromHex("04 BF FF FF FF"))->getIntValue(), 0x0FFFFFFF);
    EXPECT_EQ(decode(fromHex("04 C0 80 80 00"))->getIntValue(), -0x10000000);
    EXPECT_EQ(decode(fromHex("04 7F"))->getIntValue(), 127);
    // Wide integers travel as doubles and come back whole, negative ones included.
    for (int value : {INT_MAX, INT_MIN, -0x10000001, 0x10000000}) {
        // These four lie outside -0x10000000 to 0x0FFFFFFF, the range of 29 signed bits. A double
        // holds any 32-bit integer exactly, so nothing is lost on the way.
        OrnASObject* back = decode(encode(OrnASObject::objectWithInt(value)));
        EXPECT_EQ(back->getType(), orn::kTypeDouble) << value;
        EXPECT_EQ(back->getIntValue(), value);
    }
}

TEST_F(OrnAMFCodecTest, AStringNodeWrittenTwiceBecomesAReferenceCountingTheNamesBeforeIt) {
    // One node is added twice, and the writer recognises the repeated node. Its value shrinks to
    // 06 04, index 2 doubled with a clear low bit, while its name k is spelled out again.
    OrnASObject* shared = OrnASObject::objectWithKeyAndValueForString("k", "abc");
    OrnASObject* object = OrnASObject::objectWithClassname("Cls", 2);
    orn::appendAmfArgument(object, shared);
    orn::appendAmfArgument(object, shared);
    const std::string bytes = encode(object);
    // "Cls" is index 0, "k" 1, "abc" 2, the second "k" 3; the repeated value refers to 2.
    EXPECT_EQ(hexOfText(bytes), "0A 0B 07 43 6C 73 03 6B 06 07 61 62 63 03 6B 06 04 01");

    // The reader has to count the class name as well. Without it index 2 would be the second k
    // instead of abc.
    OrnASObject* back = decode(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildren()->count(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto* member = back->getChildren()->at<OrnASObject>(i);
        EXPECT_STREQ(member->getMemberName(), "k");
        EXPECT_EQ(member->getStringValue(), "abc");
    }
}

// Repeats are matched by node and not by content, so two nodes with the same two letters cost 06
// 05 61 62 both times.
TEST_F(OrnAMFCodecTest, EqualTextsInDifferentNodesAreWrittenInline) {
    OrnASObject* array = OrnASObject::objectArrayWithCapacity(2);
    orn::appendAmfArgument(array, text("ab"));
    orn::appendAmfArgument(array, text("ab"));
    EXPECT_EQ(hexOfText(encode(array)), "09 05 01 06 05 61 62 06 05 61 62");
}

TEST_F(OrnAMFCodecTest, ReadsReferencesAsCopiesWithTheirOwnNames) {
    // { x: {a: 1}, y: <object reference 1>, s: "hi", t: <string reference> }
    const std::string bytes =
        fromHex("0A 0B 01 03 78 0A 0B 01 03 61 04 01 01 03 79 0A 02 03 73 06 05 68 69 03 74 06 08 01");
    // The root is object 0 and x is object 1, so 0A 02 points at x. The strings x, a, y, s and hi
    // are 0 to 4, so 06 08 reads hi; the empty texts take no entry.
    OrnASObject* back = decode(bytes);
    ASSERT_NE(back, nullptr);
    OrnASObject* x = back->valueForKey("x");
    OrnASObject* y = back->valueForKey("y");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // The member name is kept on the node, so one shared node could not be called both x and y.
    EXPECT_NE(x, y) << "a referenced node is copied";
    EXPECT_STREQ(y->getMemberName(), "y");
    EXPECT_EQ(y->valueForKey("a")->getIntValue(), 1);
    ASSERT_NE(back->valueForKey("t"), nullptr);
    EXPECT_EQ(back->valueForKey("t")->getStringValue(), "hi");
}

// 0x13 is an inline object with inline traits, no dynamic members and a sealed count of one in the
// bits above the low four. With no dynamic part, no empty name follows the value. In the second
// object 0x01 means traits entry 0, so just the value 04 06 is sent.
TEST_F(OrnAMFCodecTest, ReadsSealedMembersAndTraitsReferences) {
    // Two objects of class C with one sealed member v; the second refers to the first one's traits.
    OrnASObject* back = decode(fromHex("09 05 01 0A 13 03 43 03 76 04 05 0A 01 04 06"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildren()->count(), 2u);
    auto* first = back->getChildren()->at<OrnASObject>(0);
    auto* second = back->getChildren()->at<OrnASObject>(1);
    EXPECT_STREQ(first->getClassName(), "C");
    EXPECT_STREQ(second->getClassName(), "C");
    EXPECT_EQ(first->valueForKey("v")->getIntValue(), 5);
    EXPECT_EQ(second->valueForKey("v")->getIntValue(), 6);
}

// A dense count of zero followed by named values yields an object node without a class name, so
// its members can be looked up by key.
TEST_F(OrnAMFCodecTest, AnAssociativeArrayReadsAsAnAnonymousObject) {
    OrnASObject* back = decode(fromHex("09 01 03 61 04 05 01"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getType(), orn::kTypeObject);
    EXPECT_EQ(back->getClassName(), nullptr);
    EXPECT_EQ(back->valueForKey("a")->getIntValue(), 5);
}

TEST_F(OrnAMFCodecTest, AMixedArrayKeepsItsDensePartAndTheStreamAligned) {
    // [ {k: 1, then 2 and 3 dense}, 7 ]
    OrnASObject* back = decode(fromHex("09 05 01 09 05 03 6B 04 01 01 04 02 04 03 04 07"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getChildren()->count(), 2u);
    auto* mixed = back->getChildren()->at<OrnASObject>(0);
    // The named value comes first in the stream and among the children, which puts k at index 0
    // and the dense 2 and 3 at indexes 1 and 2.
    ASSERT_EQ(mixed->getChildren()->count(), 3u);
    EXPECT_EQ(mixed->valueForKey("k")->getIntValue(), 1);
    EXPECT_EQ(mixed->getChildren()->at<OrnASObject>(1)->getIntValue(), 2);
    EXPECT_EQ(mixed->getChildren()->at<OrnASObject>(2)->getIntValue(), 3);
    // The 7 sits behind the mixed array and comes out right only if the reader took exactly that
    // array's bytes.
    EXPECT_EQ(back->getChildren()->at<OrnASObject>(1)->getIntValue(), 7);
}

TEST_F(OrnAMFCodecTest, LongTextsReadWhole) {
    for (std::size_t size : {std::size_t{3000}, std::size_t{70000}}) {
        std::string long_text(size, 'q');
        // A different last letter shows up a tail that was dropped or filled in. The size of 70000
        // also lies beyond what a 16-bit length could hold.
        long_text[size - 1] = 'z';
        OrnASObject* back = decode(encode(text(long_text.c_str())));
        ASSERT_NE(back, nullptr) << size;
        EXPECT_EQ(back->getStringValue(), long_text);
        EXPECT_EQ(back->getLength(), size);
    }
}

TEST_F(OrnAMFCodecTest, UndefinedReadsAsAnUndefinedNode) {
    OrnASObject* back = decode(fromHex("00"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getType(), orn::kTypeUndefined);
}

TEST_F(OrnAMFCodecTest, ValuesReadOneAfterAnotherShareTheTables) {
    // 06 00 is a reference to string 0, which was read by the previous call, so the table has to
    // outlive a single getASObject on this codec.
    OrnAMFCodec* codec = amf_test::readerOf(fromHex("06 05 68 69 06 00"));
    EXPECT_EQ(codec->getASObject()->getStringValue(), "hi");
    EXPECT_EQ(codec->getASObject()->getStringValue(), "hi");
    EXPECT_EQ(codec->getASObject(), nullptr) << "nothing left to read";
}

// The closing null counts as a level. Three levels give 09 03 01 09 03 01 01: two arrays of one
// value each, then the null.
std::string nestedArrays(int levels) {
    std::string bytes;
    for (int i = 0; i < levels - 1; ++i) bytes += fromHex("09 03 01");
    return bytes + fromHex("01");
}

TEST_F(OrnAMFCodecTest, NestingUpToTheLimitReads) {
    EXPECT_NE(decode(nestedArrays(OrnAMFCodec::kMaxDepth)), nullptr);
    testing_support::LogCapture log;
    EXPECT_EQ(decode(nestedArrays(OrnAMFCodec::kMaxDepth + 1)), nullptr);
}

// References to references: element i holds two references to element i-1, doubling the tree each time.
std::string doublingChain(int links) {
    std::string bytes = fromHex("09");
    auto u29 = [](uint32_t v) {
        OrnAMFCodec* codec = OrnAMFCodec::create();
        codec->inputVarInt(v);
        return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
    };
    // The outer array has links + 1 elements: the leaf pair below and one element for each link.
    // It takes object table index 0 itself, which is why the first element has index 1.
    bytes += u29(static_cast<uint32_t>(links + 1) * 2 + 1) + fromHex("01");
    bytes += fromHex("09 05 01 04 01 04 01");  // object table index 1
    // Element i gets table index i + 1, so i * 2 encodes a reference to index i, the element
    // before it. For i = 1 the bytes are 09 05 01 09 02 09 02.
    for (int i = 1; i <= links; ++i)
        bytes += fromHex("09 05 01 09") + u29(i * 2) + fromHex("09") + u29(i * 2);
    return bytes;
}

TEST_F(OrnAMFCodecTest, AShortReferenceChainExpands) {
    OrnASObject* back = decode(doublingChain(3));
    ASSERT_NE(back, nullptr);
    // The last element holds 2^3 leaves.
    std::function<int(OrnASObject*)> leaves = [&](OrnASObject* node) {
        if (!node->getChildren()) return 1;
        int n = 0;
        for (engine::Object* child : *node->getChildren()) n += leaves(static_cast<OrnASObject*>(child));
        return n;
    };
    // Element 0 has two leaves and each later one has twice as many: 2, 4, 8, 16 for indexes 0 to
    // 3.
    EXPECT_EQ(leaves(back->getChildren()->at<OrnASObject>(3)), 16);
}

TEST_F(OrnAMFCodecTest, HostileValuesFailCleanly) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // A clear low bit means a reference, so 06 02 asks for string 1. An array enters the object
    // table before its values are read, so 09 00 inside it finds an entry that is not finished. C0
    // 80 80 01 decodes to 0x10000001, a count of 2^27, which is held against the bytes left. The
    // chain of 40 links takes 290 bytes, yet its last element would expand to 2^41 leaves.
    const std::vector<Case> cases = {
        {"string reference past the table", fromHex("06 02"), "string reference 1 past a table of 0"},
        {"member name reference past the table", fromHex("0A 0B 01 04 04 01 01"), "string reference 2"},
        {"object reference past the table", fromHex("0A 02"), "object reference 1 past a table of 0"},
        {"array reference past the table", fromHex("09 03 01 09 04"), "object reference 2 past a table of 1"},
        {"date reference past the table", fromHex("08 00"), "object reference 0 past"},
        {"byte array reference past the table", fromHex("0C 04"), "object reference 2 past"},
        {"array referring to itself", fromHex("09 03 01 09 00"), "still being read"},
        {"object referring to itself", fromHex("0A 0B 01 03 61 0A 00 01"), "still being read"},
        {"traits reference past the table", fromHex("0A 05"), "traits reference 1 past a table of 0"},
        {"externalizable object", fromHex("0A 07 01"), "externalizable"},
        {"array of 2^27 values with two bytes left", fromHex("09 C0 80 80 01 01 01"),
         "an array of 134217728 values with 2 bytes left"},
        {"text longer than the input", fromHex("06 C0 80 80 01 41 42"), "a text of 134217728 bytes"},
        {"byte array longer than the input", fromHex("0C 0B 01 02"), "a byte array of 5 bytes"},
        {"traits with more members than bytes", fromHex("0A FF FF FF F3 01"), "traits of"},
        {"XML document", fromHex("07 01"), "marker 0x07"},
        {"XML", fromHex("0B 01"), "marker 0x0B"},
        {"vector", fromHex("0D 01"), "marker 0x0D"},
        {"dictionary", fromHex("11 01"), "marker 0x11"},
        {"marker 0xFF", fromHex("FF"), "marker 0xFF"},
        {"integer cut in its U29", fromHex("04 80"), "inside an integer"},
        {"integer cut after three bytes", fromHex("04 FF FF FF"), "inside an integer"},
        {"double cut short", fromHex("05 3F F0 00"), "inside a double"},
        {"date cut short", fromHex("08 01 42"), "inside a double"},
        {"array cut before its values", fromHex("09 05 01 04 01"), "ends early"},
        {"object without its end", fromHex("0A 0B 01 03 61 04 05"), "ends"},
        {"10,000 nested arrays", nestedArrays(10000), "nesting deeper than 256"},
        {"references expanding past the budget", doublingChain(40), "budget"},
    };
    for (const Case& c : cases) {
        // Created inside the loop, so that a reason is looked for in the log lines of its own
        // case.
        testing_support::LogCapture log;
        OrnAMFCodec* codec = amf_test::readerOf(c.bytes);
        EXPECT_EQ(codec->getASObject(), nullptr) << c.what;
        EXPECT_TRUE(log.mentions(c.reason))
            << c.what << ": " << (log.lines().empty() ? "" : log.lines().back());
        // Some of these fail several values deep, so the position has to return to the start of
        // the outermost value and not merely of the one that failed.
        EXPECT_EQ(codec->readPosition(), 0u) << c.what << ": the failed read consumes nothing";
    }
}

TEST_F(OrnAMFCodecTest, ValuesPastTheCeilingAreRefusedBeforeTheyAreMade) {
    testing_support::LogCapture log;
    const uint32_t count = static_cast<uint32_t>(OrnAMFCodec::kMaxNodes) + 1;
    // One array is declared with a single value more than the ceiling. The bytes for its values
    // are present, so the check against the remaining input does not refuse it first.
    OrnAMFCodec* codec = amf_test::readerOf(amf_test::nullArray(count));
    EXPECT_EQ(codec->getASObject(), nullptr);
    EXPECT_TRUE(log.mentions("past the ceiling")) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_EQ(codec->readPosition(), 0u);

    // Many small arrays reach the ceiling one value at a time.
    const uint32_t perRow = 1000, rowCount = count / perRow + 1;
    // This codec serves just to write the row count as an integer prefix: doubled, with the low
    // bit set for an inline array.
    OrnAMFCodec* header = OrnAMFCodec::create();
    header->inputVarInt(rowCount * 2 + 1);
    std::string rows = "\x09" + std::string(reinterpret_cast<const char*>(header->data()), header->length()) + "\x01";
    // The row count is count / 1000 + 1, so the rows together hold more than count values while
    // one row is far below the ceiling. The refusal must therefore come from a total kept over the
    // whole decode.
    for (uint32_t i = 0; i < rowCount; ++i) rows += amf_test::nullArray(perRow);
    EXPECT_EQ(decode(rows), nullptr);
    EXPECT_TRUE(log.mentions("in one decode")) << (log.lines().empty() ? "" : log.lines().back());
}

TEST_F(OrnAMFCodecTest, BytesAfterAValueGrantItNoBudget) {
    // Eight references to the first element, each copying its 2,000 values in two bytes: past the
    // budget of the value's own bytes, however many bytes follow it.
    auto withReferences = [](int n) {
        // The count fits one byte as long as it stays below 0x80: two references give 07, eight
        // give 0x13.
        std::string bytes = "\x09" + std::string(1, static_cast<char>((n + 1) * 2 + 1)) + "\x01";
        bytes += amf_test::nullArray(2000);
        // 02 points at object 1, the first element, since the outer array is object 0.
        for (int i = 0; i < n; ++i) bytes += fromHex("09 02");
        return bytes;
    };
    ASSERT_NE(decode(withReferences(2)), nullptr) << "two copies fit the value's own bytes";
    testing_support::LogCapture log;
    // Eight copies mean 16000 values from little more than 2000 bytes. The 1 MiB of trailing nulls
    // would cover them if the budget were taken from the whole input.
    OrnAMFCodec* codec = amf_test::readerOf(withReferences(8) + std::string(1 << 20, '\x01'));
    EXPECT_EQ(codec->getASObject(), nullptr);
    EXPECT_TRUE(log.mentions("budget")) << (log.lines().empty() ? "" : log.lines().back());
}

TEST_F(OrnAMFCodecTest, EveryTruncationOfAValueFails) {
    OrnASObject* root = OrnASObject::objectWithClassname("Row", 4);
    orn::appendAmfArgument(root, OrnASObject::objectWithKeyAndValueForString("name", "Ayla"));
    OrnASObject* list = OrnASObject::objectArrayWithCapacity(4);
    orn::setValueKey(list, "list");
    orn::appendAmfArgument(list, OrnASObject::objectWithInt(300000));
    orn::appendAmfArgument(list, typed(0, 2.5));
    OrnASObject* shared = text("again");
    orn::appendAmfArgument(list, shared);
    // Adding the same node again puts a string reference near the end of the list, so cuts fall
    // around a reference too.
    orn::appendAmfArgument(list, shared);
    orn::appendAmfArgument(root, list);
    orn::appendAmfArgument(root, gameErrorNode());
    // Child 2 is the error record, after name and list. It needs a name here because the writer
    // refuses an unnamed member.
    orn::setValueKey(root->getChildren()->at<OrnASObject>(2), "error");
    const std::string bytes = encode(root);
    // The whole value has to decode first, otherwise the failures below would say nothing about
    // the cuts.
    ASSERT_TRUE(treesEqual(root, decode(bytes)));

    testing_support::LogCapture log;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        EXPECT_EQ(decode(bytes.substr(0, cut)), nullptr) << "cut at " << cut;
}

TEST_F(OrnAMFCodecTest, TheWriterRefusesUnnamedObjectMembers) {
    testing_support::LogCapture log;
    // An empty name is also what ends a member list, so writing one would close the object early.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        OrnASObject* object = OrnASObject::objectWithoutClassName(2);
        OrnASObject* shared = text("abc");
        OrnASObject* member = OrnASObject::objectWithInt(1);
        orn::setValueKey(member, name);
        orn::appendAmfArgument(object, OrnASObject::objectWithKeyAndValueForString("ok", "v"));
        OrnASObject* inner = OrnASObject::objectArrayWithCapacity(1);
        orn::setValueKey(inner, "inner");
        orn::appendAmfArgument(inner, shared);
        orn::appendAmfArgument(object, inner);
        // The nameless member goes last, so names, texts and an array are already written when the
        // refusal comes and there is something to undo.
        orn::appendAmfArgument(object, member);

        OrnAMFCodec* codec = OrnAMFCodec::create();
        EXPECT_FALSE(codec->inputASObject(object));
        EXPECT_EQ(codec->length(), 0u) << "nothing of the refused value stays";
        // The refused value's texts left no table entries: the shared text is written inline again.
        ASSERT_TRUE(codec->inputASObject(shared));
        // A table entry left behind would give 06 06 here: ok, v and inner were strings 0 to 2,
        // and abc string 3.
        EXPECT_EQ(amf_test::hexOf(*codec), "06 07 61 62 63");
    }
    EXPECT_TRUE(log.mentions("has no name"));
}

TEST_F(OrnAMFCodecTest, TheWriterRefusesTreesTooDeepToRead) {
    OrnASObject* root = OrnASObject::objectArrayWithCapacity(1);
    OrnASObject* node = root;
    // Counting from 1 includes the root, so exactly kMaxDepth arrays are nested and node ends up
    // as the innermost.
    for (int i = 1; i < OrnAMFCodec::kMaxDepth; ++i) {
        OrnASObject* child = OrnASObject::objectArrayWithCapacity(1);
        orn::appendAmfArgument(node, child);
        node = child;
    }
    OrnAMFCodec* codec = OrnAMFCodec::create();
    EXPECT_TRUE(codec->inputASObject(root));
    // The integer sits one level below the deepest array and pushes the tree to kMaxDepth + 1. The
    // successful write has to come before this, as both writes use the same tree.
    orn::appendAmfArgument(node, OrnASObject::objectWithInt(1));
    testing_support::LogCapture log;
    OrnAMFCodec* second = OrnAMFCodec::create();
    EXPECT_FALSE(second->inputASObject(root));
    EXPECT_EQ(second->length(), 0u);
}

}  // namespace
