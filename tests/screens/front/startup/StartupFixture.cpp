#include "tests/screens/front/startup/StartupFixture.h"

#include <cstdio>

#include "app/GameData.h"
#include "app/ServerEmulation.h"
#include "data/Player.h"
#include "engine/scene/MenuItem.h"
#include "screens/front/startup/SelectHeroView.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/WidgetActions.h"

namespace startup_test {

void StartupFixture::beforeLaunch() {
    // The library's screens (the real start-up screen among them) and the centre's start hook are
    // set by MainSceneFixture; its packet holds the starting heroes.
    InitViewController::resetTipCounter();
    keys = std::make_unique<FileKeyStore>(keyDir.file("keys"));
    setKeyStore(keys.get());
    prepare();
}

InitViewController* StartupFixture::screen() const {
    return dynamic_cast<InitViewController*>(GameData::getInstance()->initScreen);
}

bool StartupFixture::confirmHeroChoice() {
    if (heroConfirmed) return true;
    SelectHeroView* choice = mainScene() ? testing_support::findByType<SelectHeroView>(mainScene()) : nullptr;
    engine::MenuItem* confirm = choice ? choice->getButton(SelectHeroView::kConfirmTag) : nullptr;
    if (!confirm || !choice->isVisibleWithAncestors()) return false;
    touches.tap(testing_support::worldCentre(confirm));
    heroConfirmed = true;
    return true;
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
