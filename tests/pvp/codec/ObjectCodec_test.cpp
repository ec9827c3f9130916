/*
 * Pins down the codec's byte layout and checks that message objects survive encoding and decoding.
 * Helpers build sample objects; the tests encode them, turn the stored bytes back into logical
 * ones where the exact layout matters, then decode and compare by value or by pointer. A frame is
 * a type id, a length of 8192 plus the body size, the body (base block, then fields) and a table
 * of field numbers and offsets. The value -1 (0x41) marks null, and -2 (0x42) followed by an
 * offset refers to something already in the frame. Strings are shared by content, but lists, maps
 * and objects by identity, so it matters whether a test reuses a pointer or builds an equal copy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"
#include "tests/pvp/codec/SameObject.h"
#include "tests/pvp/codec/WireBytes.h"

using wire::Bytes;

namespace {

// Allocates a new vector on each call, so two calls with equal numbers give lists that differ by
// identity; the reference tests depend on that.
model::IntList ints(std::vector<int> values) {
    return std::make_shared<std::vector<int>>(std::move(values));
}

// Leaves key and gid at their defaults, so tests that need them set them afterwards. Without a
// payload, gameData is null and takes one byte, 0x41.
std::shared_ptr<model::Command> command(const std::string& name, int mid,
                                        std::shared_ptr<model::GameObject> payload = nullptr) {
    auto cmd = std::make_shared<model::Command>();
    cmd->setCommand(name);
    cmd->setMid(mid);
    cmd->setGameData(std::move(payload));
    return cmd;
}

// Gives every field of Player itself a value, with no string or list used twice, so the encoding
// of one such player holds no back-references. Each call returns a separate object with separate
// lists.
std::shared_ptr<model::Player> fullPlayer() {
    auto player = std::make_shared<model::Player>();
    player->setName("Rowan");
    player->setDeclare("Bring it on");
    player->setHeroConfig(1042);
    player->setHeroLevel(37);
    player->setMaxHP(12840);
    player->setCurrentHP(12840);
    player->setMaxSP(300);
    player->setParams(ints({12, 5, 1, 2310}));
    // Nine entries that line up with the levels below: 3001 has level 10, and a 0 here has a 0
    // there.
    player->setEquipmentConfig(ints({3001, 3102, 3203, 0, 3305, 0, 0, 0, 3409}));
    player->setEquipmentLevel(ints({10, 12, 9, 0, 4, 0, 0, 0, 1}));
    player->setSkillConfigs(ints({2001, 2017, 2040}));
    player->setSkillLevels(ints({3, 1, 5}));
    return player;
}

std::shared_ptr<model::PlayData> examplePlayData() {
    auto data = std::make_shared<model::PlayData>();
    data->setSkills(ints({1}));
    // The 120 is above 63, the largest value that fits in one byte, so it covers the two-byte form
    // 0xF8 0x00.
    data->setBalls(ints({3, 0, 2, 0, 1, 120, 0}));
    data->setCombo(2);
    return data;
}

// Reads whatever class the type id names, unlike decode<model::Command>, which answers null for a
// frame holding another class. The caller casts the result or checks its typeid.
std::shared_ptr<model::GameObject> decodeAny(const CodecOutput& out) {
    CodecInput in(out.data, out.position);
    return in.readGameObject(nullptr, 0);
}

std::shared_ptr<model::Command> roundTrip(const std::shared_ptr<model::Command>& cmd) {
    auto out = CodecOutput::encode(cmd, -1);
    return CodecInput::decode<model::Command>(out->data, out->position, 0);
}

}  // namespace

TEST(ObjectCodec, ReadyCommandHasTheWorkedExampleLayout) {
    auto ready = command("Ready", 7);
    auto out = CodecOutput::encode(ready, -1);
    // The length 0x90 0xC0 0x00 is 8192 + 16: 7 bytes of base block and 9 of fields. Fields are
    // written in the order 4, 3, 2, 1 from byte 11, while the table runs by number, so it lists
    // offsets 8, 7, 1 and 0. The name takes six bytes with its length, which puts mid at 1 + 6 =
    // 7.
    const Bytes expected = {0x04, 0x90, 0xC0, 0x00, 0x81, 0xC0, 0x00, 0x00, 0x01, 0x01,
                            0x00, 0x41, 0x05, 'R',  'e',  'a',  'd',  'y',  0x07, 0x41,
                            0x04, 0x01, 0x08, 0x02, 0x07, 0x03, 0x01, 0x04, 0x00};
    EXPECT_EQ(wire::logicalOf(*out), expected);

    auto back = CodecInput::decode<model::Command>(out->data, out->position, 0);
    ASSERT_TRUE(back);
    EXPECT_TRUE(same_object::same(back.get(), ready.get()));
}

TEST(ObjectCodec, PlayDataHasTheWorkedExampleLayout) {
    auto data = examplePlayData();
    auto out = CodecOutput::encode(data, -1);
    // Skills (field 3) come first and take 2 bytes, so balls (field 1) start at offset 2. Their
    // count and seven values take 9 bytes because 120 needs two, which puts combo (field 2) at 11.
    // The body is 7 + 12 = 19 bytes, hence 0x93.
    const Bytes expected = {0x02, 0x93, 0xC0, 0x00, 0x81, 0xC0, 0x00, 0x00, 0x01, 0x01,
                            0x00, 0x01, 0x01, 0x07, 0x03, 0x00, 0x02, 0x00, 0x01, 0xF8,
                            0x00, 0x00, 0x02, 0x03, 0x01, 0x02, 0x02, 0x0B, 0x03, 0x00};
    EXPECT_EQ(wire::logicalOf(*out), expected);
    EXPECT_TRUE(same_object::same(decodeAny(*out).get(), data.get()));
}

TEST(ObjectCodec, PlainObjectAndNullRoot) {
    model::GameObject plain;
    plain.setGid(5);
    auto out = CodecOutput::encode(&plain, -1);
    // A plain object has no base block: its body is the single gid byte, so the length is 8193,
    // and the table maps field 1 to offset 0.
    EXPECT_EQ(wire::logicalOf(*out), (Bytes{0x00, 0x81, 0xC0, 0x00, 0x05, 0x01, 0x01, 0x00}));
    auto back = decodeAny(*out);
    ASSERT_TRUE(back);
    EXPECT_EQ(typeid(*back), typeid(model::GameObject));
    EXPECT_EQ(back->getGid(), 5);

    // A null root is the single byte 0x41 where a type id would stand, and it decodes to a null
    // pointer without an exception.
    auto null = CodecOutput::encode(nullptr, -1);
    EXPECT_EQ(wire::logicalOf(*null), (Bytes{0x41}));
    EXPECT_EQ(CodecInput::decode<model::Command>(null->data, null->position, 0), nullptr);
}

TEST(ObjectCodec, EveryMessageTypeRoundTripsInACommand) {
    auto opts = std::make_shared<model::MethodOpts>();
    opts->setIntopt(1);
    opts->setIntopt1(-7);
    opts->setIntopt2(100000);
    // Floats are compared with ==, so these values have to come back exactly.
    opts->setFloatopt(1.5f);
    opts->setFloatopt1(0.25f);  // negative values come back 0.001 short
    opts->setFloatopt2(3.125f);
    opts->setStropt("GPVP:42");
    opts->setStropt1("Night Owls");
    // The first character takes three bytes in UTF-8, and string lengths on the wire count bytes,
    // not characters.
    opts->setStropt2("\xE6\x97\xA5 utf-8");

    auto skills = std::make_shared<model::Skills>();
    skills->setSkillConfigs(ints({2001, 2017}));
    skills->setSkillLevels(ints({4, 2}));

    auto user = std::make_shared<model::User>();
    user->setKey("7:Rowan");
    user->setPlayer(fullPlayer());

    auto error = std::make_shared<model::GameError>();
    error->setErrcode(-66);
    error->setErrmsg("out of step");

    auto plain = std::make_shared<model::GameObject>();
    plain->setGid(99);

    // One payload for each of the eight type ids, 0 to 7, including a command nested in a command
    // and a user that holds a player. A new message class needs an entry here to be covered.
    const std::shared_ptr<model::GameObject> payloads[] = {fullPlayer(), opts,  skills, examplePlayData(),
                                                           user,         error, plain,  command("Inner", 2)};
    for (const auto& payload : payloads) {
        SCOPED_TRACE(typeid(*payload).name());
        auto cmd = command("Msg", 12345, payload);
        // This is also the user's key, so with that payload the same text occurs twice in one
        // frame, at two nesting depths.
        cmd->setKey("7:Rowan");
        // A negative gid exercises the sign bit inside the base block.
        cmd->setGid(-3);
        auto back = roundTrip(cmd);
        ASSERT_TRUE(back);
        EXPECT_TRUE(same_object::same(back.get(), cmd.get()));
    }
}

TEST(ObjectCodec, EqualStringsAreWrittenOnceAndReadBackForBoth) {
    model::Player player;
    player.setName("Ann");
    player.setDeclare("Ann");
    auto out = CodecOutput::encode(&player, -1);
    // Fields from offset 11 in write order; declare (offset 25) refers to name's length byte (17).
    const Bytes expected = {0x03, 0x97, 0xC0, 0x00, 0x81, 0xC0, 0x00, 0x00, 0x01, 0x01, 0x00, 0x41, 0x00,
                            0x41, 0x00, 0x00, 0x00, 0x03, 'A',  'n',  'n',  0x41, 0x41, 0x00, 0x41, 0x42,
                            0x11, 0x0C, 0x01, 0x06, 0x02, 0x0E, 0x03, 0x03, 0x04, 0x01, 0x05, 0x02, 0x06,
                            0x00, 0x07, 0x0B, 0x08, 0x0A, 0x09, 0x04, 0x0A, 0x05, 0x0B, 0x0C, 0x0C, 0x0D};
    // Name is a length byte and three letters at 17 to 20. Declare is 0x42 0x11, that is -2 and
    // offset 17, which is counted from the start of the frame and not from the field base that the
    // table offsets use.
    EXPECT_EQ(wire::logicalOf(*out), expected);

    auto back = std::dynamic_pointer_cast<model::Player>(decodeAny(*out));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName(), "Ann");
    EXPECT_EQ(back->getDeclare(), "Ann");
}

TEST(ObjectCodec, ListsRepeatByIdentityNotByContent) {
    // skillLevels (offset 18) is written before skillConfigs (offset 20).
    model::Player shared;
    auto list = ints({5});
    shared.setSkillConfigs(list);
    shared.setSkillLevels(list);
    auto out = CodecOutput::encode(&shared, -1);
    Bytes logical = wire::logicalOf(*out);
    // The list at 18 is a count of 1 and the value 5; the second field is -2 and 0x12, which is
    // 18. These offsets hold because name is unset and takes one byte; a longer name would move
    // them.
    EXPECT_EQ(Bytes(logical.begin() + 18, logical.begin() + 22), (Bytes{0x01, 0x05, 0x42, 0x12}));
    auto back = std::dynamic_pointer_cast<model::Player>(decodeAny(*out));
    ASSERT_TRUE(back && back->getSkillConfigs());
    // Comparing shared pointers compares addresses, so this proves that the reader handed out one
    // list for both fields, not two equal ones.
    EXPECT_EQ(back->getSkillConfigs(), back->getSkillLevels());

    model::Player distinct;
    distinct.setSkillConfigs(ints({5}));
    distinct.setSkillLevels(ints({5}));
    auto out2 = CodecOutput::encode(&distinct, -1);
    logical = wire::logicalOf(*out2);
    // Equal content in two vectors is written twice, with no reference. Sharing it would make the
    // decoded fields alias one list, and a change through one would show in the other.
    EXPECT_EQ(Bytes(logical.begin() + 18, logical.begin() + 22), (Bytes{0x01, 0x05, 0x01, 0x05}));
    auto back2 = std::dynamic_pointer_cast<model::Player>(decodeAny(*out2));
    ASSERT_TRUE(back2);
    EXPECT_NE(back2->getSkillConfigs(), back2->getSkillLevels());
    EXPECT_EQ(*back2->getSkillConfigs(), *back2->getSkillLevels());
}

TEST(ObjectCodec, EmptyAndNullValuesKeepTheirIdentity) {
    model::PlayData data;
    // An empty list is a count of 0 and a null list is -1, so the reader can tell them apart.
    data.setSkills(ints({}));  // balls stays null
    auto out = CodecOutput::encode(&data, -1);
    Bytes logical = wire::logicalOf(*out);
    EXPECT_EQ(logical[11], 0x00);  // skills: empty
    EXPECT_EQ(logical[12], 0x41);  // balls: null
    auto back = std::dynamic_pointer_cast<model::PlayData>(decodeAny(*out));
    ASSERT_TRUE(back && back->getSkills());
    EXPECT_TRUE(back->getSkills()->empty());
    EXPECT_EQ(back->getBalls(), nullptr);

    auto cmd = command("", 0);
    auto cmdBack = roundTrip(cmd);
    ASSERT_TRUE(cmdBack);
    EXPECT_EQ(cmdBack->getCommand(), "");
    EXPECT_EQ(cmdBack->getGameData(), nullptr);
}

TEST(ObjectCodec, ExcludedFieldsAreLeftOutOfEveryBlockAndTable) {
    model::GameObject plain;
    plain.setGid(5);
    // The middle argument excludes field number 1, which is the gid here. The block still has its
    // length, 8192 for an empty body, and a table with a count of 0.
    auto out = CodecOutput::encode(&plain, 1, -1);
    EXPECT_EQ(wire::logicalOf(*out), (Bytes{0x00, 0x80, 0xC0, 0x00, 0x00}));

    auto opts = std::make_shared<model::MethodOpts>();
    opts->setGid(4);
    opts->setIntopt(9);
    opts->setIntopt1(8);
    opts->setStropt("5");
    auto cmd = command("Opp", 3, opts);
    cmd->setKey("k");
    cmd->setGid(6);
    auto encoded = CodecOutput::encode(cmd, 1, -1);
    auto back = CodecInput::decode<model::Command>(encoded->data, encoded->position, 0);
    ASSERT_TRUE(back);
    // Number 1 is gid in the base block, key in Command and intopt in MethodOpts. The exclusion
    // goes by number in each block, nested ones too, so these come back as defaults while their
    // neighbours keep their values.
    EXPECT_EQ(back->getGid(), 0);
    EXPECT_EQ(back->getKey(), "");
    EXPECT_EQ(back->getCommand(), "Opp");
    EXPECT_EQ(back->getMid(), 3);
    auto optsBack = std::dynamic_pointer_cast<model::MethodOpts>(back->getGameData());
    ASSERT_TRUE(optsBack);
    EXPECT_EQ(optsBack->getGid(), 0);
    EXPECT_EQ(optsBack->getIntopt(), 0);
    EXPECT_EQ(optsBack->getIntopt1(), 8);
    EXPECT_EQ(optsBack->getStropt(), "5");
}

TEST(ObjectCodec, ReaderIgnoresUnknownFieldsAndKeepsDefaultsForMissingOnes) {
    // Command: base gid 5, then only field 3 "Go"; the second table also lists an unknown 99.
    const Bytes onlyCommand = {0x04, 0x8A, 0xC0, 0x00, 0x81, 0xC0, 0x00, 0x05, 0x01,
                               0x01, 0x00, 0x02, 'G',  'o',  0x01, 0x03, 0x00};
    // Only the table grows: its count becomes 2 and it gains 99 (0xE3 0x00) at offset 0, the same
    // offset as field 3. The length stays at 8192 + 10 because the table lies outside the body.
    const Bytes withUnknown = {0x04, 0x8A, 0xC0, 0x00, 0x81, 0xC0, 0x00, 0x05, 0x01, 0x01,
                               0x00, 0x02, 'G',  'o',  0x02, 0x03, 0x00, 0xE3, 0x00, 0x00};
    for (const Bytes& logical : {onlyCommand, withUnknown}) {
        std::string stored = wire::toWire(logical);
        auto back = CodecInput::decode<model::Command>(stored.data(), static_cast<int>(stored.size()), 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getGid(), 5);
        EXPECT_EQ(back->getCommand(), "Go");
        EXPECT_EQ(back->getMid(), 0);
        EXPECT_EQ(back->getKey(), "");
        EXPECT_EQ(back->getGameData(), nullptr);
    }
}

TEST(ObjectCodec, DecodeAnswersOnlyCommands) {
    auto player = CodecOutput::encode(fullPlayer(), -1);
    // A valid frame of another class gives null, not an exception, so callers have to check the
    // result.
    EXPECT_EQ(CodecInput::decode<model::Command>(player->data, player->position, 0), nullptr);

    // Unknown type ids read as a plain GameObject.
    for (int typeId : {-3, 9, 0}) {
        SCOPED_TRACE(typeId);
        // The type id is followed by a bare gid block with no base block inside, the form a plain
        // GameObject has. Type id 0 is the regular case beside the two unknown ones.
        std::string stored = wire::toWire(wire::concat({wire::varint(typeId), wire::gidBlock(5)}));
        CodecInput in(stored.data(), static_cast<int>(stored.size()));
        auto back = in.readGameObject(nullptr, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(typeid(*back), typeid(model::GameObject));
        EXPECT_EQ(back->getGid(), 5);
    }
}

TEST(ObjectCodec, DecodeReadsAtTheOffsetAndIgnoresTrailingBytes) {
    auto out = CodecOutput::encode(command("Ready", 7), -1);
    std::string framed = "\x01\x02" + std::string(out->data, out->position) + "trailing";
    // The length leaves out the two bytes before the frame but still covers the eight trailing
    // ones, which the reader leaves alone.
    auto back = CodecInput::decode<model::Command>(framed.data(), static_cast<int>(framed.size()) - 2, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getCommand(), "Ready");
    EXPECT_EQ(back->getMid(), 7);
}

TEST(ObjectCodec, CollectionFamiliesKeepKeyOrderAndRoundTrip) {
    CodecOutput out;
    std::map<std::string, int> byName = {{"b", 2}, {"\xC3\xA9", 3}, {"a", 1}};
    std::map<bool, std::string> byFlag = {{true, "yes"}, {false, "no"}};
    auto first = fullPlayer();
    // The third entry repeats the first pointer and becomes a reference; the fourth is an equal
    // but separate player and is written as an object of its own.
    std::vector<std::shared_ptr<model::Player>> players = {first, nullptr, first, fullPlayer()};
    out.writestr_int(&byName);
    out.writebool_str(&byFlag);
    out.writePlayer_array(&players);
    out.writestr_int(&byName);

    Bytes logical = wire::logicalOf(out);
    // Keys byte-wise: "a" < "b" < "\xC3\xA9"; false before true.
    const Bytes names = {0x03, 0x01, 'a', 0x01, 0x01, 'b', 0x02, 0x02, 0xC3, 0xA9, 0x03};
    EXPECT_EQ(Bytes(logical.begin(), logical.begin() + 11), names);
    const Bytes flags = {0x02, 0x00, 0x02, 'n', 'o', 0x01, 0x03, 'y', 'e', 's'};
    EXPECT_EQ(Bytes(logical.begin() + 11, logical.begin() + 21), flags);
    // The players vector starts at 21; the repeated player refers to the first one's type id.
    const std::size_t playerBytes = static_cast<std::size_t>(CodecOutput::encode(first, -1)->position);
    EXPECT_EQ(logical[21], 0x04);
    EXPECT_EQ(logical[22 + playerBytes], 0x41);
    EXPECT_EQ(Bytes(logical.begin() + 23 + playerBytes, logical.begin() + 25 + playerBytes),
              (Bytes{0x42, 22}));
    EXPECT_EQ(Bytes(logical.end() - 2, logical.end()), (Bytes{0x42, 0x00}));  // the same map again

    // Position 0 starts at the beginning and -1 continues where the last read stopped, so the
    // reads must follow the order of the writes.
    CodecInput in(out.data, out.position);
    auto namesBack = in.readstr_int(0);
    auto flagsBack = in.readbool_str(-1);
    auto playersBack = in.readPlayer_array(-1);
    auto namesAgain = in.readstr_int(-1);
    ASSERT_TRUE(namesBack && flagsBack && playersBack);
    EXPECT_EQ(*namesBack, byName);
    EXPECT_EQ(*flagsBack, byFlag);
    EXPECT_EQ(namesAgain, namesBack);
    ASSERT_EQ(playersBack->size(), 4u);
    EXPECT_EQ((*playersBack)[1], nullptr);
    EXPECT_EQ((*playersBack)[0], (*playersBack)[2]);  // typed reads are recorded, so shared again
    EXPECT_NE((*playersBack)[0], (*playersBack)[3]);
    EXPECT_TRUE(same_object::same((*playersBack)[3].get(), first.get()));
    // After a reference the reader has to resume behind the reference, not behind its target;
    // otherwise the two positions would differ.
    EXPECT_EQ(in.position, out.position);
}

TEST(ObjectCodec, ABlockTooLargeForItsLengthThrowsLengthError) {
    // Base block (7 bytes), eleven one-byte fields and a 3-byte length prefix around the name.
    const int largestName = CodecOutput::MAX_BLOCK_BYTES - 21;
    model::Player player;
    player.setName(std::string(largestName, 'x'));
    auto out = CodecOutput::encode(&player, -1);
    auto back = std::dynamic_pointer_cast<model::Player>(decodeAny(*out));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getName().size(), static_cast<std::size_t>(largestName));

    // One more byte exceeds the maximum, and the writer throws instead of producing a frame.
    player.setName(std::string(largestName + 1, 'x'));
    EXPECT_THROW(CodecOutput::encode(&player, -1), std::length_error);
}
