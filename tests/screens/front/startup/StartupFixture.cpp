#include "tests/screens/front/startup/StartupFixture.h"

#include <json/json.h>

#include <cstdio>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ServerEmulation.h"
#include "data/ConfigPacket.h"
#include "data/Player.h"
#include "net/QFResourceCenter.h"
#include "tools/configpack/ConfigSource.h"

namespace startup_test {

void StartupFixture::beforeLaunch() {
    registerScreenClass<startup::InitViewController>("InitViewController");
    startup::InitViewController::resetTipCounter();
    QFResourceCenter::setStartHook([](QFResourceCenter& centre) { centre.startOnMainLoop(); });
    keys = std::make_unique<FileKeyStore>(keyDir.file("keys"));
    setKeyStore(keys.get());

    // The fixture's packet with the sample's starting heroes added.
    Json::Value sections(Json::objectValue);
    Json::Value system(Json::objectValue);
    system["gid"] = 1;
    system["needBackKey"] = options_.needBackKey;
    system["shopIsVisible"] = 1;
    sections["SystemConfig"].append(system);
    for (int i = 0; i < 3; ++i) {
        Json::Value row(Json::objectValue);
        row["gid"] = 1001 + i;
        row["hcid"] = 1011 + i;
        row["select"] = i < 2 ? 1 : 0;
        sections["PlayerHeroConfig"].append(row);
        Json::Value kind(Json::objectValue);
        kind["gid"] = 1011 + i;
        sections["HeroConfig"].append(kind);
    }
    std::string error;
    orn::OrnASObject* body = configpack::bodyFromSources(sections, error);
    ASSERT_NE(body, nullptr) << error;
    const std::string bytes = ConfigPacket::encode(body, kConfigKey, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    ASSERT_TRUE(configpack::writePacket(data.file("amf/1100003.amf"), bytes, error)) << error;
    prepare();
}

void StartupFixture::TearDown() {
    MainSceneFixture::TearDown();
    QFResourceCenter::setStartHook(nullptr);
    setKeyStore(nullptr);
}

startup::InitViewController* StartupFixture::screen() const {
    return dynamic_cast<startup::InitViewController*>(GameData::getInstance()->initScreen);
}

std::vector<int> StartupFixture::statesSeen() const {
    std::vector<int> states;
    for (const std::string& line : logs().lines()) {
        const std::size_t at = line.find("start-up: state ");
        int state = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "start-up: state %d", &state) == 1)
            states.push_back(state);
    }
    return states;
}

void StartupFixture::saveAccount(const std::string& uuid, const std::string& deviceToken) {
    GameData* game = GameData::getInstance();
    auto* player = new orn::Player();
    player->autorelease();
    player->uuid = uuid;
    player->name = uuid;
    player->cDeviceToken = deviceToken;
    game->setHostPlayer(player);
    ASSERT_TRUE(game->savePlayerInfo());
    game->setHostPlayer(nullptr);
    ASSERT_TRUE(emulation::account::create(uuid));
}

}  // namespace startup_test
