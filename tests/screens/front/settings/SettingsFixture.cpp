/*
 * Sets up the surroundings in which the settings pages are tested one at a time: game state,
 * clock, key store and recording fakes. SetUp fills the GameData singleton from setup_ once the
 * base fixture is up, and TearDown lets go of fakes and factories before the base fixture ends.
 * The query methods read back what the host and the fakes recorded, and webCall turns one recorded
 * call into design units.
 */
#include "tests/screens/front/settings/SettingsFixture.h"

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "data/Player.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "tests/support/JsonConfig.h"
#include "util/I18nManager.h"

namespace settings_test {

SettingsTest::SettingsTest(PageSetup setup)
    : ScreenFixture(Options{setup.tall, setup.withGl}), setup_(setup) {}

void SettingsTest::SetUp() {
    ScreenFixture::SetUp();
    orn::I18nManager::resetForTesting();
    keyStore_ = std::make_unique<FileKeyStore>(keys_.file("keys"));
    // Only a raw pointer is handed over; keyStore_ keeps the ownership, so TearDown must set the
    // store back to null before the fixture's members are destroyed.
    setKeyStore(keyStore_.get());
    clock().setWallStart(kNow);
    GameData* game = GameData::getInstance();
    game->setConfigRegistry(testing_support::registryFromJson(
        R"({"SystemConfig":[{"gid":1,"showReward":)" + std::to_string(setup_.showReward) +
        R"(,"hasUnBindOpt":)" + std::to_string(setup_.hasUnBindOpt) + "}]}"));
    if (setup_.withPlayer)
        game->setHostPlayer(orn::Player::generateByAmf(
            testing_support::amf(std::string(R"({"uuid":")") + kPlayerUuid + R"(","name":"Tester"})")));
    engine::Dictionary* server = engine::Dictionary::create();
    server->setObject(engine::String::create(kServerKey), "id");
    server->retain();
    game->serverEntry = server;
    game->rulesIntroPage = kRulesPage;
    game->worldIntroPage = kWorldPage;
    game->announcementPage = kNoticePage;
    game->autoLoginCredential = kCredential;
}

void SettingsTest::TearDown() {
    fakes.clear();
    // The registered factories capture this fixture's address, so they must not outlive it.
    clearScreenFactories();
    ScreenFixture::TearDown();
    setKeyStore(nullptr);
    orn::I18nManager::resetForTesting();
}

void SettingsTest::registerFake(const std::string& className) {
    registerScreenFactory(className, [this, className](int priority) -> engine::Layer* {
        FakePage* page = FakePage::create(priority);
        page->className = className;
        // Lets a test tell whether the web view was closed before or after this page was made.
        page->webClosesBefore = webCloses();
        fakes.emplace_back(page);
        return page;
    });
}

FakePage* SettingsTest::lastFake(const std::string& className) const {
    // Searches from the newest, so the later of two fakes with the same name wins.
    for (auto it = fakes.rbegin(); it != fakes.rend(); ++it)
        if ((*it)->className == className) return it->get();
    return nullptr;
}

std::vector<std::vector<std::string>> SettingsTest::webShows() const {
    std::vector<std::vector<std::string>> shows;
    for (const auto& call : host->callsOf("showWebUrl")) shows.push_back(call.arguments);
    return shows;
}

std::size_t SettingsTest::webCloses() const {
    return host->callsOf("closeWeb").size();
}

WebCall webCall(const std::vector<std::string>& arguments) {
    WebCall call{};
    // A short argument list yields an empty address and zeros instead of reading past the end.
    if (arguments.size() < 6) return call;
    call.url = arguments[0];
    // Frame pixels to design units: "104" becomes 52.
    call.x = std::stof(arguments[1]) / 2;
    call.y = std::stof(arguments[2]) / 2;
    call.width = std::stof(arguments[3]) / 2;
    call.height = std::stof(arguments[4]) / 2;
    call.tag = std::stoi(arguments[5]);
    return call;
}

}  // namespace settings_test
