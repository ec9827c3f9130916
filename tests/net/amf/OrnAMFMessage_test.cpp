/*
 * Tests whole AMF packets, the envelope of version, headers and body around the codec's values,
 * and then the growable buffer by itself. samplePacket builds a message, encodePacket and
 * decodePacket take it to bytes and back, and the tests compare exact bytes or the rebuilt
 * message. Order matters inside a packet: headers are written before the body, and the string
 * table starts empty again at the body. The buffer tests cover making room, dropping consumed
 * bytes, and the fixed and variable width values.
 */
#include "net/amf/OrnAMFMessage.h"

#include <gtest/gtest.h>

#include <string>

#include "net/amf/OrnAMFCodec.h"
#include "tests/net/amf/AmfTestUtil.h"
#include "tests/support/LogCapture.h"

using amf_test::fromHex;
using amf_test::hexOfText;
using amf_test::text;
using amf_test::treesEqual;
using orn::OrnAMFCodec;
using orn::OrnAMFMessage;
using orn::OrnAMFMessageBody;
using orn::OrnAMFMessageHeader;
using orn::OrnASObject;

namespace {

class OrnAMFMessageTest : public amf_test::AmfTest {};

// A refusal comes back as a text that cannot be mistaken for a packet, which begins with 00 03.
// The bytes are copied by length because a packet contains zeros.
std::string encodePacket(const OrnAMFMessage* message) {
    OrnAMFCodec* codec = OrnAMFCodec::create();
    if (!codec->inputMessage(message)) return "<refused>";
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

OrnAMFMessage* decodePacket(const std::string& bytes) {
    return amf_test::readerOf(bytes)->outputMessage();
}

// The shared node is used three times, once as a header value and twice in the arguments, so the
// bytes show whether a reference reaches from a header into the body or stays within it.
OrnAMFMessage* samplePacket(OrnASObject* shared) {
    OrnAMFMessage* message = OrnAMFMessage::create();
    OrnASObject* credentials = OrnASObject::objectWithoutClassName(2);
    orn::appendAmfArgument(credentials, OrnASObject::objectWithKeyAndValueForString("token", "t0k"));
    orn::appendAmfArgument(credentials, OrnASObject::objectWithKeyAndValues<int>("uid", 77, 0));
    message->addHeader(OrnAMFMessageHeader::messageHeaderWithName("Credentials", credentials, true));
    message->addHeader(OrnAMFMessageHeader::messageHeaderWithName("Shared", shared, false));
    OrnASObject* args = OrnASObject::objectArrayWithCapacity(3);
    orn::appendAmfArgument(args, OrnASObject::objectWithInt(12));
    orn::appendAmfArgument(args, shared);
    orn::appendAmfArgument(args, shared);
    message->addBody(OrnAMFMessageBody::messageBodyWithTarget("FightAction.fightStart", 1, args));
    return message;
}

TEST_F(OrnAMFMessageTest, APacketRoundTrips) {
    OrnAMFMessage* message = samplePacket(text("shared"));
    const std::string bytes = encodePacket(message);
    ASSERT_NE(bytes, "<refused>");
    // Version 3, two headers, the first named "Credentials" with mustUnderstand, a zero length and 0x11.
    EXPECT_EQ(hexOfText(bytes.substr(0, 6)), "00 03 00 02 00 0B");
    // The 11 letters of Credentials fill offsets 6 to 16. Offset 17 is then the mustUnderstand
    // byte, followed by four length bytes and the marker.
    EXPECT_EQ(hexOfText(bytes.substr(17, 6)), "01 00 00 00 00 11");

    OrnAMFMessage* back = decodePacket(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getVersion(), 3);
    ASSERT_EQ(back->getHeaders()->count(), 2u);
    // Round brackets index the headers and square brackets the bodies.
    EXPECT_EQ((*back)(0)->getName(), "Credentials");
    EXPECT_TRUE((*back)(0)->getMustUnderstand());
    EXPECT_TRUE(treesEqual((*back)(0)->getValue(), (*message)(0)->getValue()));
    EXPECT_EQ((*back)(1)->getName(), "Shared");
    EXPECT_FALSE((*back)(1)->getMustUnderstand());
    ASSERT_EQ(back->getBodies()->count(), 1u);
    // back is a pointer, so the first [0] merely dereferences it and the second picks the body.
    EXPECT_EQ(back[0][0]->getTargetURI(), "FightAction.fightStart");
    EXPECT_EQ(back[0][0]->getResponseURI(), "/1");
    EXPECT_TRUE(treesEqual(back[0][0]->getValue(), (*message)[0]->getValue()));
    EXPECT_EQ(back->getHeaderDataByName("Shared")->getStringValue(), "shared");
    EXPECT_EQ(back->getHeaderDataByName("Missing"), nullptr);
    // Two headers and one body exist, so these indexes are one past the last and give null instead
    // of reading beyond the list.
    EXPECT_EQ((*back)(2), nullptr);
    EXPECT_EQ((*back)[1], nullptr);
}

TEST_F(OrnAMFMessageTest, TheBodyStartsWithFreshTables) {
    OrnASObject* shared = text("shared");
    const std::string bytes = encodePacket(samplePacket(shared));
    // Written in a header first, the text is still inline in the body, and referenced only after that.
    const std::string body = hexOfText(bytes.substr(bytes.find("fightStart")));
    // 07 is the count of three and 04 0C the integer 12. The six letters follow inline behind 0D,
    // and 06 00 refers to string 0, which is this text because the table was empty before it.
    EXPECT_NE(body.find("09 07 01 04 0C 06 0D 73 68 61 72 65 64 06 00"), std::string::npos) << body;
}

TEST_F(OrnAMFMessageTest, OnlyTheFirstBodyTravels) {
    OrnAMFMessage* message = OrnAMFMessage::create();
    message->addBody(
        OrnAMFMessageBody::messageBodyWithTarget("A.first", "/1", OrnASObject::objectWithInt(1)));
    message->addBody(
        OrnAMFMessageBody::messageBodyWithTarget("A.second", "/2", OrnASObject::objectWithInt(2)));
    const std::string bytes = encodePacket(message);
    // With no headers, the version takes offsets 0 and 1 and the header count 2 and 3, so the body
    // count is at 4.
    EXPECT_EQ(hexOfText(bytes.substr(4, 2)), "00 01") << "the body count";
    OrnAMFMessage* back = decodePacket(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getBodies()->count(), 1u);
    EXPECT_EQ((*back)[0]->getTargetURI(), "A.first");
    EXPECT_EQ((*back)[0]->getValue()->getIntValue(), 1);
}

TEST_F(OrnAMFMessageTest, AHeaderWithoutTheAmf3MarkerHoldsAText) {
    // One header "h" whose marker 0x02 is followed by a u16 text "ok"; one body with an integer.
    const std::string bytes = fromHex(
        "00 03 00 01 00 01 68 00 00 00 00 00 02 00 02 6F 6B 00 01 00 01 74 00 02 2F 31 00 00 00 00 11 04 05");
    OrnAMFMessage* back = decodePacket(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_NE((*back)(0), nullptr);
    EXPECT_EQ((*back)(0)->getValue()->getType(), orn::kTypeString);
    EXPECT_EQ((*back)(0)->getValue()->getStringValue(), "ok");
    // The header's length field is zero, so the body is found only by following the text's own u16
    // length.
    EXPECT_EQ((*back)[0]->getValue()->getIntValue(), 5);
}

TEST_F(OrnAMFMessageTest, BodyResponses) {
    OrnAMFMessageBody* body = OrnAMFMessageBody::messageBodyWithTarget("A.b", 7, nullptr);
    EXPECT_EQ(body->getResponseURI(), "/7");
    body->setResponse(-3);
    EXPECT_EQ(body->getResponseURI(), "/-3");
    EXPECT_EQ(OrnAMFMessage::create()->getVersion(), 3);
}

TEST_F(OrnAMFMessageTest, HostilePacketsFailCleanly) {
    const std::string good = encodePacket(samplePacket(text("shared")));
    testing_support::LogCapture log;
    // Starts at 0, so an empty input has to fail as well.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        OrnAMFCodec* codec = amf_test::readerOf(good.substr(0, cut));
        EXPECT_EQ(codec->outputMessage(), nullptr) << "cut at " << cut;
        EXPECT_EQ(codec->readPosition(), 0u);
    }
    std::string badMarker = good;
    // The marker follows the 10 letters of fightStart, two bytes of response length, the two of
    // "/1" and four of value length.
    const std::size_t bodyMarker = good.find("fightStart") + 10 + 2 + 2 + 4;
    ASSERT_EQ(static_cast<unsigned char>(badMarker[bodyMarker]), 0x11);
    badMarker[bodyMarker] = 0x0A;
    EXPECT_EQ(decodePacket(badMarker), nullptr);
    EXPECT_TRUE(log.mentions("body value marker 0x0A is not AMF3"));

    // A body whose value refers to a string of the headers: the tables were emptied before the body.
    const std::string crossReference = fromHex(
        "00 03 00 01 00 01 68 00 00 00 00 00 11 06 05 68 69 00 01 00 01 74 00 02 2F 31 00 00 00 00 11 06 00");
    // The same packet with 04 01 in place of the reference decodes, so the failure below comes
    // from the reference alone.
    ASSERT_NE(decodePacket(crossReference.substr(0, crossReference.size() - 2) + fromHex("04 01")), nullptr);
    EXPECT_EQ(decodePacket(crossReference), nullptr);
    EXPECT_TRUE(log.mentions("string reference 0 past a table of 0"));
}

TEST_F(OrnAMFMessageTest, TheWriterRefusesTextsPastTheirU16Length) {
    OrnAMFMessage* message = OrnAMFMessage::create();
    // 70000 is above 65535, the largest u16. The version and counts come before this text, so a
    // length of zero means they were withdrawn too.
    message->addBody(OrnAMFMessageBody::messageBodyWithTarget(std::string(70000, 't').c_str(), 1, nullptr));
    testing_support::LogCapture log;
    OrnAMFCodec* codec = OrnAMFCodec::create();
    EXPECT_FALSE(codec->inputMessage(message));
    EXPECT_EQ(codec->length(), 0u);
    EXPECT_TRUE(log.mentions("too long"));
}

TEST_F(OrnAMFMessageTest, PackKeepsTheUnreadBytesAndGrowsInHalfKilobyteSteps) {
    orn::OrnBuffer* buffer = orn::OrnBuffer::create();
    // 1000 is rounded up to two steps of 512. pack only makes room; setLength then marks the bytes
    // as used.
    ASSERT_TRUE(buffer->pack(1000));
    EXPECT_EQ(buffer->capacity(), 1024u);
    buffer->setLength(1000);
    buffer->data()[0] = 'a';
    ASSERT_TRUE(buffer->pack(100));
    // 1000 bytes in use plus 100 requested make 1100, which rounds up to three steps of 512.
    EXPECT_EQ(buffer->capacity(), 1536u);
    EXPECT_EQ(buffer->length(), 1000u);
    EXPECT_EQ(buffer->data()[0], 'a');
    EXPECT_EQ(buffer->data()[1200], 0) << "beyond the length everything is zero";

    // Consumed bytes are dropped when room is made; pack(0) only compacts.
    buffer->data()[600] = 'z';
    buffer->setReadPosition(600);
    ASSERT_TRUE(buffer->pack(0));
    EXPECT_EQ(buffer->readPosition(), 0u);
    // 1000 - 600 bytes are still unread. They move to the front, so the z from offset 600 is now
    // at 0, and the capacity does not shrink.
    EXPECT_EQ(buffer->length(), 400u);
    EXPECT_EQ(buffer->data()[0], 'z');
    EXPECT_EQ(buffer->capacity(), 1536u);
}

TEST_F(OrnAMFMessageTest, BufferPrimitives) {
    orn::OrnBuffer* buffer = orn::OrnBuffer::create();
    // The flag selects the byte order: true writes 12 34, high byte first, and false writes 34 12.
    buffer->input<unsigned short>(0x1234, true);
    buffer->input<unsigned short>(0x1234, false);
    buffer->input<char>('A', false);
    buffer->input<unsigned char>(0xFE, false);
    ASSERT_TRUE(buffer->inputUTFString("hey", false));
    // Here the flag selects the length prefix: false writes a u16, 00 03, and true a variable
    // width one, 3 * 2 + 1 = 07.
    ASSERT_TRUE(buffer->inputUTFString("hey", true));
    EXPECT_EQ(amf_test::hexOf(*buffer), "12 34 34 12 41 FE 00 03 68 65 79 07 68 65 79");

    unsigned short u16 = 0;
    unsigned char byte = 0;
    std::string out;
    ASSERT_TRUE(buffer->output<unsigned short>(u16, true));
    EXPECT_EQ(u16, 0x1234);
    ASSERT_TRUE(buffer->output<unsigned short>(u16, false));
    EXPECT_EQ(u16, 0x1234);
    ASSERT_TRUE(buffer->output<unsigned char>(byte, false));
    ASSERT_TRUE(buffer->output<unsigned char>(byte, false));
    EXPECT_EQ(byte, 0xFE);
    // A length of 0 makes the call read the u16 prefix itself. The variable width prefix is
    // instead taken off as a plain byte below, and the length 3 passed in.
    ASSERT_TRUE(buffer->outputUTFString(out, 0));
    EXPECT_EQ(out, "hey");
    ASSERT_TRUE(buffer->output<unsigned char>(byte, false));
    // Asking for one byte too many must leave the position alone, or the read of three that
    // follows would fail.
    EXPECT_FALSE(buffer->outputUTFString(out, 4)) << "three bytes left";
    EXPECT_EQ(buffer->remaining(), 3u);
    ASSERT_TRUE(buffer->outputUTFString(out, 3));
    EXPECT_EQ(out, "hey");
    EXPECT_FALSE(buffer->output<unsigned short>(u16, true));

    int32_t value = 0;
    // All 29 bits are set, which getVarInt extends to -1. The second read finds the buffer used
    // up.
    buffer->inputVarInt(0x1FFFFFFF);
    ASSERT_TRUE(buffer->getVarInt(value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(buffer->getVarInt(value));
}

}  // namespace
