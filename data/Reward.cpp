/*
 * Builds a reward from a server node: the shared GameObject reader fills the base part, then the
 * reward's own three keys are read.
 */
#include "data/Reward.h"

#include "data/RecordFields.h"

Reward* Reward::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* reward = new Reward();
    reward->autorelease();
    generateGameObjectByAmf(object, reward);
    record_fields::readText(object, "message", reward->message);
    record_fields::readText(object, "rewardKey", reward->rewardKey);
    record_fields::readInt64(object, "endTime", reward->endTime);
    return reward;
}
