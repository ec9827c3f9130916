/*
 * Checks that calls arriving from the host on its own thread reach the game as notifications on
 * the main thread, one frame later. A callback only queues a job in MainThreadQueue; step() then
 * runs the queue, and the listeners record count, thread and object. Each test therefore checks
 * twice: nothing heard before the frame, everything after it.
 */
#include "platform/NativeCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/NotificationCenter.h"
#include "tests/support/SaveDirFixture.h"

namespace {

// Records what reaches it, and on which thread.
class Listener : public engine::Object {
public:
    struct Heard {
        std::string name;
        engine::Object* object;  // retained copy below
        bool onMainThread;
    };
    void listen(const std::string& name) {
        // The name is kept so that the destructor can take back each registration.
        names_.push_back(name);
        engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(Listener::heard),
                                                              name);
    }
    void heard(engine::Object* object) {
        heardCount++;
        // Once false it stays false, so a single delivery on a wrong thread is not hidden by later
        // good ones.
        onMainThread = onMainThread && engine::isMainThread();
        // Retains the object, since the tests read it after the frame that posted it. Only the
        // latest one is kept.
        last.reset(object);
    }
    ~Listener() override {
        // Without this the notification center would go on holding the address of a destroyed
        // listener.
        for (const auto& name : names_) engine::NotificationCenter::getInstance().removeObserver(this, name);
    }
    int heardCount = 0;
    bool onMainThread = true;
    engine::Retained<engine::Object> last;

private:
    std::vector<std::string> names_;
};

class NativeCallbacksTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        listener = new Listener();
    }
    void TearDown() override {
        listener->release();
        SaveDirTest::TearDown();
    }
    void nextFrame() { step(); }
    std::string text(engine::Dictionary* dictionary, const char* key) {
        // An absent entry, or one that is no text, comes back as "<missing>". That keeps it apart
        // from an entry holding "", which is what a null argument must turn into.
        auto* value = dynamic_cast<engine::String*>(dictionary->objectForKey(key));
        return value ? value->getString() : "<missing>";
    }
    Listener* listener = nullptr;
};

TEST_F(NativeCallbacksTest, PurchaseFromTheHostThreadIsPostedOnTheMainThreadNextFrame) {
    listener->listen("nativeCallBuyGold");
    host->runOnHostThread([] { nativeCallBuyGold(2, "pelvard_60diamonds", "{\"orderId\":\"1\"}", nullptr); });
    EXPECT_EQ(listener->heardCount, 0);
    // One waiting job and no delivery so far show that the host thread did not post the
    // notification itself.
    EXPECT_EQ(engine::MainThreadQueue::shared().size(), 1u);

    nextFrame();
    ASSERT_EQ(listener->heardCount, 1);
    EXPECT_TRUE(listener->onMainThread);
    auto* dictionary = dynamic_cast<engine::Dictionary*>(listener->last.get());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->count(), 4u);
    auto* type = dynamic_cast<engine::Integer*>(dictionary->objectForKey("type"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getValue(), 2);
    EXPECT_EQ(text(dictionary, "pId"), "pelvard_60diamonds");
    EXPECT_EQ(text(dictionary, "purchaseData"), "{\"orderId\":\"1\"}");
    EXPECT_EQ(text(dictionary, "dataSignature"), "");  // a null text arrives as ""
}

TEST_F(NativeCallbacksTest, EveryCallbackPostsItsNameAndObject) {
    // The order matters: the checks at the end pick the listeners by index, so listeners[3] is the
    // one for ZUR_BUY_GOLD_SUCC.
    const char* names[] = {"nativeGetProductPriceSucc", "nativeGetFreeGoldSucc", "EVENT_FACEBOOK_LOGOUT",
                           "ZUR_BUY_GOLD_SUCC", "thirdPartyNotifyEventStringValue"};
    std::vector<engine::Retained<Listener>> listeners;
    for (const char* name : names) {
        listeners.emplace_back(new Listener());
        listeners.back()->release();  // the handle keeps it
        listeners.back()->listen(name);
    }
    host->runOnHostThread([] {
        nativeGetProductPriceSucc("1.99;4.99");
        nativeGetFreeGoldSucc(30, nullptr);
        naviteNotifyEvent("EVENT_FACEBOOK_LOGOUT");
        naviteNotifyEventWithObject("ZUR_BUY_GOLD_SUCC", 7);
        naviteNotifyEventWithString("share", "done");
    });
    for (auto& l : listeners) EXPECT_EQ(l->heardCount, 0);
    // A single frame has to deliver all five queued calls, not one per frame.
    nextFrame();
    for (auto& l : listeners) {
        EXPECT_EQ(l->heardCount, 1);
        EXPECT_TRUE(l->onMainThread);
    }

    auto* prices = dynamic_cast<engine::String*>(listeners[0]->last.get());
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->getString(), "1.99;4.99");
    auto* gold = dynamic_cast<engine::Dictionary*>(listeners[1]->last.get());
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Integer*>(gold->objectForKey("num"))->getValue(), 30);
    EXPECT_EQ(text(gold, "info"), "");
    // The event carries no object. The count checked above tells this null apart from a listener
    // that was not called.
    EXPECT_EQ(listeners[2]->last.get(), nullptr);
    auto* number = dynamic_cast<engine::Integer*>(listeners[3]->last.get());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getValue(), 7);
    // The text variant posts under one fixed name and puts "share" into the dictionary, while the
    // variant with a number uses its first argument as the notification's name.
    auto* pair = dynamic_cast<engine::Dictionary*>(listeners[4]->last.get());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(text(pair, "event"), "share");
    EXPECT_EQ(text(pair, "value"), "done");
}

TEST_F(NativeCallbacksTest, ReEnterGameOnlyLogs) {
    // Cleared first so that the line found below must come from this call.
    logs().clear();
    host->runOnHostThread([] { nativeReEnterGame(); });
    EXPECT_EQ(engine::MainThreadQueue::shared().size(), 0u);
    EXPECT_TRUE(logs().contains("nativeReEnterGame------------------------------------------"));
}

}  // namespace
