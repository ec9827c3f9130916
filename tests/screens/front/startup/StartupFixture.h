#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/KeyStore.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/TempDir.h"

namespace startup_test {

// The main scene booting through the real start-up screen (MainSceneFixture registers it and puts
// the resource centre's passes on the main loop, with a configuration holding the selectable
// heroes), GL on, the back key asked for, and a key store in its own temporary directory.
class StartupFixture : public testing_support::MainSceneFixture {
protected:
    StartupFixture() : MainSceneFixture(withGl()) {}
    static Options withGl() {
        Options options;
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
