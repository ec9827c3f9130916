/*
 * Registers journal-writing delegates with the engine's touch dispatcher, feeds it touches and
 * compares the journal with the expected order of calls. A new touch is offered from the lowest
 * priority number upwards; a delegate that returns true from began claims it, and a claimer
 * registered as swallowing hides it from those behind. Later phases go to the claimers alone.
 * Several tests call back into the dispatcher from a began handler, where a removed delegate must
 * stay alive until the dispatch is over. The destruction counter shows when it is let go.
 */
#include "engine/core/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GLView.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TouchInjector.h"

using namespace engine;

namespace {

// A delegate that writes "name:phase" lines into a shared journal and counts its destruction.
class Recorder : public Object, public TouchDelegate {
public:
    static int destroyed;

    Recorder(std::string name, std::vector<std::string>* journal, bool claims = true)
        : name_(std::move(name)), journal_(journal), claims_(claims) {}
    ~Recorder() override { ++destroyed; }

    bool ccTouchBegan(Touch* touch, Event*) override {
        note("began", touch);
        // Runs before claims_ is read, so a recorder that its own handler removes from the
        // dispatcher has to outlive this call.
        if (onBegan) onBegan(touch);
        return claims_;
    }
    void ccTouchMoved(Touch* touch, Event*) override { note("moved", touch); }
    void ccTouchEnded(Touch* touch, Event*) override { note("ended", touch); }
    void ccTouchCancelled(Touch* touch, Event*) override { note("cancelled", touch); }

    std::function<void(Touch*)> onBegan;
    std::vector<Point> locations;
    std::vector<Point> deltas;

private:
    // Adds one entry to each of the three lists per call, so index i of locations and deltas
    // belongs to this recorder's own i-th phase: 0 for began, 1 for the first moved.
    void note(const char* phase, Touch* touch) {
        journal_->push_back(name_ + ":" + phase);
        locations.push_back(touch->getLocation());
        deltas.push_back(touch->getDelta());
    }

    std::string name_;
    std::vector<std::string>* journal_;
    bool claims_;
};
int Recorder::destroyed = 0;

using Journal = std::vector<std::string>;

class TouchDispatcherTest : public testing_support::EngineFixture {
protected:
    TouchDispatcher* dispatcher() const { return director()->getTouchDispatcher(); }

    // Registers a new recorder; the dispatcher holds the only reference.
    Recorder* add(const std::string& name, int priority, bool swallows, bool claims = true) {
        auto* recorder = new Recorder(name, &journal, claims);
        dispatcher()->addTargetedDelegate(recorder, priority, swallows);
        recorder->release();
        return recorder;
    }

    Journal journal;
    testing_support::TouchInjector touches;
};

// Two dialogs share -2201000 (A registered first, both swallowing) above a scroll view at -2300000
// that does not swallow.
TEST_F(TouchDispatcherTest, TapReachesTheViewAndTheFirstOfEqualPrioritiesNeverTheSecond) {
    add("A", -2201000, true);
    add("B", -2201000, true);
    add("view", -2300000, false);
    // The 2 is the number of moves, hence two moved entries for each claimer. The view comes first
    // because -2300000 is the lower number, and as it does not swallow, A is offered the touch
    // too.
    touches.drag(Point(100, 100), Point(100, 140), 2);
    EXPECT_EQ(journal, (Journal{"view:began", "A:began", "view:moved", "A:moved", "view:moved", "A:moved",
                                "view:ended", "A:ended"}));
}

TEST_F(TouchDispatcherTest, MovesAndEndsReachOnlyTheClaimers) {
    // It refuses by returning false from began, so the touch passes on and it hears nothing more
    // of it.
    add("refuses", -10, false, false);
    add("claims", 0, false);
    touches.drag(Point(10, 10), Point(20, 20), 1);
    EXPECT_EQ(journal, (Journal{"refuses:began", "claims:began", "claims:moved", "claims:ended"}));
}

TEST_F(TouchDispatcherTest, DelegateRemovingItselfInBeganSurvivesTheCallAndGetsNoEnd) {
    Recorder::destroyed = 0;
    Recorder* a = add("A", -2201000, true);
    add("B", -2201000, true);
    a->onBegan = [this, a](Touch*) {
        dispatcher()->removeDelegate(a);
        a->locations.push_back(Point(-1, -1));  // still alive: ASan would object otherwise
        EXPECT_EQ(Recorder::destroyed, 0);
    };
    touches.tap(Point(50, 50));
    EXPECT_EQ(journal, (Journal{"A:began"}));  // it claimed and swallowed; B never saw the tap
    EXPECT_EQ(Recorder::destroyed, 1);         // released once the dispatch was over
    EXPECT_EQ(dispatcher()->delegateCount(), 1u);
    touches.tap(Point(50, 50));
    EXPECT_EQ(journal.back(), "B:ended");
}

// The first delegate removes the second (later in the order) and adds a third during the dispatch:
// the removed one is not called, nor freed before the dispatch ends; the added one waits.
TEST_F(TouchDispatcherTest, ChangesDuringADispatchTakeEffectAfterIt) {
    Recorder::destroyed = 0;
    Recorder* first = add("first", -20, false);
    Recorder* second = add("second", -10, false);
    Recorder* late = nullptr;
    first->onBegan = [&](Touch*) {
        dispatcher()->removeDelegate(second);
        late = new Recorder("late", &journal);
        dispatcher()->addTargetedDelegate(late, -30, false);
        late->release();
        // Queued behind the removal and the addition: first is to go from -20 to -40, ahead of
        // late at -30.
        dispatcher()->setPriority(-40, first);
        EXPECT_EQ(Recorder::destroyed, 0);
    };
    touches.tap(Point(1, 1));
    EXPECT_EQ(journal, (Journal{"first:began", "first:ended"}));
    EXPECT_EQ(Recorder::destroyed, 1);
    // Left in place, the handler would run again on the next tap, with second already freed, and
    // add another late.
    first->onBegan = nullptr;
    journal.clear();
    touches.tap(Point(1, 1));
    // The order proves that the new priority was applied: at its old -20, first would come after
    // late at -30.
    EXPECT_EQ(journal, (Journal{"first:began", "late:began", "first:ended", "late:ended"}));
}

TEST_F(TouchDispatcherTest, PriorityChangeWhenIdleReordersAtOnceBehindEqualPriorities) {
    add("x", 5, false);
    Recorder* y = add("y", 1, false);
    add("z", 5, false);
    dispatcher()->setPriority(5, y);
    // Had this counted as a new registration or a priority change, y would come first in the
    // journal instead of last.
    dispatcher()->addTargetedDelegate(y, -100, false);  // already registered: ignored
    touches.begin(Point(1, 1));
    EXPECT_EQ(journal, (Journal{"x:began", "z:began", "y:began"}));
}

TEST_F(TouchDispatcherTest, SwitchingDispatchOffCancelsClaimsAndDeliversNothingUntilOn) {
    add("A", -2201000, true);
    add("view", -2300000, false);
    int held = touches.begin(Point(10, 10));
    journal.clear();
    dispatcher()->setDispatchEvents(false);
    EXPECT_FALSE(dispatcher()->isDispatchEvents());
    // Cancels go out in the same order as the other phases, lowest priority number first.
    EXPECT_EQ(journal, (Journal{"view:cancelled", "A:cancelled"}));
    journal.clear();
    touches.move(held, Point(20, 20));
    touches.tap(Point(30, 30));
    EXPECT_TRUE(journal.empty());
    dispatcher()->setDispatchEvents(true);
    touches.end(held);  // the cancelled touch stays forgotten
    EXPECT_TRUE(journal.empty());
    touches.tap(Point(30, 30));
    EXPECT_EQ(journal, (Journal{"view:began", "A:began", "view:ended", "A:ended"}));
    EXPECT_EQ(dispatcher()->touchesInProgress(), 0u);
}

// A tap handler that switches dispatch off (a dialog's slide-out): the dispatch stops there and the
// claimers of every touch in progress are cancelled once it is over.
TEST_F(TouchDispatcherTest, SwitchOffInsideADispatchStopsItAndCancelsAfterwards) {
    add("view", -30, false);
    Recorder* switcher = add("switcher", -20, false);
    add("below", -10, false);
    int other = touches.begin(Point(5, 5));
    (void)other;
    journal.clear();
    switcher->onBegan = [this](Touch*) { dispatcher()->setDispatchEvents(false); };
    touches.begin(Point(6, 6));
    // The second touch stops at switcher, so below never sees it begin. The five cancels are the
    // first touch's three claimers followed by the second touch's two; switcher is among them
    // because it still returned true after switching dispatch off.
    EXPECT_EQ(journal, (Journal{"view:began", "switcher:began", "view:cancelled", "switcher:cancelled",
                                "below:cancelled", "view:cancelled", "switcher:cancelled"}));
    EXPECT_EQ(dispatcher()->touchesInProgress(), 0u);
}

TEST_F(TouchDispatcherTest, TouchesCarryDesignLocationsDeltasAndClockTimes) {
    GLView* view = director()->getOpenGLView();
    view->setFrameSize(720, 1280);
    // ShowAll takes the smaller of 720/320 = 2.25 and 1280/480 = 2.67. At 2.25 the picture is 1080
    // pixels high, with a bar of 100 above and below. View y runs down and design y runs up, so
    // (360, 640) becomes x = 360 / 2.25 = 160 and y = 480 - (640 - 100) / 2.25 = 240. The move of
    // 45 pixels is 45 / 2.25 = 20 points.
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::ShowAll);
    Recorder* r = add("r", 0, true);
    double began = 0, ended = 0;
    r->onBegan = [&](Touch* t) {
        began = t->getTimestamp();
        EXPECT_EQ(t->getLocationInView(), Point(360, 640));
        EXPECT_EQ(t->getStartLocation(), Point(160, 240));
    };
    dispatcher()->touchesBegan({{7, Point(360, 640)}});
    step(9);                                                  // 150 ms
    dispatcher()->touchesMoved({{7, Point(360, 640 - 45)}});  // 45 pixels up = 20 points up
    ended = clock().monotonicSeconds();
    dispatcher()->touchesEnded({{7, Point(360, 640 - 45)}});
    ASSERT_EQ(r->locations.size(), 3u);
    EXPECT_EQ(r->locations[0], Point(160, 240));
    EXPECT_EQ(r->locations[1], Point(160, 260));
    EXPECT_EQ(r->deltas[1], Point(0, 20));
    EXPECT_NEAR(ended - began, 0.15, 1e-9);
}

// A scroll view zooming with two fingers: both touches reach the same non-swallowing delegate,
// each claimed on its own, and the delegate below still sees them.
TEST_F(TouchDispatcherTest, TwoFingersReachANonSwallowingViewAsTwoClaims) {
    add("zoom", -10, false);
    add("below", 0, false, false);
    touches.twoFingers(Point(100, 100), Point(200, 200), Point(50, 50), Point(250, 250), 1);
    // With below refusing, it appears once for each finger's began and not in the moves or ends.
    EXPECT_EQ(journal, (Journal{"zoom:began", "below:began", "zoom:began", "below:began", "zoom:moved",
                                "zoom:moved", "zoom:ended", "zoom:ended"}));
}

TEST_F(TouchDispatcherTest, LostEndIsCancelledWhenTheSameIdBeginsAgain) {
    add("r", 0, true);
    dispatcher()->touchesBegan({{1, Point(10, 10)}});
    // No end came for the first touch with id 1. Its claimer gets a cancel before the new began,
    // so each began it sees is closed by either an end or a cancel.
    dispatcher()->touchesBegan({{1, Point(20, 20)}});
    dispatcher()->touchesEnded({{1, Point(20, 20)}});
    dispatcher()->touchesEnded({{99, Point(20, 20)}});  // unknown id: ignored
    EXPECT_EQ(journal, (Journal{"r:began", "r:cancelled", "r:began", "r:ended"}));
}

}  // namespace

TEST_F(TouchDispatcherTest, TheClaimersOfATouchInProgressAndRegisteredPrioritiesCanBeRead) {
    Recorder* view = add("view", -10, false);
    Recorder* refuses = add("refuses", -5, true, false);
    Recorder* dialog = add("dialog", 0, true);
    add("below", 5, true);
    const int id = touches.begin(Point(10, 10));
    // Claimers are listed in dispatch order. The one that refused is absent, and its swallowing
    // flag had no effect without a claim; below is absent because dialog swallowed the touch
    // before it.
    EXPECT_EQ(dispatcher()->claimersOf(id), (std::vector<TouchDelegate*>{view, dialog}));
    touches.end(id);
    EXPECT_TRUE(dispatcher()->claimersOf(id).empty());

    int priority = 0;
    // The return value tells whether the delegate is registered; the priority itself comes back
    // through the reference.
    ASSERT_TRUE(dispatcher()->priorityOf(refuses, priority));
    EXPECT_EQ(priority, -5);
    dispatcher()->setPriority(-7, refuses);
    ASSERT_TRUE(dispatcher()->priorityOf(refuses, priority));
    EXPECT_EQ(priority, -7);
    dispatcher()->removeDelegate(refuses);
    EXPECT_FALSE(dispatcher()->priorityOf(refuses, priority));
}
