#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "platform/KeyStore.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/support/GlContext.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/TempDir.h"

class ChooseLoginView;
class SelectHeroView;

namespace startup_test {

// The running scene saved as a PNG and decoded, read at design points (origin bottom left).
struct Shot {
    engine::Image* image = nullptr;  // autoreleased
    float scale = 1;
    float height = 0;
    testing_support::Rgba at(float x, float y) const;
};
// Within 10 of each channel.
bool near(const testing_support::Rgba& pixel, int r, int g, int b);

// The main scene booting through the real start-up screen (MainSceneFixture registers it and puts
// the resource centre's passes on the main loop, with a configuration holding the selectable
// heroes), GL on, the back key asked for, and a key store in its own temporary directory.
class StartupFixture : public testing_support::MainSceneFixture {
protected:
    StartupFixture() : MainSceneFixture(withGl()) {}
    // A frame of 640 x frameHeight (1136: the tall design).
    explicit StartupFixture(int frameHeight) : MainSceneFixture(withGl(frameHeight)) {}
    static Options withGl(int frameHeight = 960) {
        Options options;
        options.frameHeight = frameHeight;
        options.withGl = true;
        options.needBackKey = 1;
        return options;
    }
    void beforeLaunch() override;
    // Runs after the package and the key store are in place (settings, saved accounts, files).
    virtual void prepare() {}

    InitViewController* screen() const;
    // Frames until `done` holds (false after `limit` frames).
    template <typename Done>
    bool runUntil(Done done, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Taps Confirm on the starting-hero choice through the dispatcher, once it is shown; true once
    // tapped (later calls do nothing).
    bool confirmHeroChoice();
    // Frames until the login chooser is shown (with the hero choice over it).
    bool bootToChooser();
    ChooseLoginView* chooser() const;
    // The first hero choice below the chooser, or null.
    SelectHeroView* heroChoice() const;
    // The whole window through saveScreenImage; an empty image on failure.
    Shot screenshot(const std::string& name);
    // The analytics events sent to the host, in order.
    std::vector<std::string> loggedEvents() const;
    // The states the start-up logged, in order.
    std::vector<int> statesSeen() const;
    // A saved player (with that device token) with an emulated account whose credential is the
    // emulation's.
    void saveAccount(const std::string& uuid, const std::string& deviceToken = std::string());

    testing_support::TempDir keyDir;
    bool heroConfirmed = false;
    std::unique_ptr<FileKeyStore> keys;
};

}  // namespace startup_test
