#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"
#include "tests/pvp/codec/WireBytes.h"

using wire::Bytes;
using wire::concat;
using wire::varint;

namespace {

const Bytes NULL_VALUE = {0x41};

// A Command (type id 4) with a gid-0 base block and these fields; its fields start at offset 11.
Bytes commandWith(const std::vector<std::pair<int, Bytes>>& fields) {
    return concat({varint(4), wire::block(wire::gidBlock(0), fields)});
}

Bytes playDataWith(const std::vector<std::pair<int, Bytes>>& fields) {
    return concat({varint(2), wire::block(wire::gidBlock(0), fields)});
}

std::shared_ptr<model::Command> decode(const Bytes& logical) {
    std::string stored = wire::toWire(logical);
    return CodecInput::decode<model::Command>(stored.data(), static_cast<int>(stored.size()), 0);
}

// A string field that is a chain of `links` forward references, starting at offset 64 of the
// frame (each link is -2 and a two-byte offset), ending at a real string.
Bytes referenceChain(int links) {
    const int start = 64;
    Bytes frame = commandWith({{4, NULL_VALUE}, {3, concat({{0x42}, varint(start)})}});
    frame.resize(start, 0x00);
    for (int k = 0; k < links; ++k) frame = concat({frame, {0x42}, varint(start + 3 * (k + 1))});
    return concat({frame, {0x02, 'o', 'k'}});
}

// A vector of `count` GameObjects, each a reference to a chain of `depth` commands whose payload
// is the next command. Commands made by the dispatch are not recorded, so each element reads the
// whole chain again.
Bytes fanOut(int count, int depth) {
    // Offsets from 64 on take two bytes, so every element and every command has one size.
    const int chainAt = std::max(64, static_cast<int>(varint(count).size()) + 3 * count);
    Bytes frame = varint(count);
    for (int i = 0; i < count; ++i) frame = concat({frame, {0x42}, varint(chainAt)});
    frame.resize(chainAt, 0x00);
    const Bytes lastPayload = {0x41, 0x00, 0x00};  // null, padded to the size of a reference
    const int commandSize = static_cast<int>(commandWith({{4, lastPayload}}).size());
    for (int i = 0; i < depth; ++i) {
        Bytes payload =
            i + 1 < depth ? concat({{0x42}, varint(chainAt + commandSize * (i + 1))}) : lastPayload;
        frame = concat({frame, commandWith({{4, payload}})});
    }
    return frame;
}

std::shared_ptr<std::vector<std::shared_ptr<model::GameObject>>> readObjects(const Bytes& logical) {
    std::string stored = wire::toWire(logical);
    CodecInput in(stored.data(), static_cast<int>(stored.size()));
    return in.readGameObject_array(0);
}

// Counts the bytes of every text the reader hands out (nested reads through a reference count again).
class TextCountingInput : public CodecInput {
public:
    using CodecInput::CodecInput;
    std::string readstr(int pos) override {
        std::string text = CodecInput::readstr(pos);
        handedOut += static_cast<long long>(text.size());
        return text;
    }
    long long handedOut = 0;
};

// An array of GameObjects, encoded by the writer: a GameError holding `text`, then `players` times
// one Player whose name and declaration are that text. The writer stores the Player once and refers
// back to it; the reader reads it again for every element, copying the text twice each time.
std::string sharedTextFrame(const std::string& text, int players) {
    auto error = std::make_shared<model::GameError>();
    error->setErrmsg(text);
    auto player = std::make_shared<model::Player>();
    player->setName(text);
    player->setDeclare(text);
    std::vector<std::shared_ptr<model::GameObject>> items{error};
    items.insert(items.end(), static_cast<std::size_t>(players), player);
    CodecOutput out;
    out.writeGameObject_array(&items);
    return std::string(out.data, out.position);
}

}  // namespace

TEST(MalformedFrames, HostileFramesThrowIOException) {
    struct Case {
        const char* name;
        Bytes logical;
    };
    const Case cases[] = {
        {"empty frame", {}},
        {"type id only", {0x04}},
        {"command string refers to its own offset", commandWith({{4, NULL_VALUE}, {3, {0x42, 12}}})},
        {"gameData refers back to the root", commandWith({{4, {0x42, 0x00}}})},
        {"chain of references deeper than the limit", referenceChain(40)},
        {"field table refers to itself", concat({{0x04}, varint(8192 + 7), wire::gidBlock(0), {0x42, 11}})},
        {"vector count 2147483647", playDataWith({{1, concat({varint(INT_MAX), {1, 2, 3}})}})},
        {"map count 2147483647 in a field table", concat({{0x04}, varint(8192), varint(INT_MAX), {1, 2, 3}})},
        {"map count just above the remaining bytes",
         concat({{0x00}, varint(8192), varint(3), {0x01, 0x00, 0x01, 0x00, 0x01}})},
        {"L below 8192", concat({{0x04}, varint(8191), wire::gidBlock(0), {0x01, 0x01, 0x00}})},
        {"L far past the end", concat({{0x04}, varint(INT_MAX), wire::gidBlock(0)})},
        {"field offset past the end",
         concat({{0x00}, varint(8193), {0x05}, varint(1), varint(1), varint(100)})},
        {"negative field offset", concat({{0x00}, varint(8193), {0x05}, varint(1), varint(1), varint(-5)})},
        {"negative back-reference offset", commandWith({{3, {0x42, 0x41}}})},
        {"back-reference offset past the end", commandWith({{3, concat({{0x42}, varint(5000)})}})},
        {"string length -3", commandWith({{3, {0x43}}})},
        {"string length past the end", commandWith({{3, concat({varint(1000000), {'a'}})}})},
        {"vector count -3", playDataWith({{1, {0x43}}})},
        {"payload truncated inside its block", commandWith({{4, {0x02, 0x93, 0xC0}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.logical);
            ADD_FAILURE() << "decoded without an exception";
        } catch (const IOException&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "wrong exception: " << e.what();
        }
    }
}

TEST(MalformedFrames, ForwardAndUnrecordedReferencesStillResolve) {
    auto shortChain = decode(referenceChain(5));
    ASSERT_TRUE(shortChain);
    EXPECT_EQ(shortChain->getCommand(), "ok");

    // A payload that refers forward to a PlayData in the trailing bytes, read there afresh.
    Bytes playData = wire::logicalOf(*CodecOutput::encode(std::make_shared<model::PlayData>(), -1));
    const int at = 64;
    Bytes frame = commandWith({{4, concat({{0x42}, varint(at)})}, {3, {0x02, 'P', 'D'}}});
    frame.resize(at, 0x00);
    frame = concat({frame, playData});
    auto back = decode(frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getCommand(), "PD");
    EXPECT_TRUE(std::dynamic_pointer_cast<model::PlayData>(back->getGameData()));
}

TEST(MalformedFrames, ReReadingThroughReferencesHasABudget) {
    auto small = readObjects(fanOut(2, 12));
    ASSERT_TRUE(small);
    ASSERT_EQ(small->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<model::Command>((*small)[0]));

    EXPECT_THROW(readObjects(fanOut(300, 12)), IOException);
}

TEST(MalformedFrames, EveryProperPrefixOfAMessageThrows) {
    auto player = std::make_shared<model::Player>();
    player->setName("Rowan");
    player->setSkillConfigs(std::make_shared<std::vector<int>>(std::vector<int>{2001, 2002}));
    auto register_ = std::make_shared<model::Command>();
    register_->setCommand("Register");
    register_->setGameData(player);
    auto ready = std::make_shared<model::Command>();
    ready->setCommand("Ready");
    ready->setMid(7);
    auto plain = std::make_shared<model::GameObject>();
    plain->setGid(5);

    const std::shared_ptr<model::GameObject> messages[] = {register_, ready, plain, nullptr};
    for (const auto& message : messages) {
        auto out = CodecOutput::encode(message, -1);
        for (int length = 0; length < out->position; ++length) {
            SCOPED_TRACE(length);
            EXPECT_THROW(CodecInput::decode<model::Command>(out->data, length, 0), IOException);
        }
    }
}

TEST(MalformedFrames, RandomFlipsAndCutsNeverEscapeAsAnythingButIOException) {
    auto player = std::make_shared<model::Player>();
    player->setName("Rowan");
    player->setDeclare("Rowan");
    auto list = std::make_shared<std::vector<int>>(std::vector<int>{2001, 2002, 300000});
    player->setSkillConfigs(list);
    player->setSkillLevels(list);
    player->setParams(std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4}));
    auto user = std::make_shared<model::User>();
    user->setPlayer(player);
    auto opts = std::make_shared<model::MethodOpts>();
    opts->setStropt("GPVP:7");
    opts->setFloatopt(2.5f);
    auto data = std::make_shared<model::PlayData>();
    data->setBalls(std::make_shared<std::vector<int>>(std::vector<int>{3, 0, 2, 0, 1, 120, 0}));

    std::vector<std::string> samples;
    for (const std::shared_ptr<model::GameObject>& payload :
         std::vector<std::shared_ptr<model::GameObject>>{player, user, opts, data, nullptr}) {
        auto cmd = std::make_shared<model::Command>();
        cmd->setCommand("Msg");
        cmd->setGameData(payload);
        auto out = CodecOutput::encode(cmd, -1);
        samples.emplace_back(out->data, out->position);
    }

    std::mt19937 random(20240611);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string frame = samples[random() % samples.size()];
        int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i) frame[random() % frame.size()] = static_cast<char>(random() & 0xFF);
        if (random() % 4 == 0) frame.resize(random() % frame.size());
        try {
            if (CodecInput::decode<model::Command>(frame.data(), static_cast<int>(frame.size()), 0))
                ++decoded;
        } catch (const IOException&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
            break;
        }
    }
    EXPECT_GT(decoded, 0);  // flips inside values leave decodable frames too
}

TEST(MalformedFrames, HugeCountsAreRefusedBeforeAnythingIsReserved) {
    // Reserving these would take tens of gigabytes; the count is checked against the bytes left.
    std::string stored = wire::toWire(concat({varint(INT_MAX), {0x01, 'a', 0x01, 'b'}}));
    const int size = static_cast<int>(stored.size());
    CodecInput strings(stored.data(), size);
    EXPECT_THROW(strings.readstr_array(0), IOException);
    CodecInput objects(stored.data(), size);
    EXPECT_THROW(objects.readGameObject_array(0), IOException);
    CodecInput maps(stored.data(), size);
    EXPECT_THROW(maps.readstr_str(0), IOException);
}

TEST(MalformedFrames, TextsCopiedThroughReferencesHaveALimit) {
    const std::string text(8192, 'n');
    // A dozen copies of an 8 KB text fit under the floor.
    const std::string honest = sharedTextFrame(text, 6);
    CodecInput small(honest.data(), static_cast<int>(honest.size()));
    auto read = small.readGameObject_array(0);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 7u);
    auto last = std::dynamic_pointer_cast<model::Player>(read->back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getDeclare(), text);

    // 2,000 elements in about 14 KB would hand out 32 MB of text.
    const std::string hostile = sharedTextFrame(text, 2000);
    ASSERT_LT(hostile.size(), 20000u);
    TextCountingInput in(hostile.data(), static_cast<int>(hostile.size()));
    EXPECT_THROW(in.readGameObject_array(0), IOException);
    const long long limit =
        static_cast<long long>(CodecInput::TEXT_PER_BYTE) * static_cast<long long>(hostile.size()) +
        CodecInput::TEXT_BASE;
    // Refused within one text of the limit, long before the 32 MB.
    EXPECT_GT(in.handedOut, limit - 2 * static_cast<long long>(text.size()));
    EXPECT_LE(in.handedOut, limit + static_cast<long long>(text.size()));
}
