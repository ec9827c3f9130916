#pragma once

#include <cstddef>

namespace orn {

// Fixed-size blocks for the AMF tree's nodes and children arrays: a decode makes hundreds of
// thousands of them at once and frees them together, which the general allocator does slowly.
//
// Blocks come from 64 KB chunks, each with its own free list; a chunk goes back to the heap as soon
// as its last block is freed (a few empty chunks are kept for the next decode). The pool belongs to the
// first thread that allocates from it (the main thread, where the engine makes its objects); other
// threads get plain heap blocks, and a pooled block freed on another thread is handed back to the
// owner, which takes it on its next allocation. Every block carries the chunk it came from, so a
// block is freed correctly wherever it was made.
class NodePool {
public:
    explicit NodePool(std::size_t blockSize);
    // Frees the chunks when every block has come back; otherwise the blocks keep what they need.
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    void* allocate();
    // A heap block of any size that deallocate() takes like a pooled one.
    static void* allocateHeap(std::size_t size);
    // Any block of any pool, on any thread.
    static void deallocate(void* block);

    // Blocks handed out and not yet freed, chunks held (tests).
    std::size_t liveBlocks() const;
    std::size_t chunks() const;

private:
    struct Chunk;
    struct Impl;
    Impl* impl_;
};

}  // namespace orn
