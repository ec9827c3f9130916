/*
 * Prepares the start-up screen's surroundings for a test and reads back what the screen did.
 * beforeLaunch() installs the key store and then lets the test add its own data. Afterwards
 * screen(), chooser() and heroChoice() each build on the one before, and bootToChooser() polls
 * them frame by frame. Past events are recovered from records instead: host calls, log lines and a
 * saved picture of the window.
 */
#include "tests/screens/front/startup/StartupFixture.h"

#include <cstdio>
#include <cstdlib>

#include "app/GameData.h"
#include "app/ServerEmulation.h"
#include "data/Player.h"
#include "engine/core/Director.h"
#include "engine/scene/MenuItem.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "screens/front/startup/SelectHeroView.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/WidgetActions.h"
#include "util/ScreenImage.h"

namespace startup_test {

void StartupFixture::beforeLaunch() {
    // The library's screens (the real start-up screen among them) and the centre's start hook are
    // set by MainSceneFixture; its packet holds the starting heroes.
    InitViewController::resetTipCounter();
    // The store is installed before prepare() runs, so keys saved there go to the temporary
    // directory. The fixture keeps ownership and setKeyStore() gets a plain pointer.
    keys = std::make_unique<FileKeyStore>(keyDir.file("keys"));
    setKeyStore(keys.get());
    prepare();
}

InitViewController* StartupFixture::screen() const {
    // Gives null both when no screen is set and when the one set is of another type.
    return dynamic_cast<InitViewController*>(GameData::getInstance()->initScreen);
}

testing_support::Rgba Shot::at(float x, float y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    // Image rows count from the top, so y is flipped before scaling: with height 960 and scale 2,
    // point (10, 950) reads pixel (20, 20). Without an image the result is all zeros.
    if (image) image->pixelAt(static_cast<int>(x * scale), static_cast<int>((height - y) * scale), p);
    return testing_support::Rgba{p[0], p[1], p[2], p[3]};
}

bool near(const testing_support::Rgba& pixel, int r, int g, int b) {
    // Alpha is not compared. The limit is inclusive: 100 matches 90 to 110.
    return std::abs(pixel.r - r) <= 10 && std::abs(pixel.g - g) <= 10 && std::abs(pixel.b - b) <= 10;
}

bool StartupFixture::bootToChooser() {
    // The order matters: screen() is tested before its state is read, and chooser() before the
    // search below it.
    return runUntil([this] { return screen() && screen()->getState() == 26 && chooser() && heroChoice(); });
}

ChooseLoginView* StartupFixture::chooser() const {
    InitViewController* start = screen();
    return start ? start->getChooseLoginView() : nullptr;
}

SelectHeroView* StartupFixture::heroChoice() const {
    return testing_support::findByType<SelectHeroView>(chooser());
}

Shot StartupFixture::screenshot(const std::string& name) {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    Shot shot;
    const std::string path = saveScreenImage(engine::Rect(0, 0, size.width, size.height), name, true);
    shot.image = path.empty() ? nullptr : engine::Image::createWithImageFile(path);
    // Pixels per design unit: an image 1280 wide for a window of 640 gives 2.
    if (shot.image) shot.scale = static_cast<float>(shot.image->getWidth()) / size.width;
    shot.height = size.height;
    return shot;
}

std::vector<std::string> StartupFixture::loggedEvents() const {
    std::vector<std::string> names;
    for (const auto& call : host->callsOf("quillfenLogEvent"))
        if (!call.arguments.empty()) names.push_back(call.arguments.front());
    return names;
}

bool StartupFixture::confirmHeroChoice() {
    if (heroConfirmed) return true;
    // Searches the whole main scene, not just below the chooser as heroChoice() does.
    SelectHeroView* choice = mainScene() ? testing_support::findByType<SelectHeroView>(mainScene()) : nullptr;
    engine::MenuItem* confirm = choice ? choice->getButton(SelectHeroView::kConfirmTag) : nullptr;
    if (!confirm || !choice->isVisibleWithAncestors()) return false;
    touches.tap(testing_support::worldCentre(confirm));
    // Set only after the tap, so a call made too early returns false and can be repeated on later
    // frames.
    heroConfirmed = true;
    return true;
}

std::vector<int> StartupFixture::statesSeen() const {
    std::vector<int> states;
    for (const std::string& line : logs().lines()) {
        const std::size_t at = line.find("start-up: state ");
        int state = 0;
        // Text before the marker is allowed, and a line without a number after it is skipped. A
        // state logged twice appears twice.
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
    // The player was the host only so that it could be saved. Clearing it lets the boot start with
    // no host.
    game->setHostPlayer(nullptr);
    ASSERT_TRUE(emulation::account::create(uuid));
}

}  // namespace startup_test
