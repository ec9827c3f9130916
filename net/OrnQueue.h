#pragma once

#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Object.h"

namespace orn {

// A growable array queue. With the lock flag every operation holds the queue's mutex, so one thread
// may add while another takes. Engine objects are retained while queued when the retain flag is set
// (main thread only); other item types (shared pointers) are owned by the queue while queued.
template <typename T>
class OrnQueue : public engine::Object {
    static constexpr bool kEngineObject =
        std::is_pointer<T>::value && std::is_base_of<engine::Object, std::remove_pointer_t<T>>::value;

public:
    OrnQueue(unsigned capacity, bool retain, bool lock)
        : items_(capacity), capacity_(capacity), retain_(retain), lock_(lock) {}

    ~OrnQueue() override {
        if constexpr (kEngineObject) {
            if (retain_) {
                for (unsigned i = read_; i < write_; ++i) {
                    if (items_[i]) items_[i]->release();
                }
            }
        }
    }

    void addObject(T item) {
        if constexpr (kEngineObject) {
            if (retain_ && item) item->retain();
        }
        Guard guard(*this);
        if (write_ == capacity_) {
            // Reuse the room of the items already taken before growing.
            const unsigned unread = write_ - read_;
            for (unsigned i = 0; i < unread; ++i) items_[i] = std::move(items_[read_ + i]);
            for (unsigned i = unread; i < write_; ++i) items_[i] = T();
            write_ = unread;
            read_ = 0;
            if (write_ == capacity_) {
                capacity_ = (capacity_ + 1) * 2;
                items_.resize(capacity_);
            }
        }
        items_[write_++] = std::move(item);
    }

    // Takes the next item, or an empty one when the queue is empty. A retained engine object is
    // handed to the autorelease pool; the taker retains what it keeps.
    OrnQueue& operator<<(T& item) {
        Guard guard(*this);
        if (read_ < write_) {
            item = std::move(items_[read_]);
            items_[read_++] = T();
        } else {
            item = T();
        }
        if constexpr (kEngineObject) {
            if (retain_ && item) item->autorelease();
        }
        return *this;
    }

    unsigned count() const {
        Guard guard(*this);
        return write_ - read_;
    }
    bool empty() const { return count() == 0; }
    unsigned capacity() const {
        Guard guard(*this);
        return capacity_;
    }

private:
    struct Guard {
        explicit Guard(const OrnQueue& queue) : queue_(queue) {
            if (queue_.lock_) queue_.mutex_.lock();
        }
        ~Guard() {
            if (queue_.lock_) queue_.mutex_.unlock();
        }
        const OrnQueue& queue_;
    };

    std::vector<T> items_;
    unsigned read_ = 0;
    unsigned write_ = 0;
    unsigned capacity_;
    bool retain_;
    bool lock_;
    mutable std::mutex mutex_;
};

}  // namespace orn
