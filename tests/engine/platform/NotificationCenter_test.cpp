/*
 * Checks who hears a posted notification, in what order, and what happens when observers come, go
 * or die in the middle of a post. Listeners write into one journal owned by the fixture, so
 * comparing a single list of strings proves both which calls happened and their order. A listener
 * can carry an action that runs inside its callback, which is how the tests change registrations
 * or drop references while a post is under way. The last test has two forms, because a post off
 * the main thread is refused with a log line under NDEBUG and ends the process otherwise.
 */
#include "engine/platform/NotificationCenter.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Value.h"
#include "tests/engine/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::NotificationCenter;
using engine::Object;

// Records each call in a shared journal and runs an optional action inside it.
class Listener : public Object {
public:
    Listener(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    // Unregisters first, so the center keeps no entry for a target that is gone. The journal must
    // outlive the listener, which holds because the fixture is destroyed after the test body's
    // locals.
    ~Listener() override {
        NotificationCenter::getInstance().removeAllObservers(this);
        journal_.push_back(name_ + " destroyed");
    }

    // A null object or one that is not a String leaves just the name, since the cast gives null:
    // "A" against "A:x".
    void onNotice(Object* object) {
        auto* text = dynamic_cast<engine::String*>(object);
        journal_.push_back(name_ + (text ? ":" + text->getString() : std::string()));
        if (action) action(object);
        // Touches the object after the action, which may have dropped the last outside reference.
        journal_.push_back(name_ + " done");
    }

    // With a null filter the listener hears the name whatever object is posted; otherwise it hears
    // only posts of that same object.
    void observe(const std::string& notice, Object* filter = nullptr) {
        NotificationCenter::getInstance().addObserver(this, callfuncO_selector(Listener::onNotice), notice,
                                                      filter);
    }

    std::function<void(Object*)> action;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

class NotificationCenterTest : public PlatformTest {
protected:
    NotificationCenter& center() { return NotificationCenter::getInstance(); }
    std::vector<std::string> journal;
};

TEST_F(NotificationCenterTest, ObserversHearTheirNameInOrderWithTheObject) {
    // Listeners on the stack die at the end of the scope, after the comparison, so their
    // "destroyed" lines never show up in the expected journal.
    Listener a("A", journal), b("B", journal), other("other", journal);
    a.observe("REFRESH");
    b.observe("REFRESH");
    other.observe("QUIT_GAME");
    center().postNotification("REFRESH", engine::String::create("x"));
    center().postNotification("NOBODY");
    EXPECT_EQ(journal, (std::vector<std::string>{"A:x", "A done", "B:x", "B done"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    auto* a = new Listener("A", journal);
    auto* b = new Listener("B", journal);
    a->observe("APPLICATION_ENTER_BACKGROUP");
    b->observe("APPLICATION_ENTER_BACKGROUP");
    // A registered first, so its action runs before B's turn and B is still waiting in this post
    // when it is removed.
    a->action = [&](Object*) { center().removeObserver(b, "APPLICATION_ENTER_BACKGROUP"); };
    center().postNotification("APPLICATION_ENTER_BACKGROUP");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A done"}));
    a->release();
    b->release();
}

TEST_F(NotificationCenterTest, ObserverDestroyedDuringAPostIsNotCalled) {
    auto* a = new Listener("A", journal);
    auto* b = new Listener("B", journal);
    a->observe("N");
    b->observe("N");
    // B's owner lets it go; its destructor removes its observers, as screens do.
    a->action = [&](Object*) { b->release(); };
    center().postNotification("N");
    // "B destroyed" sits between "A" and "A done", so B's destructor ran inside A's action;
    // nothing else was holding B while it waited for its turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "B destroyed", "A done"}));
    a->release();
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostHearsOnlyTheNextOne) {
    Listener a("A", journal), c("C", journal);
    a.observe("N");
    a.action = [&](Object*) { c.observe("N"); };
    center().postNotification("N");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A done"}));
    journal.clear();
    // Without the action the second post changes no registrations, so it shows just what the first
    // post left behind.
    a.action = nullptr;
    center().postNotification("N");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A done", "C", "C done"}));
}

TEST_F(NotificationCenterTest, ObserverStaysAliveThroughItsOwnCall) {
    auto* a = new Listener("A", journal);
    a->observe("N");
    a->action = [a](Object*) { a->release(); };  // the owner drops it from inside the call
    center().postNotification("N");
    // The test's own reference is gone before "A done" is written, so the journal line and the
    // running action depend on a reference held for the length of the call. That one is dropped
    // before the post returns, which puts "A destroyed" last.
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A done", "A destroyed"}));
    EXPECT_EQ(center().observerCount(), 0u);
}

TEST_F(NotificationCenterTest, PostedObjectStaysAliveForTheWholePost) {
    auto* payload = engine::String::create("payload");
    // Must come before the drain: the pool gives up its reference there, and this retain is the
    // one that remains.
    payload->retain();
    engine::AutoreleasePool::getInstance().drain();  // the post's caller holds the only reference
    Listener a("A", journal), b("B", journal);
    a.observe("N");
    b.observe("N");
    // Just A has the action, so the single reference is released once. B still reads the text
    // afterwards, which works only if the post holds a reference of its own.
    a.action = [payload](Object*) { payload->release(); };
    center().postNotification("N", payload);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:payload", "A done", "B:payload", "B done"}));
}

TEST_F(NotificationCenterTest, RemoveAllObserversRemovesEveryNameOfTheTarget) {
    Listener a("A", journal), b("B", journal);
    a.observe("ONE");
    a.observe("TWO");
    a.observe("THREE");
    b.observe("TWO");
    // The result counts the registrations removed, here ONE, TWO and THREE; B's entry for TWO
    // belongs to another target and stays.
    EXPECT_EQ(center().removeAllObservers(&a), 3);
    EXPECT_FALSE(center().hasObserver(&a, "ONE"));
    EXPECT_FALSE(center().hasObserver(&a, "TWO"));
    EXPECT_TRUE(center().hasObserver(&b, "TWO"));
    for (const char* name : {"ONE", "TWO", "THREE"}) center().postNotification(name);
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "B done"}));
}

TEST_F(NotificationCenterTest, RemovingOneNameKeepsTheOthers) {
    Listener a("A", journal);
    a.observe("ONE");
    a.observe("TWO");
    center().removeObserver(&a, "ONE");
    center().postNotification("ONE");
    center().postNotification("TWO");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "A done"}));
}

TEST_F(NotificationCenterTest, SecondRegistrationOfOneNameIsIgnored) {
    Listener a("A", journal);
    a.observe("N");
    a.observe("N");
    center().postNotification("N");
    // One call writes two lines, the name and the "done" line, so two entries mean that the
    // listener was called once.
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(NotificationCenterTest, ObjectFilterLimitsThePostsHeard) {
    Listener a("A", journal);
    auto* mine = engine::String::create("mine");
    auto* theirs = engine::String::create("theirs");
    a.observe("N", mine);
    center().postNotification("N", theirs);
    // A post without an object does not match a filter either.
    center().postNotification("N");
    center().postNotification("N", mine);
    EXPECT_EQ(journal, (std::vector<std::string>{"A:mine", "A done"}));
}

TEST_F(NotificationCenterTest, PostListenerHearsEveryPostBeforeTheObservers) {
    Listener a("A", journal);
    a.observe("N");
    // Runs for every post, with or without observers: UNHEARD has none and still leaves a "tap"
    // line. Once it is cleared, the third post leaves A's lines alone.
    center().setPostListener([&](const std::string& name, Object* object) {
        auto* text = dynamic_cast<engine::String*>(object);
        journal.push_back("tap " + name + (text ? ":" + text->getString() : std::string()));
    });
    center().postNotification("N", engine::String::create("x"));
    center().postNotification("UNHEARD");
    center().setPostListener(nullptr);
    center().postNotification("N");
    EXPECT_EQ(journal, (std::vector<std::string>{"tap N:x", "A:x", "A done", "tap UNHEARD", "A", "A done"}));
}

#ifdef NDEBUG
TEST_F(NotificationCenterTest, PostOffTheMainThreadIsRefused) {
    Listener a("A", journal);
    a.observe("N");
    testing_support::LogCapture logs;
    // The capture exists before the thread starts so that it sees the refusal, and the join below
    // makes it sound to read the journal afterwards.
    std::thread worker([&] { center().postNotification("N"); });
    worker.join();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(logs.contains("postNotification refused off the main thread"));
}
#else
TEST_F(NotificationCenterTest, PostOffTheMainThreadIsRefused) {
    // The statement runs in a child process, so the worker is started inside it and the death does
    // not end the test run. The text is matched against what the child prints to stderr.
    EXPECT_DEATH(
        {
            std::thread worker([&] { center().postNotification("N"); });
            worker.join();
        },
        "off the main thread");
}
#endif

}  // namespace
