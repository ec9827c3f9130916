/*
 * Brings up the main scene over a small JSON registry and a painted colour map, then gives tests
 * the steps to reach the map and chapter pages and to read back requests and pixels. SetUp writes
 * the map picture, registry and host player before entering the game, so a page opened later finds
 * them in place. The page lookups return null when the wanted page isn't there, which tests use to
 * prove that nothing opened.
 */
#include "tests/screens/front/adventure/AdventureFixture.h"

#include <cmath>
#include <cstdlib>

#include "app/GameData.h"
#include "data/StaminaRefill.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/core/Director.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/adventure/AreaViewController.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SamplePlayer.h"
#include "util/ScreenImage.h"

namespace adventure_test {

// The limit is inclusive: a channel of 200 matches 188 but not 187.
bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

// A request without arguments or children gives an empty list. The cast is unchecked, so each
// child must be an OrnASObject.
std::vector<int> intsOf(const testing_support::RequestRecorder::Request& request) {
    std::vector<int> out;
    engine::Array* children = request.arguments ? request.arguments->getChildren() : nullptr;
    if (!children) return out;
    for (engine::Object* child : *children)
        out.push_back(static_cast<orn::OrnASObject*>(child)->getIntValue());
    return out;
}

// The area colours must equal those in kBlocks, since a tap is matched to an area by colour. Area
// 2 stays locked until area 1 is cleared. Area 1's chapters are listed out of id order.
const char* const AdventureFixture::kRegistry = R"({
  "SystemConfig": [{"gid": 1, "staRPS": 60, "staReNeedMoney": 80, "needBackKey": 1, "shopIsVisible": 1}],
  "GrowthSimConfig": [{"gid": 1, "values": [1.0]}],
  "PlayerHeroConfig": [{"gid": 1, "hcid": 11, "stamina": 20, "staminaGR": 1}],
  "HeroConfig": [{"gid": 11}],
  "ItemConfig": [{"gid": 2, "price": 50, "moneyType": "G"}, {"gid": 3, "price": 30, "moneyType": "G"},
                 {"gid": 7, "price": 100, "moneyType": "G"}],
  "AreaConfig": [
    {"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1, "chapters": [
      {"gid": 103, "areaID": 1, "x": [260, 260], "y": [300, 344], "needSta": 7},
      {"gid": 101, "areaID": 1, "x": [60, 60], "y": [300, 344], "needSta": 5},
      {"gid": 102, "areaID": 1, "x": [160, 160], "y": [300, 344], "needSta": 6}]},
    {"gid": 2, "x": 180, "y": 200, "colors": [0, 200, 0], "preIds": [1], "showInMap": 1, "chapters": [
      {"gid": 201, "areaID": 2, "x": [100, 100], "y": [200, 244], "needSta": 8}]},
    {"gid": 3, "x": 60, "y": 330, "colors": [0, 0, 200], "preIds": [0], "showInMap": 0, "chapters": []}
  ]
})";

// Right and bottom are exclusive, so the first block covers columns 20 to 139 and rows 40 to 119.
// Each block contains the x and y of its area in kRegistry.
const std::vector<Block> AdventureFixture::kBlocks = {
    {20, 40, 140, 120, {200, 0, 0}},
    {160, 180, 300, 260, {0, 200, 0}},
    {40, 300, 140, 380, {0, 0, 200}},
};

namespace {
testing_support::MainSceneFixture::Options optionsFor(bool tall) {
    testing_support::MainSceneFixture::Options options;
    options.withGl = true;
    options.frameHeight = tall ? 1136 : 960;
    return options;
}
}  // namespace

AdventureFixture::AdventureFixture(bool tall) : MainSceneFixture(optionsFor(tall)), tall_(tall) {}

void AdventureFixture::SetUp() {
    MainSceneFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    ASSERT_EQ(GameData::getInstance()->tallScreen, tall_);
    paintColorMap(kBlocks);
    useRegistry(kRegistry);

    player_ = testing_support::makeSampleHostPlayer();
    player_->battleStars.reset(engine::Dictionary::create());
    GameData::getInstance()->setHostPlayer(player_.get());
    // Has to follow setHostPlayer: setStamina looks the host up and does nothing when there is
    // none.
    setStamina(20);

    // In the game, not in a lesson: the start-up screen's work ends here.
    mainScene()->enterGame();
    ASSERT_FALSE(TutoHelper::getInstance()->isInTuto());
    // Built after enterGame, so the requests tests look at are those of their own steps.
    requests = std::make_unique<testing_support::RequestRecorder>(*GameData::getInstance()->dataManager);
    frames(1);
}

void AdventureFixture::TearDown() {
    // The recorder was built on GameData's dataManager, so it goes before the base fixture is torn
    // down.
    requests.reset();
    player_.reset();
    MainSceneFixture::TearDown();
}

void AdventureFixture::useRegistry(const std::string& sections) {
    engine::Dictionary* registry = testing_support::registryFromJson(sections);
    ASSERT_NE(registry, nullptr);
    GameData::getInstance()->setConfigRegistry(registry);
}

void AdventureFixture::paintColorMap(const std::vector<Block>& blocks, int width, int height) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Ground outside the blocks is grey, which no area in kRegistry uses. Where blocks
            // overlap, the later one in the list wins.
            Rgb colour{128, 128, 128};
            for (const Block& block : blocks)
                if (x >= block.left && x < block.right && y >= block.top && y < block.bottom)
                    colour = block.colour;
            // Four bytes per pixel, rows from the top: at width 320, x 20 and y 40 start at byte
            // (40 * 320 + 20) * 4 = 51280.
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(colour.r);
            p[1] = static_cast<uint8_t>(colour.g);
            p[2] = static_cast<uint8_t>(colour.b);
            p[3] = 255;
        }
    }
    // PNG is lossless, so the colours can be compared exactly after decoding.
    ASSERT_TRUE(engine::savePngFile(data.file("ui/map/map_color_block.png"), rgba.data(), width, height));
}

PlayerHero* AdventureFixture::hero() const {
    return player_->getMainPlayerHero();
}

void AdventureFixture::setStamina(int points) {
    if (orn::Player* host = ModelContext::hostPlayer())
        host->getMainPlayerHero()->changeStaminaAmount(points);
}

AreaViewController* AdventureFixture::openMap() {
    mainScene()->tabBarChange(1);
    frames(1);
    return mapPage();
}

engine::Node* AdventureFixture::currentPage() const {
    auto* pages = dynamic_cast<CustomerLayer*>(mainScene()->getPageContainer());
    return pages ? pages->getCurrentLayer() : nullptr;
}

// Searches the whole layer stack, so the map is found even while a chapter screen covers it;
// currentPage gives just the current layer.
AreaViewController* AdventureFixture::mapPage() const {
    auto* pages = dynamic_cast<CustomerLayer*>(mainScene()->getPageContainer());
    if (!pages) return nullptr;
    for (CustomerLayer* layer : pages->getLayerStack())
        if (auto* map = dynamic_cast<AreaViewController*>(layer)) return map;
    return nullptr;
}

ChapterViewController* AdventureFixture::chapterPage() const {
    return dynamic_cast<ChapterViewController*>(currentPage());
}

ChapterViewController* AdventureFixture::openChapters(int areaId) {
    AreaViewController* map = mapPage();
    if (!map) map = openMap();
    if (!map) return nullptr;
    // Passes the area id directly, so no tap point or colour match is needed and areas off the map
    // can be opened too.
    map->enterUnofficialArea(areaId);
    frames(20);
    return chapterPage();
}

const testing_support::RequestRecorder::Request* AdventureFixture::sent(const std::string& action) const {
    for (const auto& request : requests->requests())
        if (request.action == action) return &request;
    return nullptr;
}

Rgb AdventureFixture::pixelAt(const engine::Image* shot, float x, float y) const {
    // Screenshots may be larger than the 320-wide design, and image rows run from the top. In a
    // 640-wide shot of the short screen, (100, 400) reads pixel (200, 160). Keep x below 320 and y
    // above 0: y = 0 would give row 960, one past the last.
    const float scale = static_cast<float>(shot->getWidth()) / 320.0f;
    uint8_t rgba[4];
    shot->pixelAt(static_cast<int>(x * scale), static_cast<int>((height() - y) * scale), rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

engine::Retained<engine::Image> AdventureFixture::screenshot(const std::string& name) {
    const std::string path = saveScreenImage(engine::Rect(0, 0, 320, height()), name, true);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // On failure the result is null, so callers must test it.
    EXPECT_FALSE(path.empty()) << name;
    engine::Retained<engine::Image> image(path.empty() ? nullptr : engine::Image::createWithImageFile(path));
    EXPECT_TRUE(image) << name;
    return image;
}

}  // namespace adventure_test
