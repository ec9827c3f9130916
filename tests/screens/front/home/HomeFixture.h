#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "data/Player.h"
#include "data/PlayerHero.h"
#include "screens/NavigationRoles.h"
#include "screens/PvpEntry.h"
#include "screens/front/home/BottomView.h"
#include "screens/front/home/HeadViewController.h"
#include "screens/front/home/HomeViewController.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "ui/kit/CustomerLayer.h"

namespace home_test {

// A screen standing under a factory name: it keeps the name, the role calls made on it and whether it
// slid in (an animated push calls its will-appear hook).
class RecordingPage : public CustomerLayer,
                      public SellPageRole,
                      public CombineTypeRole,
                      public MailBoxRole,
                      public PageTabRole {
public:
    static RecordingPage* create(const std::string& className, int touchPriority);
    void showSell(int kind) override;
    void initCombineType(int mode, int kind) override;
    void initData(int box) override;
    void tabBarChange(int tab) override;
    void cViewWillAppear() override { ++slidIn; }

    std::string className;
    std::vector<std::string> calls;
    int slidIn = 0;
};

// Records the PvP entry calls while it is installed.
class RecordingPvpEntry : public PvpEntry {
public:
    RecordingPvpEntry() { setPvpEntry(this); }
    ~RecordingPvpEntry() override { setPvpEntry(nullptr); }
    void showSelectPVPTypeView() override { calls.push_back("showSelectPVPTypeView"); }
    void showEnterPersonalPVPTower() override { calls.push_back("showEnterPersonalPVPTower"); }
    void closeFloorView() override { calls.push_back("closeFloorView"); }
    std::vector<std::string> calls;
};

// The game entered on the booted main scene, drawn with GL at 640 x 960 (or 640 x 1136 for the tall
// screen), with the sample's HomeConfig rows installed and the town refreshed. The screens the town
// and the head bar open stand as recording pages under their names.
class HomeFixture : public testing_support::MainSceneFixture {
public:
    static const std::vector<std::string> kPageNames;

protected:
    explicit HomeFixture(bool tall = false);
    void SetUp() override;

    HomeViewController* home() const;
    HeadViewController* head() const;
    BottomView* bottom() const;
    CustomerLayer* pages() const;
    orn::Player* player() const;
    PlayerHero* hero() const;

    // Replaces one section of the configuration registry with rows given as JSON.
    void setSection(const std::string& name, const Json::Value& rows);
    void setSectionJson(const std::string& name, const std::string& json);
    static Json::Value sampleHomeRows();
    void postNotification(const std::string& name);
    // The page on top of the page container if it is a recording page.
    RecordingPage* topPage() const;
    // A PNG in the writable directory, found as `name` through the search paths.
    void writePicture(const std::string& name, int width, int height, const uint8_t rgba[4]);
    // The server clock moved so that GameData::now() reads `seconds` (with the offset cleared).
    void setNow(double seconds);
    // The running scene drawn into a PNG through saveScreenImage, decoded: (0, 0) top left, 2 pixels a
    // point.
    engine::Image* screenshot(const std::string& name);

    testing_support::SoundRecorder sounds;
};

// A point of the hit map's coordinates (y down from the top) as a touch location (design points).
engine::Point fromTop(float x, float yFromTop, bool tall = false);

}  // namespace home_test
