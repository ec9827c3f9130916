#pragma once

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/HelloWorld.h"
#include "platform/KeyStore.h"
#include "tests/support/SaveDirFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/TempDir.h"
#include "tests/support/TouchInjector.h"
#include "util/Xxtea.h"

namespace Json {
class Value;
}

namespace testing_support {

// The library booted as a phone boots it, on the virtual clock. A small package (the built one's UI
// lookup list, "ui/fire.png", the kit's pictures and clips) is copied into the writable directory as
// the host does, with a configuration packet built from chosen SystemConfig values and three starting
// heroes (two selectable), enciphered under the test's key; "var/skill/ani/2001.ani" stays in the
// package only, so the launch copies it. Every upper folder's factories are registered (the start-up
// screen and the placeholders), the frame has the chosen size, GL is made when asked, and the
// recording host is installed. The resource centre's passes run on the director's scheduler and the
// key store lives in its own temporary directory, so the real start-up screen boots on the virtual
// clock (bootToEntry). The fixture runs GameApp's whole launch, or only HelloWorld::scene; tear-down
// runs the library's shutdown.
//
// It stands beside ScreenFixture rather than over it: ScreenFixture builds its own root layers, and
// here the main scene builds them. The readers of ScreenFixture.h (isShown, touchStateOf, the
// recorders) work on these layers too.
class MainSceneFixture : public SaveDirTest {
public:
    static constexpr double kTick = 0.1;
    struct Options {
        int frameWidth = 640, frameHeight = 960;
        bool withGl = false;
        bool launch = true;  // false: only HelloWorld::scene, on a 320 x 480 design
        int needBackKey = 0;
        int shopIsVisible = 1;   // the packet also holds one gem pack, kGemPackProduct
        bool installKey = true;  // false: the packet is enciphered under the stored setting's key
    };
    static const xxtea::Key kConfigKey;
    // The store product of the packet's one gem pack.
    static constexpr const char* kGemPackProduct = "com.example.gems60";

protected:
    MainSceneFixture() = default;
    explicit MainSceneFixture(Options options) : options_(options) {}
    void SetUp() override;
    void TearDown() override;
    // Runs after the package is in place, before the launch.
    virtual void beforeLaunch() {}
    // Changes the packet's sections (table name to rows) before it is written.
    virtual void editPacket(Json::Value& sections) { (void)sections; }

    // n ticks of 0.1 s, in frames of 1/60 s.
    void ticks(int n);
    // Frames of 1/60 s.
    void frames(int n) { step(n); }
    // Frames until the start-up screen has logged in and entered the game (about 1.5 simulated
    // seconds on a fresh data directory, where it taps Confirm on the starting-hero choice once);
    // false if it has not within maxFrames.
    bool bootToEntry(int maxFrames = 1200);

    HelloWorld* mainScene() const;
    GameApp& app() { return app_; }
    // The packet of the chosen values, enciphered under `key`, written to "amf/1100003.amf" of the
    // writable directory.
    void writePacket(const xxtea::Key& key);
    // Taps a design point through the real dispatcher.
    void tap(float x, float y) { touches.tap(engine::Point(x, y)); }

    Options options_;
    TouchInjector touches;
    DialogRecorder dialogs;

private:
    TempDir keyDir_;
    std::unique_ptr<FileKeyStore> keyStore_;
    GameApp app_;
};

}  // namespace testing_support
