/*
 * Checks how the page container's layer stack behaves when layers are pushed, popped, replaced and
 * cleared. Named probe layers write their appear and disappear hooks into one shared journal, so
 * the order of hooks can be compared across layers. Two tests stop in the middle of a slide to
 * look at positions and touch. The other stories are rows of a table, and one parameterised test
 * performs their steps, lets the slides finish and compares the outcome.
 */
#include "ui/kit/CustomerLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "engine/scene/Menu.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/ui/kit/KitProbe.h"
#include "ui/kit/WindowLayer.h"

using kit_test::Probe;
using testing_support::isShown;
using testing_support::touchDispatchOn;
using testing_support::touchStateOf;

namespace {

constexpr float kWidth = 320;  // the visible width of the phone's design

class CustomerLayerTest : public testing_support::ScreenFixture {
public:
    // Makes the probe on first use and returns the same one afterwards, so steps and later checks
    // can refer to a layer by name.
    Probe* layer(const std::string& name) {
        auto it = layers_.find(name);
        if (it != layers_.end()) return it->second;
        Probe* probe = Probe::make(name, &journal);
        layers_[name] = probe;
        kept_.emplace_back(probe);
        return probe;
    }
    // The journal entries of one layer, without its name.
    std::vector<std::string> hooksOf(const std::string& name) const {
        std::vector<std::string> out;
        // The colon belongs to the prefix, so a name that merely begins with another one is not
        // matched.
        for (const std::string& entry : journal)
            if (entry.rfind(name + ":", 0) == 0) out.push_back(entry.substr(name.size() + 1));
        return out;
    }
    std::vector<std::string> stackNames() const {
        std::vector<std::string> out;
        for (CustomerLayer* entry : pages()->getLayerStack()) out.push_back(static_cast<Probe*>(entry)->name);
        return out;
    }

    std::vector<std::string> journal;

private:
    std::map<std::string, Probe*> layers_;
    // Holds a reference to each probe, because the checks still read a layer's parent after the
    // container has let go of it. Being declared after the journal, these references are released
    // before it is destroyed.
    std::vector<engine::Retained<Probe>> kept_;
};

// One navigation story: what is done to the page container, then how things stand once every slide
// has run.
struct StackCase {
    const char* name;
    std::function<void(CustomerLayerTest&, CustomerLayer& pages)> steps;
    // Compared whole and in order, so a hook too many fails the story just as a missing one does.
    std::vector<std::string> journal;
    std::vector<std::string> stack;  // bottom first
    const char* current;             // "" for none
    std::vector<std::string> shown;  // layers shown in the scene afterwards
    std::vector<std::string> gone;   // layers no longer in the tree
};

class StackStory : public CustomerLayerTest, public ::testing::WithParamInterface<StackCase> {};

// GoogleTest prints the parameter with this, so a failing story is reported by its name.
std::ostream& operator<<(std::ostream& out, const StackCase& c) {
    return out << c.name;
}

}  // namespace

TEST_F(CustomerLayerTest, AnimatedPushAndPopShowTheCoveredLayerAgainAtItsSavedPositionWithHooksInOrder) {
    Probe* a = layer("A");
    a->setPosition(5, 7);
    pages()->pushNormalLayer(a, false);
    pages()->pushNormalLayer(layer("B"), true);
    advance(0.1);
    EXPECT_TRUE(isShown(a)) << "A slides out for 0.2 s before it is hidden";
    EXPECT_FALSE(touchStateOf(a).registered) << "a layer sliding out takes no touch";
    // The first 0.1 s fell inside the 0.2 s slide; this brings the total to 0.25 s, past its end.
    advance(0.15);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getParent(), pages()) << "a covered layer stays a child";
    EXPECT_FLOAT_EQ(a->getPositionX(), -kWidth);

    pages()->popNormalLayer(layer("B"), true);
    advance(0.25);
    EXPECT_EQ(hooksOf("A"),
              (std::vector<std::string>{"will-disappear", "did-disappear", "will-appear", "did-appear"}));
    // While covered, A was parked one screen width to the left, so its return to (5, 7) shows that
    // the place was saved before the slide.
    EXPECT_EQ(a->getPosition(), engine::Point(5, 7));
    EXPECT_TRUE(isShown(a));
    EXPECT_TRUE(touchStateOf(a).registered);
    EXPECT_EQ(pages()->getCurrentLayer(), a);
    EXPECT_EQ(layer("B")->getParent(), nullptr) << "the popped layer is removed after its slide";
    EXPECT_EQ(hooksOf("B"), (std::vector<std::string>{"will-appear", "did-appear"}))
        << "a popped layer gets no hook";
}

TEST_F(CustomerLayerTest, AnimatedPushOntoAnEmptyStackStaysInPlaceAndGetsTouchAndDidAppearAfterTheSlide) {
    Probe* a = layer("A");
    a->setPosition(12, 3);
    // Touch is switched off beforehand, so the check after the slide passes only if the push
    // itself turns it on.
    a->setTouchEnabled(false);
    pages()->pushNormalLayer(a, true);
    advance(0.1);
    EXPECT_EQ(a->getPosition(), engine::Point(12, 3));
    EXPECT_EQ(hooksOf("A"), std::vector<std::string>{"will-appear"});
    EXPECT_FALSE(a->isTouchEnabled());
    advance(0.15);
    EXPECT_EQ(a->getPosition(), engine::Point(12, 3));
    EXPECT_TRUE(a->isTouchEnabled());
    EXPECT_EQ(hooksOf("A"), (std::vector<std::string>{"will-appear", "did-appear"}));
}

const StackCase kStackCases[] = {
    {"popping the only layer removes it at once even when animated",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.popNormalLayer(t.layer("A"), true);
         // Checked inside the steps, because the test later advances time and a slide would have
         // finished by then too.
         EXPECT_EQ(t.layer("A")->getParent(), nullptr) << "at once, not after a slide";
     },
     {},
     {},
     "",
     {},
     {"A"}},
    {"popping a layer that is not current only drops it from the stack",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), false);
         p.popNormalLayer(t.layer("A"), true);
     },
     {},
     {"B"},
     "B",
     {"B"},
     {}},
    {"replacing keeps the layers below on the stack",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), false);
         // Only C gets a full pair of hooks. B gets will-disappear and is then removed, and A,
         // covered throughout, gets none.
         p.replaceCurLayer(t.layer("C"), true);
     },
     {"B:will-disappear", "C:will-appear", "C:did-appear"},
     {"A", "C"},
     "C",
     {"C"},
     {"B"}},
    {"unanimated pushes and pops call no hooks",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), false);
         p.popCurNormalLayer(false);
     },
     {},
     {"A"},
     "A",
     {"A"},
     {"B"}},
    {"pushing a layer that already has a parent is ignored",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         t.windowLayer()->addChild(t.layer("B"));
         // B already hangs in the window layer and A in the container itself, so neither animated
         // push may leave a trace in the journal.
         p.pushNormalLayer(t.layer("B"), true);
         p.pushNormalLayer(t.layer("A"), true);
     },
     {},
     {"A"},
     "A",
     {"A", "B"},
     {}},
    {"closeCurLayer of a stacked layer slides it off its owner's stack",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), false);
         t.layer("B")->closeCurLayer();
     },
     {"A:will-appear", "A:did-appear"},
     {"A"},
     "A",
     {"A"},
     {"B"}},
    {"popToTopLayer slides back to the bottom layer",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), false);
         p.pushNormalLayer(t.layer("C"), false);
         // The flag is false, yet A gets the same two hooks as after an animated pop.
         p.popToTopLayer(false);
     },
     {"A:will-appear", "A:did-appear"},
     {"A"},
     "A",
     {"A"},
     {"B", "C"}},
    {"clearAllChild empties the stack and the tree",
     [](CustomerLayerTest& t, CustomerLayer& p) {
         p.pushNormalLayer(t.layer("A"), false);
         p.pushNormalLayer(t.layer("B"), true);
         // Called while B is still sliding in. The did-disappear and did-appear hooks of that
         // slide must not arrive later, although the test waits past its end.
         p.clearAllChild();
     },
     {"A:will-disappear", "B:will-appear"},
     {},
     "",
     {},
     {"A", "B"}},
};

TEST_P(StackStory, EndsAsExpected) {
    const StackCase& c = GetParam();
    c.steps(*this, *pages());
    advance(0.5);
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(stackNames(), c.stack);
    CustomerLayer* current = pages()->getCurrentLayer();
    EXPECT_EQ(current ? static_cast<Probe*>(current)->name : std::string(), c.current);
    // The names listed must be ones the steps used, because layer() would otherwise make a new
    // probe that has no parent.
    for (const std::string& name : c.shown) EXPECT_TRUE(isShown(layer(name))) << name << " shown";
    for (const std::string& name : c.gone) EXPECT_EQ(layer(name)->getParent(), nullptr) << name << " gone";
}

INSTANTIATE_TEST_SUITE_P(Navigation, StackStory, ::testing::ValuesIn(kStackCases));
