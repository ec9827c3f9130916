/*
 * Sets up a settings page on the running scene with its gateway traffic under the test's control,
 * so that account pages can be stacked on it and driven by typing and tapping. Outgoing requests
 * are kept by the recorder, the injector supplies replies, and a ticker node drives the gateway so
 * that parked replies arrive as frames are stepped. The readers then turn recorded requests and
 * labels on the top layer into plain values to compare. SetUp must run before any of this is used,
 * since it makes the recorder, the injector and the settings page.
 */
#include "tests/screens/front/settings/AccountPagesFixture.h"

#include "app/GameData.h"
#include "data/ModelContext.h"
#include "engine/scene/Label.h"
#include "screens/front/settings/GameSetViewController.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/WidgetActions.h"

namespace settings_test {
namespace {

// Delivers the gateway's parked reply every 0.1 s, as the main scene's tick does.
class GatewayTicker : public engine::Node {
public:
    void tick(float dt) { GameData::getInstance()->dataManager->tick(dt); }
};

}  // namespace

void AccountPageTest::SetUp() {
    SettingsTest::SetUp();
    GameData* game = GameData::getInstance();
    requests = std::make_unique<testing_support::RequestRecorder>(*game->dataManager);
    replies = std::make_unique<testing_support::ReplyInjector>(*game->dataManager);
    auto* ticker = new GatewayTicker();
    ticker->autorelease();
    // Hung beside the page container, not on a page, so replies still arrive after pages are
    // popped. The parent keeps the autoreleased node alive.
    pages()->getParent()->addChild(ticker);
    ticker->schedule(schedule_selector(GatewayTicker::tick), 0.1f);
    settingsPage = GameSetViewController::create(-301000);
    pages()->pushNormalLayer(settingsPage, false);
    step(1);
}

void AccountPageTest::TearDown() {
    // Taken off in the reverse order of SetUp, while the game state they were attached to is still
    // there.
    replies.reset();
    requests.reset();
    // The flag lives in the shared game state, so a test that leaves it set would lock the tabs
    // for the next one.
    GameData::getInstance()->tabSwitchLocked = false;
    SettingsTest::TearDown();
}

orn::Player* AccountPageTest::player() const {
    return ModelContext::hostPlayer();
}

void AccountPageTest::stack(CustomerLayer* page) {
    settingsPage->pushNormalLayer(page, false);
    step(1);
}

bool AccountPageTest::type(engine::EditBox* field, const std::string& text) {
    return testing_support::commitEditBoxText(field, text, touches);
}

std::size_t AccountPageTest::sentCount(const std::string& action) const {
    std::size_t count = 0;
    for (const auto& request : requests->requests()) count += request.action == action ? 1 : 0;
    return count;
}

std::vector<std::string> AccountPageTest::sentTexts(const std::string& action) const {
    std::vector<std::string> texts;
    // A failed EXPECT doesn't stop the function, so with two matching requests the texts of both
    // may end up in the list.
    EXPECT_EQ(sentCount(action), 1u) << action;
    for (const auto& request : requests->requests()) {
        if (request.action != action) continue;
        EXPECT_FALSE(request.first);
        EXPECT_TRUE(request.showWaiting);
        EXPECT_TRUE(request.third);
        engine::Array* arguments = request.arguments ? request.arguments->getChildren() : nullptr;
        if (!arguments) return texts;
        for (engine::Object* item : *arguments) {
            auto* value = static_cast<orn::OrnASObject*>(item);
            EXPECT_EQ(value->getType(), orn::kTypeString) << "every argument is a text";
            texts.push_back(value->getStringValue());
        }
    }
    return texts;
}

std::string AccountPageTest::playerJson(const std::string& members) {
    // The comma is added only when there are members: "recommend":"r1" follows the name as
    // ,"recommend":"r1", while an empty text leaves the record with just uuid and name.
    return std::string(R"({"uuid":")") + kPlayerUuid + R"(","name":"Tester")" +
           (members.empty() ? "" : "," + members) + "}";
}

std::vector<AccountPageTest::Toast> AccountPageTest::toasts() const {
    std::vector<Toast> shown;
    // Every text label under the top layer counts as a toast, so a page that puts its own labels
    // there would upset expectToast.
    for (engine::LabelTTF* label : testing_support::findAllByType<engine::LabelTTF>(topLayer()))
        shown.push_back({label->getString(), label->getColor()});
    return shown;
}

void AccountPageTest::expectToast(const std::string& text, const engine::Color3B& colour) const {
    const auto shown = toasts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, text);
    EXPECT_EQ(shown[0].colour, colour);
}

}  // namespace settings_test
