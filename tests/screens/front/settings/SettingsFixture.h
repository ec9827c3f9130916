#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/KeyStore.h"
#include "screens/NavigationRoles.h"
#include "screens/front/LessonsListRole.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TempDir.h"
#include "ui/kit/CustomerLayer.h"

namespace settings_test {

// What the game state holds for these pages.
constexpr const char* kPlayerUuid = "player-uuid-1";
constexpr const char* kServerKey = "s7";
constexpr const char* kCredential = "credential-0123";
constexpr const char* kRulesPage = "http://127.0.0.1:8080/web/rules.html";
constexpr const char* kWorldPage = "http://127.0.0.1:8080/web/world.html";
constexpr const char* kNoticePage = "http://127.0.0.1:8080/web/notice.html";
// GameData::now as the pages see it, and its single-precision text.
constexpr double kNow = 1600000050.0;
constexpr const char* kNowText = "1600000000.000000";

// A recording stand-in for the pages these screens open by class name.
class FakePage : public CustomerLayer, public LessonsListRole, public MailBoxRole {
public:
    CUSTOMER_LAYER_CREATE(FakePage)
    void initWithType(int type) override { types.push_back(type); }
    void initData(int box) override { boxes.push_back(box); }
    std::string className;
    std::vector<int> types;
    std::vector<int> boxes;
    // closeWeb calls the host had recorded when the page was made.
    std::size_t webClosesBefore = 0;
};

struct PageSetup {
    int showReward = 1;
    int hasUnBindOpt = 1;
    bool tall = false;
    bool withGl = false;
    bool withPlayer = true;
};

// A screen test with the game state these pages read: the configuration's two flags, a host player,
// the chosen server entry, the page addresses, the login credential, the clock at kNow and a key
// store of its own for the protected credential. Pages made by name are recording fakes.
class SettingsTest : public testing_support::ScreenFixture {
protected:
    explicit SettingsTest(PageSetup setup = PageSetup());
    void SetUp() override;
    void TearDown() override;

    // Registers a fake under the name; made ones are listed in `fakes`.
    void registerFake(const std::string& className);
    // The fake last made under that name, or null.
    FakePage* lastFake(const std::string& className) const;

    // Host calls, their arguments.
    std::vector<std::vector<std::string>> webShows() const;
    std::size_t webCloses() const;
    // Frames enough for a 0.2 s slide.
    void settle() { advance(0.3); }

    PageSetup setup_;
    std::vector<engine::Retained<FakePage>> fakes;

private:
    testing_support::TempDir keys_;
    std::unique_ptr<FileKeyStore> keyStore_;
};

// The design rectangle a recorded showWebUrl call asks for, converted back from frame pixels at
// content scale 2 (the letter-box offset is 0 on both phones).
struct WebCall {
    std::string url;
    float x, y, width, height;
    int tag;
};
WebCall webCall(const std::vector<std::string>& arguments);

}  // namespace settings_test
