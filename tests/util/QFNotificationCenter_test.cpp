/*
 * Checks a notification centre that keeps a list of observers under each name and calls them in
 * order with their current index. A post reaches only observers whose argument types match its
 * own, and it works on a snapshot of the list, so changes made by an observer show from the next
 * post on.
 */
#include "util/QFNotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(QFNotificationCenterTest, IndicesFollowTheListAndShiftOnRemoval) {
    QFNotificationCenter center;
    std::vector<std::pair<int, std::string>> calls;
    for (int i = 0; i < 3; ++i) {
        // The name is captured by value because it ends with each pass of the loop, while calls
        // outlives the observers' use of it.
        const std::string who = "o" + std::to_string(i);
        EXPECT_EQ(center.addObserver<>("N", [&calls, who](int index) { calls.emplace_back(index, who); }), i);
    }
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{0, "o0"}, {1, "o1"}, {2, "o2"}}));

    calls.clear();
    // Removing index 1 moves o2 down from 2 to 1, so an index kept from addObserver may be out of
    // date after a removal.
    center.removeObserver("N", 1);
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::string>>{{0, "o0"}, {1, "o2"}}));

    calls.clear();
    // Indices past the end or below -1 and unknown names are ignored, leaving both observers.
    center.removeObserver("N", 5);
    center.removeObserver("N", -2);
    center.removeObserver("missing", 0);
    center.postNotification("missing");
    center.postNotification("N");
    EXPECT_EQ(calls.size(), 2u);

    // -1 empties the list but keeps it; removing by name alone deletes the list too.
    center.removeObserver("N", -1);
    EXPECT_TRUE(center.hasList("N"));
    EXPECT_EQ(center.observerCount("N"), 0u);
    center.removeObserver("N");
    EXPECT_FALSE(center.hasList("N"));
}

TEST(QFNotificationCenterTest, OnlyExactSignaturesAreCalled) {
    QFNotificationCenter center;
    int plain = 0, texts = 0, pointers = 0;
    std::string received;
    center.addObserver<>("E", [&](int) { ++plain; });
    center.addObserver<std::string>("E", [&](int, std::string text) {
        ++texts;
        received = text;
    });
    center.addObserver<const char*>("E", [&](int, const char*) { ++pointers; });

    center.postNotification("E", std::string("done"));
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(received, "done");
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(pointers, 0);

    center.postNotification("E");
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(texts, 1);

    center.postNotification("E", "literal");  // decays to const char*
    EXPECT_EQ(pointers, 1);
    center.postNotification("E", 3);  // no (int, int) observer
    // One call each from the three earlier posts; the int post added none.
    EXPECT_EQ(plain + texts + pointers, 3);
}

TEST(QFNotificationCenterTest, ObserversAddedOrRemovedDuringAPostWaitForTheNext) {
    QFNotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver<int>("P", [&](int index, int value) {
        calls.push_back("first" + std::to_string(index) + ":" + std::to_string(value));
        if (value == 1) {
            center.addObserver<int>("P", [&](int i, int) { calls.push_back("late" + std::to_string(i)); });
            // Index 1 is still "second" here, since the late observer was appended behind it. Once
            // it is gone, "late" moves to index 1, which the next post reports.
            center.removeObserver("P", 1);
        }
    });
    // Registered after the first observer, so it holds index 1 when the first post begins.
    center.addObserver<int>("P", [&](int index, int) { calls.push_back("second" + std::to_string(index)); });

    center.postNotification("P", 1);
    // The snapshot still calls the removed observer; the added one waits.
    EXPECT_EQ(calls, (std::vector<std::string>{"first0:1", "second1"}));

    calls.clear();
    center.postNotification("P", 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first0:2", "late1"}));
}

}  // namespace
