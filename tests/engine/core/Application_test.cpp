/*
 * Drives an application through launch, background and foreground and compares the callbacks it
 * receives. Repeated or out-of-order requests must not reach the callbacks, and the result of the
 * first launch is kept. Constructing an application registers it as the current instance and
 * destroying it clears that.
 */
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends one letter per callback, so a single string comparison checks both order and number of
// calls.
class RecordingApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        calls += "L";
        return launchResult;
    }
    void applicationDidEnterBackground() override { calls += "B"; }
    void applicationWillEnterForeground() override { calls += "F"; }
    std::string calls;
    bool launchResult = true;
};

TEST(ApplicationTest, LaunchesOnceAndTheLifecycleCallbacksAlternate) {
    RecordingApp app;
    EXPECT_EQ(engine::Application::getInstance(), &app);
    app.enterBackground();  // before launch: ignored
    EXPECT_TRUE(app.launch());
    // The second launch reports the stored success without calling back, which is why the trace
    // has a single L.
    EXPECT_TRUE(app.launch());
    app.enterForeground();  // not in the background: ignored
    app.enterBackground();
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.calls, "LBF");
    EXPECT_FALSE(app.isInBackground());
}

TEST(ApplicationTest, FailedLaunchIsReportedAndNotRetried) {
    RecordingApp app;
    app.launchResult = false;
    EXPECT_FALSE(app.launch());
    EXPECT_FALSE(app.launch());
    EXPECT_EQ(app.calls, "L");
}

TEST(ApplicationTest, InstanceIsClearedWhenTheApplicationGoes) {
    { RecordingApp app; }
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

}  // namespace
