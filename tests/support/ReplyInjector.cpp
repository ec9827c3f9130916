/*
 * Puts prepared reply trees in front of a gateway's emulation. answer() queues a tree and, once
 * per action, registers an entry that takes one tree from the queue for each request. The queues
 * sit in a shared state which the entries reference weakly, because the gateway keeps the entries
 * longer than the injector may live.
 */
#include "tests/support/ReplyInjector.h"

#include <vector>

#include "data/GameError.h"

namespace testing_support {

using orn::OrnASObject;

ReplyInjector::ReplyInjector(DataManager& gateway) : gateway_(gateway), state_(std::make_shared<State>()) {}

ReplyInjector::~ReplyInjector() {
    // The gateway keeps the entries; without the state they pass every request on.
    state_.reset();
}

void ReplyInjector::answer(const std::string& action, OrnASObject* reply) {
    state_->queued[action].emplace_back(reply);
    // Two answers to the same action queue two trees but register one entry; a second entry would
    // compete for the same queue.
    if (!hooked_.insert(action).second) return;
    // A strong pointer in the entry would keep the queues alive after the injector has gone, and
    // the destructor's reset would no longer switch the entry off.
    std::weak_ptr<State> weak = state_;
    gateway_.addEmulatedActionFirst(action, [weak, action](OrnASObject*, OrnASObject* parked) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return DataManager::Emulation::Passed;
        auto& queue = state->queued[action];
        if (queue.empty()) return DataManager::Emulation::Passed;
        // Holds its own reference, since pop_front drops the queue's.
        engine::Retained<OrnASObject> given = queue.front();
        queue.pop_front();
        engine::Array* members = given ? given->getChildren() : nullptr;
        if (!members) return DataManager::Emulation::Answered;
        std::vector<OrnASObject*> added;
        for (unsigned i = 0; i < members->count(); ++i)
            added.push_back(static_cast<OrnASObject*>(members->objectAtIndex(i)));
        // The injected members replace the gateway's members of the same name.
        if (engine::Array* existing = parked->getChildren()) {
            // Removal ends before the first append. In a single pass, the second of two injected
            // members with the same name would remove the first.
            for (OrnASObject* member : added) {
                if (!member->hasMemberName()) continue;
                if (OrnASObject* old = parked->valueForKey(member->getMemberName()))
                    existing->removeObject(old);
            }
        }
        for (OrnASObject* member : added) parked->appendChild(member);
        return DataManager::Emulation::Answered;
    });
}

void ReplyInjector::deliver(const std::string& action, OrnASObject* reply) {
    gateway_.handleServiceReply(action, reply, nullptr, nullptr);
}

std::size_t ReplyInjector::pending(const std::string& action) const {
    auto it = state_->queued.find(action);
    return it == state_->queued.end() ? 0 : it->second.size();
}

// errorReply(64) gives an "object" of the GameError class whose members are errorCode 64 and an
// empty errorMessage.
OrnASObject* ReplyInjector::errorReply(int code, const std::string& message) {
    OrnASObject* error = OrnASObject::objectWithClassname(orn::GameError::kClassName, 2);
    OrnASObject* codeNode = OrnASObject::objectWithInt(code);
    orn::setValueKey(codeNode, "errorCode");
    error->appendChild(codeNode);
    error->appendChild(OrnASObject::objectWithKeyAndValueForString("errorMessage", message.c_str()));
    return objectReply(error);
}

OrnASObject* ReplyInjector::objectReply(OrnASObject* object) {
    OrnASObject* reply = OrnASObject::objectWithoutClassName(2);
    // The key is set on the passed tree itself, not on a copy.
    orn::setValueKey(object, "object");
    reply->appendChild(object);
    return reply;
}

}  // namespace testing_support
