/*
 * Starts and stops a set of particle items as one; a group is itself such an item, so groups can
 * nest. start() first ends everything in both sets and then starts the start set. Those calls walk
 * the items through forEachItem(), while addItem() and removeItem() go through take(), which pairs
 * each removal with its release. Delayed starts need the timer made by init(); without it
 * delayStart() does nothing.
 */
#include "ui/particles/PPGroup.h"

#include <algorithm>

namespace PPLib {

namespace {
constexpr int kDelayStartTimer = 1;

void retainItem(PPNodeProtocol* item) {
    if (engine::Object* object = item->getCCObject()) object->retain();
}
void releaseItem(PPNodeProtocol* item) {
    if (engine::Object* object = item->getCCObject()) object->release();
}
}  // namespace

PPGroup* PPGroup::create() {
    return engine::createObject<PPGroup>();
}

bool PPGroup::init() {
    timer_.reset(QFTimer::create(kDelayTick));
    timer_->start();
    return true;
}

PPGroup::~PPGroup() {
    *alive_ = false;
    if (timer_) timer_->stop();
    for (PPNodeProtocol* item : startSet_) releaseItem(item);
    for (PPNodeProtocol* item : otherSet_) releaseItem(item);
}

bool PPGroup::take(std::vector<PPNodeProtocol*>& set, PPNodeProtocol* item) {
    auto found = std::find(set.begin(), set.end(), item);
    if (found == set.end()) return false;
    set.erase(found);
    releaseItem(item);
    return true;
}

void PPGroup::addItem(PPNodeProtocol* item, bool startWithGroup) {
    if (!item) return;
    // Retained before take() drops the old reference, so an item held by the group alone survives
    // a move between the sets.
    retainItem(item);
    take(startSet_, item);
    take(otherSet_, item);
    (startWithGroup ? startSet_ : otherSet_).push_back(item);
}

void PPGroup::removeItem(PPNodeProtocol* item) {
    if (!item) return;
    if (!take(startSet_, item)) take(otherSet_, item);
}

template <typename Call>
void PPGroup::forEachItem(bool otherSetToo, Call&& call) {
    // Works on a copy with each item's object retained, because a call may change the sets.
    std::vector<PPNodeProtocol*> items = startSet_;
    if (otherSetToo) items.insert(items.end(), otherSet_.begin(), otherSet_.end());
    std::vector<engine::Retained<engine::Object>> keep;
    keep.reserve(items.size());
    for (PPNodeProtocol* item : items) keep.emplace_back(item->getCCObject());
    for (PPNodeProtocol* item : items) call(item);
}

void PPGroup::start() {
    engine::Retained<PPGroup> keep(this);
    if (useSlowStopOnStart_) {
        slowStop();
    } else {
        stop();
    }
    forEachItem(false, [](PPNodeProtocol* item) { item->start(); });
}

void PPGroup::stop() {
    if (timer_) timer_->reset();
    forEachItem(true, [](PPNodeProtocol* item) { item->stop(); });
}

void PPGroup::slowStop() {
    if (timer_) timer_->reset();
    forEachItem(true, [](PPNodeProtocol* item) { item->slowStop(); });
}

void PPGroup::delayStart(int ticks) {
    if (!timer_) return;
    // The timer's call may outlast the group: the destructor clears the flag, and lock() fails
    // once it is gone.
    std::weak_ptr<bool> alive = alive_;
    timer_->timer(
        [this, alive] {
            const auto live = alive.lock();
            if (live && *live) start();
        },
        ticks, 1, kDelayStartTimer);
}

}  // namespace PPLib
