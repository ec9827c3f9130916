/*
 * Sends the two player-creation actions with different fourth arguments and checks which are
 * accepted, and that an accepted answer carries a player with the requested name. One table drives
 * one loop, so the cases differ only in action, name and fourth argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/EmulationWorld.h"

namespace {

using namespace emulation_test;

class EmulationCreation : public EmulationWorld {};

// The screens send the device information as text in argument [3]; a number is still taken.
TEST_F(EmulationCreation, TheDeviceInformationMayBeTextOrANumber) {
    struct Case {
        const char* action;
        const char* name;
        OrnASObject* fourth;
        bool accepted;
    };
    const Case cases[] = {
        {"PlayerAction.createPlayerWithHero", "Dara", OrnASObject::objectWithString("", orn::kStringLength),
         true},
        {"PlayerAction.createPlayerWithHero", "Eron", OrnASObject::objectWithString("12", orn::kStringLength),
         true},
        {"PlayerAction.createPlayerWithHero", "Fael", OrnASObject::objectWithInt(3), true},
        {"PlayerAction.createPlayerWithHeroForTest", "Gwen",
         OrnASObject::objectWithString("model X", orn::kStringLength), true},
        {"PlayerAction.createPlayerWithHero", "Hale", nullptr, false},
    };
    for (const Case& c : cases) {
        OrnASObject* list = withText(withInt(withText(args(), c.name), 1), "device-1");
        // A null `fourth` leaves the list at three entries, so index 3 does not exist. That is the
        // refused case, while an empty text still counts as present.
        if (c.fourth) orn::appendAmfArgument(list, c.fourth);
        Caller& created = send(c.action, list);
        EXPECT_EQ(static_cast<bool>(created.object), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(created.errorCode, -1) << c.name;
            // A refused request has no answer object, so the player lookups below must be skipped.
            continue;
        }
        ASSERT_NE(created.at("player"), nullptr) << c.name;
        EXPECT_EQ(created.at("player")->valueForKey("name")->getStringValue(), c.name);
    }
}

}  // namespace
