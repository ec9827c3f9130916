/*
 * Sends injected back and menu keys through the director's keypad dispatcher and compares the
 * journal written by its delegates with the expected order of calls. The delegates are reference
 * counted and kept alive by the dispatcher alone, so a static count of destructions shows when it
 * lets go of them. The second test changes the registrations from inside a running callback.
 */
#include "engine/core/KeypadDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TouchInjector.h"

using namespace engine;

namespace {

class KeyRecorder : public Object, public KeypadDelegate {
public:
    // Static, so it can still be read after the recorders are gone; a test that checks it sets it
    // to zero first.
    static int destroyed;
    KeyRecorder(std::string name, std::vector<std::string>* journal)
        : name_(std::move(name)), journal_(journal) {}
    ~KeyRecorder() override { ++destroyed; }
    void keyBackClicked() override {
        journal_->push_back(name_ + ":back");
        if (onBack) onBack();
    }
    void keyMenuClicked() override { journal_->push_back(name_ + ":menu"); }
    std::function<void()> onBack;

private:
    std::string name_;
    std::vector<std::string>* journal_;
};
int KeyRecorder::destroyed = 0;

class KeypadDispatcherTest : public testing_support::EngineFixture {
protected:
    KeypadDispatcher* keypad() const { return director()->getKeypadDispatcher(); }
    KeyRecorder* add(const std::string& name) {
        auto* r = new KeyRecorder(name, &journal);
        keypad()->addDelegate(r);
        r->release();  // the dispatcher holds the only reference
        return r;
    }
    std::vector<std::string> journal;
    testing_support::TouchInjector keys;
};

TEST_F(KeypadDispatcherTest, BackKeyReachesDelegatesInRegistrationOrder) {
    add("a");
    add("b");
    keys.backKey();
    keys.menuKey();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:back", "b:back", "a:menu", "b:menu"}));
    keypad()->removeAllDelegates();
    // Returns false because no delegate is left to take the key.
    EXPECT_FALSE(keypad()->dispatchBackClicked());
}

TEST_F(KeypadDispatcherTest, RemovalAndAdditionDuringADispatchTakeEffectAfterIt) {
    KeyRecorder::destroyed = 0;
    KeyRecorder* a = add("a");
    KeyRecorder* b = add("b");
    a->onBack = [&] {
        keypad()->removeDelegate(a);  // itself
        keypad()->removeDelegate(b);  // and the next one
        auto* c = new KeyRecorder("c", &journal);
        keypad()->addDelegate(c);
        c->release();
        EXPECT_EQ(KeyRecorder::destroyed, 0);
        a->onBack = nullptr;  // a is still alive here
    };
    keys.backKey();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:back"}));
    // Both were still alive inside the callback and are freed by the time the key call returns.
    EXPECT_EQ(KeyRecorder::destroyed, 2);
    keys.backKey();
    EXPECT_EQ(journal.back(), "c:back");
    // Two registered, two removed and one added in the callback leave just c.
    EXPECT_EQ(keypad()->delegateCount(), 1u);
}

}  // namespace
