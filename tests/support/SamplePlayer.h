#pragma once

#include "engine/base/Object.h"
#include "data/Player.h"

namespace testing_support {

// The host player the screen and emulation worlds start from: "Ayla" (uuid "host"), 1000 gems and
// gold, the tutorial done, room for 50 cards of each kind, empty collections and one level-1 hero
// (gid 1, kind 1) as the main hero. Worlds add what they test on top.
engine::Retained<orn::Player> makeSampleHostPlayer();

}  // namespace testing_support
