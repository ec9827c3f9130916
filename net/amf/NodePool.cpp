/*
 * Cuts 64 KB chunks into equal blocks and traces each block back through the 16-byte header in
 * front of it. On the owning thread, allocate() ends in take(), which serves from a chunk on the
 * open list, and deallocate() ends in give(), which refills that chunk's free list and retires the
 * chunk once it is empty. These lists and counters have no lock and belong to the owner; blocks
 * freed on other threads wait in the locked foreign list until the owner collects them.
 */
#include "net/amf/NodePool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace orn {

namespace {
constexpr std::size_t kChunkBytes = 64 * 1024;
// Empty chunks (1 MB) kept for the next decode rather than handed back to the heap.
constexpr std::size_t kSpareChunks = 16;

constexpr std::size_t roundUp16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }
}  // namespace

// Before every block: the chunk it belongs to (null for a heap block) and, while it is free, the
// next free block. Sixteen bytes, so the object after it keeps the allocator's alignment.
struct BlockHeader {
    void* chunk;
    BlockHeader* nextFree;
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps blocks 16-byte aligned");

// A chunk is on the open list while it has room, on the spare list when empty, and on neither when
// full. live counts the blocks now out, and bumped those cut so far; the space past bumped is on
// no free list.
struct NodePool::Chunk {
    Impl* pool;
    Chunk* prev;
    Chunk* next;  // among the chunks with room
    BlockHeader* free;
    uint32_t live;
    uint32_t bumped;
    bool open;
};

struct NodePool::Impl {
    std::size_t blockSize;
    std::size_t stride;
    uint32_t capacity;
    Chunk* open = nullptr;
    Chunk* spare = nullptr;  // empty chunks, linked through next
    std::size_t spares = 0;
    std::size_t live = 0;
    std::size_t chunks = 0;

    std::atomic<bool> claimed{false};
    std::thread::id owner;
    std::mutex lock;  // guards the claim and the foreign frees
    std::vector<BlockHeader*> foreign;
    std::atomic<bool> hasForeign{false};

    static constexpr std::size_t kChunkHeader = roundUp16(sizeof(Chunk));

    // A block size must let at least one stride fit in a chunk. With 8-byte pointers the chunk
    // header takes 48 bytes, so blocks of 40 bytes become 48, the stride is 64 and the capacity
    // (65536 - 48) / 64 = 1023.
    explicit Impl(std::size_t size)
        : blockSize(roundUp16(size)),
          stride(sizeof(BlockHeader) + roundUp16(size)),
          capacity(static_cast<uint32_t>((kChunkBytes - kChunkHeader) / (sizeof(BlockHeader) + roundUp16(size)))) {}

    // The first thread to ask becomes the owner for good. owner is written before the release
    // store, so a thread that sees claimed may read it without the lock; the second check settles
    // a race between two first callers.
    bool isOwner() {
        const std::thread::id self = std::this_thread::get_id();
        if (claimed.load(std::memory_order_acquire)) return owner == self;
        std::lock_guard<std::mutex> guard(lock);
        if (!claimed.load(std::memory_order_relaxed)) {
            owner = self;
            claimed.store(true, std::memory_order_release);
        }
        return owner == self;
    }

    void link(Chunk* chunk) {
        chunk->prev = nullptr;
        chunk->next = open;
        if (open) open->prev = chunk;
        open = chunk;
        chunk->open = true;
    }
    void unlink(Chunk* chunk) {
        if (chunk->prev) chunk->prev->next = chunk->next;
        else open = chunk->next;
        if (chunk->next) chunk->next->prev = chunk->prev;
        chunk->open = false;
    }

    Chunk* addChunk() {
        Chunk* chunk = spare;
        if (chunk) {
            spare = chunk->next;
            --spares;
        } else {
            chunk = static_cast<Chunk*>(::operator new(kChunkBytes));
            ++chunks;
            POOL_POISON(reinterpret_cast<char*>(chunk) + kChunkHeader, kChunkBytes - kChunkHeader);
        }
        chunk->pool = this;
        chunk->free = nullptr;
        chunk->live = 0;
        chunk->bumped = 0;
        link(chunk);
        return chunk;
    }

    void* take() {
        // Foreign blocks come back before a chunk is picked, as returning them can open or retire
        // chunks. The flag is only a hint: the mutex orders the list itself, and a flag seen late
        // leaves the blocks for a later call.
        if (hasForeign.load(std::memory_order_relaxed)) takeForeign();
        Chunk* chunk = open ? open : addChunk();
        BlockHeader* header = chunk->free;
        if (header) {
            POOL_UNPOISON(header, sizeof(BlockHeader));
            chunk->free = header->nextFree;
        } else {
            header = reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(chunk) + kChunkHeader +
                                                    static_cast<std::size_t>(chunk->bumped++) * stride);
            POOL_UNPOISON(header, sizeof(BlockHeader));
        }
        header->chunk = chunk;
        ++chunk->live;
        ++live;
        // With no freed block and nothing left to cut, the chunk leaves the open list, so the head
        // of that list can serve the next call without a search.
        if (!chunk->free && chunk->bumped == capacity) unlink(chunk);
        void* object = header + 1;
        POOL_UNPOISON(object, blockSize);
        return object;
    }

    void give(Chunk* chunk, BlockHeader* header) {
        POOL_POISON(header + 1, blockSize);
        header->nextFree = chunk->free;
        chunk->free = header;
        --chunk->live;
        --live;
        // An empty chunk is retired whole and its free list abandoned, since addChunk() starts
        // again with bumped at 0. The check of open covers a chunk that a single block fills,
        // which is on no list here.
        if (chunk->live == 0) {
            if (chunk->open) unlink(chunk);
            retire(chunk);
            return;
        }
        if (!chunk->open) link(chunk);
    }

    void retire(Chunk* chunk) {
        POOL_POISON(reinterpret_cast<char*>(chunk) + kChunkHeader, kChunkBytes - kChunkHeader);
        if (spares < kSpareChunks) {
            chunk->next = spare;
            spare = chunk;
            ++spares;
            return;
        }
        POOL_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk);
        --chunks;
    }

    // The list is swapped out so that the lock is not held while give() works. Until then a block
    // freed elsewhere still counts as live and keeps its chunk from being retired.
    void takeForeign() {
        std::vector<BlockHeader*> blocks;
        {
            std::lock_guard<std::mutex> guard(lock);
            blocks.swap(foreign);
            hasForeign.store(false, std::memory_order_relaxed);
        }
        for (BlockHeader* header : blocks) give(static_cast<Chunk*>(header->chunk), header);
    }

    void giveForeign(BlockHeader* header) {
        std::lock_guard<std::mutex> guard(lock);
        foreign.push_back(header);
        hasForeign.store(true, std::memory_order_relaxed);
    }
};

// The pools of the node types are never destroyed: blocks may be freed during static destruction.
NodePool::NodePool(std::size_t blockSize) : impl_(new Impl(blockSize)) {}

NodePool::~NodePool() {
    if (impl_->isOwner() && impl_->hasForeign.load()) impl_->takeForeign();
    // Blocks still out lead to their chunk and from there to impl_, so a later deallocate() needs
    // both and neither is freed.
    if (impl_->live != 0 || impl_->hasForeign.load()) return;
    // With no block out, every chunk is a spare.
    while (Chunk* chunk = impl_->spare) {
        impl_->spare = chunk->next;
        POOL_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk);
    }
    delete impl_;
}

void* NodePool::allocate() {
    if (!impl_->isOwner()) return allocateHeap(impl_->blockSize);
    return impl_->take();
}

void* NodePool::allocateHeap(std::size_t size) {
    auto* header = static_cast<BlockHeader*>(::operator new(sizeof(BlockHeader) + size));
    header->chunk = nullptr;
    return header + 1;
}

void NodePool::deallocate(void* block) {
    if (!block) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    auto* chunk = static_cast<Chunk*>(header->chunk);
    if (!chunk) {
        ::operator delete(header);
        return;
    }
    Impl* pool = chunk->pool;
    if (pool->isOwner())
        pool->give(chunk, header);
    else
        pool->giveForeign(header);
}

std::size_t NodePool::liveBlocks() const { return impl_->live; }

std::size_t NodePool::chunks() const { return impl_->chunks; }

}  // namespace orn
