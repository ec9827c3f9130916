/*
 * Exercises the node pool first with raw blocks, then through whole object trees that are encoded,
 * decoded and released. The raw tests watch the live block and chunk counts while blocks are freed
 * in different orders and from a second thread. The tree tests decode the same bytes repeatedly
 * and drain the autorelease pool in between, because a node that nobody retained goes back at that
 * drain and its memory can then serve a later decode.
 */
#include "net/amf/NodePool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnASObject.h"
#include "tests/net/amf/AmfTestUtil.h"

namespace {

using orn::NodePool;
using orn::OrnASObject;

class NodePoolTest : public amf_test::AmfTest {};

TEST_F(NodePoolTest, ChunksGoBackOnceTheirBlocksAreFree) {
    NodePool pool(48);
    std::vector<void*> blocks;
    for (int i = 0; i < 50000; ++i) {
        void* block = pool.allocate();
        // Writes the full 48 bytes, so blocks that overlapped would damage each other while all
        // 50000 are live.
        std::memset(block, i & 0xFF, 48);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.liveBlocks(), 50000u);
    // The peak must exceed one chunk, or the closing check that some were given up could not hold.
    const std::size_t held = pool.chunks();
    EXPECT_GT(held, 1u);
    // Every other block freed: no chunk empties, and the free blocks are handed out again first.
    for (std::size_t i = 0; i < blocks.size(); i += 2) NodePool::deallocate(blocks[i]);
    // Refills the 25000 even slots while the odd ones stay live, so the vector again holds 50000
    // live pointers and the last loop frees each one once.
    for (std::size_t i = 0; i < blocks.size(); i += 2) blocks[i] = pool.allocate();
    EXPECT_EQ(pool.chunks(), held);
    for (void* block : blocks) NodePool::deallocate(block);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_LT(pool.chunks(), held) << "empty chunks go back to the heap beyond the few kept";
}

TEST_F(NodePoolTest, BlocksCrossThreadsEitherWay) {
    NodePool pool(32);
    void* mine = pool.allocate();  // this thread owns the pool now
    void* theirs = nullptr;
    std::thread worker([&] {
        theirs = pool.allocate();          // a heap block: the pool is not this thread's
        NodePool::deallocate(mine);        // handed back to the owner
    });
    worker.join();
    // The count is mine alone: the worker has freed it but the owner has not collected it, and the
    // heap block in theirs is not counted.
    EXPECT_EQ(pool.liveBlocks(), 1u) << "the owner has not taken the foreign free yet";
    void* again = pool.allocate();
    EXPECT_EQ(again, mine) << "the block freed on the worker is reused";
    NodePool::deallocate(again);
    NodePool::deallocate(theirs);
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST_F(NodePoolTest, TreesDecodedOneAfterAnotherReuseTheirNodes) {
    const std::string bytes = amf_test::encode([] {
        OrnASObject* root = OrnASObject::objectWithoutClassName(2);
        for (int i = 0; i < 2000; ++i) {
            OrnASObject* row = OrnASObject::objectWithoutClassName(1);
            orn::setValueKey(row, std::to_string(i).c_str());
            orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("gid", i, 0));
            orn::appendAmfArgument(root, row);
        }
        return root;
    }());
    // The encoded bytes are a separate string, so the source tree can go before the decoding
    // starts.
    engine::AutoreleasePool::getInstance().drain();
    for (int round = 0; round < 3; ++round) {
        // Takes a reference before the drain below drops the autoreleased one. It ends with the
        // round, leaving the nodes free for the next.
        engine::Retained<OrnASObject> tree(amf_test::decode(bytes));
        engine::AutoreleasePool::getInstance().drain();
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->getChildren()->count(), 2000u);
        EXPECT_EQ(tree->valueForKey("1999")->valueForKey("gid")->getIntValue(), 1999);
    }
}

// A row kept past the release of the decoded body it came from stays whole.
TEST_F(NodePoolTest, ARowRetainedPastItsTreeStaysValid) {
    OrnASObject* body = OrnASObject::objectWithoutClassName(1);
    OrnASObject* table = OrnASObject::objectWithoutClassName(300);
    orn::setValueKey(table, "HeroConfig");
    for (int id = 1000; id < 1300; ++id) {
        OrnASObject* row = OrnASObject::objectWithoutClassName(3);
        orn::setValueKey(row, std::to_string(id).c_str());
        orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValues<int>("gid", id, 0));
        orn::appendAmfArgument(row, OrnASObject::objectWithKeyAndValueForString("name", "a hero with a long name"));
        OrnASObject* values = OrnASObject::objectArrayWithCapacity(3);
        orn::setValueKey(values, "values");
        for (int v = 0; v < 3; ++v) orn::appendAmfArgument(values, OrnASObject::objectWithInt(id + v));
        orn::appendAmfArgument(row, values);
        orn::appendAmfArgument(table, row);
    }
    orn::appendAmfArgument(body, table);
    const std::string bytes = amf_test::encode(body);
    engine::AutoreleasePool::getInstance().drain();

    OrnASObject* root = amf_test::decode(bytes);
    ASSERT_NE(root, nullptr);
    // This reference carries the tree over the drain, so the release further down is what ends it.
    root->retain();
    engine::AutoreleasePool::getInstance().drain();
    engine::Retained<OrnASObject> row(root->valueForKey("HeroConfig")->valueForKey("1234"));
    ASSERT_TRUE(row);
    root->release();
    // Decoding another tree reuses the freed nodes; the kept row must not be among them.
    OrnASObject* other = amf_test::decode(bytes);
    ASSERT_NE(other, nullptr);
    engine::AutoreleasePool::getInstance().drain();

    EXPECT_STREQ(row->getMemberName(), "1234");
    EXPECT_EQ(row->valueForKey("gid")->getIntValue(), 1234);
    EXPECT_EQ(row->valueForKey("name")->getStringValue(), "a hero with a long name");
    engine::Array* values = row->valueForKey("values")->getChildren();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->count(), 3u);
    // Row 1234 holds 1234 + v for v from 0 to 2, so index 2 is 1236.
    EXPECT_EQ(values->at<OrnASObject>(2)->getIntValue(), 1236);
}

}  // namespace
