/*
 * Boots the game's main scene for the home page tests and puts recording pages in place of the
 * screens the town and head bar open, so a test can see which screen was pushed and what was
 * called on it. SetUp enters the game, registers the recorders, installs the sample HomeConfig
 * rows and posts PLAYER_INFO_CHANGE to make the town read them. Later changes follow the same
 * path: setSection alters only the registry, so a test posts the notification afterwards. The
 * accessors look the views up on every call and hold no pointers of their own.
 */
#include "tests/screens/front/home/HomeFixture.h"

#include <filesystem>
#include <fstream>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "data/GameConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/core/Director.h"
#include "engine/platform/Image.h"
#include "engine/platform/NotificationCenter.h"
#include "net/amf/OrnASObject.h"
#include "tools/configpack/ConfigSource.h"
#include "util/ScreenImage.h"

namespace home_test {

// SetUp registers a recording page under each of these names. A screen opened under a name that is
// not listed here does not come back from topPage(), which returns null for other classes.
const std::vector<std::string> HomeFixture::kPageNames = {
    "BuyGoldViewController",      "CombineViewController",  "ShopMenuViewController",
    "MailListViewController",     "RewardViewController",   "SystemTipsViewController",
    "HeroCardListViewController", "GuildViewController",    "GuildDungeonViewController",
    "MyGuildViewController",      "CardMenuViewController", "AnnouncementViewController",
    "GameActViewController",      "ChatLayer"};

// Returns null when the layer could not be created; the name is set only on a real page.
RecordingPage* RecordingPage::create(const std::string& className, int touchPriority) {
    RecordingPage* page = CustomerLayer::createWithPriority<RecordingPage>(touchPriority);
    if (page) page->className = className;
    return page;
}

// The role calls are stored as text with their arguments, so a test can compare the whole list at
// once, for example {"showSell(1)"}, and an extra or repeated call fails it too.
void RecordingPage::showSell(int kind) {
    calls.push_back("showSell(" + std::to_string(kind) + ")");
}

void RecordingPage::initCombineType(int mode, int kind) {
    calls.push_back("initCombineType(" + std::to_string(mode) + ", " + std::to_string(kind) + ")");
}

void RecordingPage::initData(int box) {
    calls.push_back("initData(" + std::to_string(box) + ")");
}

void RecordingPage::tabBarChange(int tab) {
    calls.push_back("tabBarChange(" + std::to_string(tab) + ")");
}

namespace {
// A free function, because the base class needs its options before this fixture's members exist.
// The normal screen keeps the default frame height; 1136 pixels are the 568 points that fromTop
// uses for the tall screen.
testing_support::MainSceneFixture::Options optionsFor(bool tall) {
    testing_support::MainSceneFixture::Options options;
    options.withGl = true;
    if (tall) options.frameHeight = 1136;
    return options;
}
}  // namespace

HomeFixture::HomeFixture(bool tall) : MainSceneFixture(optionsFor(tall)) {}

void HomeFixture::SetUp() {
    MainSceneFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // boot would go on with a half-built scene.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bootToEntry());
    for (const std::string& name : kPageNames)
        registerScreenFactory(
            name, [name](int priority) -> engine::Layer* { return RecordingPage::create(name, priority); });
    setSection("HomeConfig", sampleHomeRows());
    postNotification("PLAYER_INFO_CHANGE");
    // The accessors cast, so these checks fail both when a view is absent and when a different
    // class stands in its place.
    ASSERT_NE(home(), nullptr);
    ASSERT_NE(head(), nullptr);
    ASSERT_NE(bottom(), nullptr);
}

HomeViewController* HomeFixture::home() const {
    return dynamic_cast<HomeViewController*>(mainScene()->getHomeView());
}

HeadViewController* HomeFixture::head() const {
    return dynamic_cast<HeadViewController*>(mainScene()->getHeadView());
}

BottomView* HomeFixture::bottom() const {
    return dynamic_cast<BottomView*>(mainScene()->getBottomView());
}

CustomerLayer* HomeFixture::pages() const {
    return dynamic_cast<CustomerLayer*>(mainScene()->getPageContainer());
}

// Read afresh each time because a server reply can replace the host player; a pointer kept by a
// test may then be out of date.
orn::Player* HomeFixture::player() const {
    return dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
}

PlayerHero* HomeFixture::hero() const {
    return player() ? player()->getMainPlayerHero() : nullptr;
}

// Wraps the rows as {name: rows}, runs them through the configuration builder and moves just that
// one section into the registry, leaving the others alone.
void HomeFixture::setSection(const std::string& name, const Json::Value& rows) {
    Json::Value sections(Json::objectValue);
    sections[name] = rows;
    std::string error;
    orn::OrnASObject* body = configpack::bodyFromSources(sections, error);
    ASSERT_NE(body, nullptr) << error;
    engine::Dictionary* registry = GameData::getInstance()->getConfigRegistry();
    ASSERT_NE(registry, nullptr);
    engine::Dictionary* made = GameConfig::createGameConfig(body);
    engine::Object* section = made ? made->objectForKey(name) : nullptr;
    // When the builder makes no section from the rows, the old entry is removed, so a test never
    // goes on with the previous rows by mistake.
    if (section)
        registry->setObject(section, name);
    else
        registry->removeObjectForKey(name);
}

// Text that does not parse fails the test here, before the registry is touched.
void HomeFixture::setSectionJson(const std::string& name, const std::string& json) {
    Json::Value rows;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    ASSERT_TRUE(reader->parse(json.data(), json.data() + json.size(), &rows, &errors)) << errors;
    setSection(name, rows);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller still gets whatever was parsed.
Json::Value HomeFixture::sampleHomeRows() {
    std::ifstream in(std::string(RILO_SOURCE_DIR) + "/assets/src/config/HomeConfig.json");
    Json::Value rows;
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &rows, &errors)) << errors;
    return rows;
}

void HomeFixture::postNotification(const std::string& name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

RecordingPage* HomeFixture::topPage() const {
    return pages() ? dynamic_cast<RecordingPage*>(pages()->getCurrentLayer()) : nullptr;
}

// The same four bytes are repeated for every pixel. Parent directories are created first because
// names such as ui/test/small_hit.png contain folders.
void HomeFixture::writePicture(const std::string& name, int width, int height, const uint8_t rgba[4]) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgba[i % 4];
    std::filesystem::create_directories(std::filesystem::path(data.file(name)).parent_path());
    ASSERT_TRUE(engine::savePngFile(data.file(name), pixels.data(), width, height));
}

// The elapsed time is taken off the start: for 1000 seconds with 12 already elapsed, the wall
// clock starts at 988 and reads 1000 now.
void HomeFixture::setNow(double seconds) {
    GameData::getInstance()->serverTimeOffset = 0;
    clock().setWallStart(seconds - clock().monotonicSeconds());
}

// Returns null when nothing was saved, so callers assert on the result before reading pixels.
engine::Image* HomeFixture::screenshot(const std::string& name) {
    engine::Director* director = engine::Director::getInstance();
    const std::string path =
        saveScreenImage(engine::Rect(director->getVisibleOrigin(), director->getVisibleSize()), name, true);
    EXPECT_FALSE(path.empty()) << "no screenshot saved";
    return path.empty() ? nullptr : engine::Image::createWithImageFile(path);
}

// Flips y, as touch locations count up from the bottom: 136 from the top is 344 on the normal
// screen, and 176 is 392 on the tall one.
engine::Point fromTop(float x, float yFromTop, bool tall) {
    return engine::Point(x, (tall ? 568.0f : 480.0f) - yFromTop);
}

}  // namespace home_test
