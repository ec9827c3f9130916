/*
 * Sets up the battle result screen for tests and reads back what it shows and posts. SetUp builds
 * on the adventure fixture: it installs a JSON registry, gives the player cards and swaps
 * process-wide hooks for recorders, which TearDown undoes before the base fixture goes. A test
 * then calls openResult, which selects the fought chapter, creates the screen and feeds it a
 * decoded reply. The query helpers look at the live scene at the moment of the call, so their
 * answers change as the screen runs.
 */
#include "tests/screens/front/adventure/ResultFixture.h"

#include <gtest/gtest.h>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/GameConfig.h"
#include "data/ItemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "screens/front/adventure/FightResultViewController.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/SceneQuery.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/I18nManager.h"

namespace adventure_test {

// Receives the notification on behalf of Outcomes, since the center calls a selector on an
// engine::Object, which Outcomes is not.
class Outcomes::Listener : public engine::Object {
public:
    explicit Listener(Outcomes* owner) : owner_(owner) {}
    void posted(engine::Object* object) {
        // A payload that is not a dictionary, or no payload, still adds a null entry, so the size
        // of posts counts notifications.
        owner_->posts.emplace_back(dynamic_cast<engine::Dictionary*>(object));
    }

private:
    Outcomes* owner_;
};

Outcomes::Outcomes() {
    listener_.reset(new Listener(this));
    // The Retained pointer holds its own reference, so this drops the one from new and leaves
    // listener_ to end the object's life.
    listener_->release();
    engine::NotificationCenter::getInstance().addObserver(
        listener_.get(), callfuncO_selector(Outcomes::Listener::posted), FightResultViewController::kClosedNotification);
}

Outcomes::~Outcomes() {
    // Runs before the members are destroyed, so no notification can reach a listener whose owner's
    // posts is gone.
    engine::NotificationCenter::getInstance().removeAllObservers(listener_.get());
}

// Gives -1 for a null dictionary or a missing key, so a stored -1 cannot be told from absence.
int intOf(engine::Dictionary* info, const char* key) {
    auto* value = info ? info->get<engine::Integer>(key) : nullptr;
    return value ? value->getValue() : -1;
}

// Pastes areas in unquoted as the value of AreaConfig, so it must itself be valid JSON, here an
// array of area rows. With rowTwo false, FacebookConfig holds just the row with gid 1.
std::string ResultFixture::registry(int facebookEnable, bool rowTwo, const std::string& areas) {
    std::string facebook = R"([{"gid": 1, "itemId": 2})";
    if (rowTwo) facebook += R"(, {"gid": 2, "itemId": 2})";
    facebook += "]";
    return R"({
  "SystemConfig": [{"gid": 1, "staRPS": 60, "staReNeedMoney": 80, "needBackKey": 1, "shopIsVisible": 1,
                    "facebookEnable": )" +
           std::to_string(facebookEnable) + R"(, "freeReliveLevel": 10, "levelForPK": 10,
                    "levelForJoinGuild": 15}],
  "GrowthSimConfig": [{"gid": 1, "values": [1.0]}],
  "PlayerHeroConfig": [{"gid": 1, "hcid": 11, "stamina": 20, "staminaGR": 1}],
  "HeroConfig": [{"gid": 11}],
  "FacebookConfig": )" +
           facebook + R"(,
  "EquipmentConfig": [{"gid": 11001, "cardType": 1}, {"gid": 12001, "cardType": 1}, {"gid": 13001, "cardType": 1}],
  "ItemConfig": [{"gid": 2, "price": 50, "moneyType": "G"}, {"gid": 3, "price": 30, "moneyType": "G"},
                 {"gid": 5, "price": 10, "moneyType": "G"}, {"gid": 7, "price": 100, "moneyType": "G"}],
  "AreaConfig": )" +
           areas + "\n}";
}

namespace {
// Area 1 lists its chapters as 103, 101, 102, so code that relies on row order instead of ids
// shows up. Area 2 names area 1 in preIds.
const char* const kAreas = R"([
    {"gid": 1, "x": 40, "y": 60, "colors": [200, 0, 0], "preIds": [0], "showInMap": 1, "chapters": [
      {"gid": 103, "areaID": 1, "x": [260, 260], "y": [300, 344], "needSta": 7},
      {"gid": 101, "areaID": 1, "x": [60, 60], "y": [300, 344], "needSta": 5},
      {"gid": 102, "areaID": 1, "x": [160, 160], "y": [300, 344], "needSta": 6}]},
    {"gid": 2, "x": 180, "y": 200, "colors": [0, 200, 0], "preIds": [1], "showInMap": 1, "chapters": [
      {"gid": 201, "areaID": 2, "x": [100, 100], "y": [200, 244], "needSta": 8}]}
  ])";
}  // namespace

void ResultFixture::SetUp() {
    AdventureFixture::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so this check is needed to
    // stop here too.
    if (HasFatalFailure()) return;
    useResultRegistry(1, true);
    // Cards 501 to 504 take these in order, so 501 and 504 are separate cards of the same kind,
    // 11001.
    const int kinds[] = {11001, 12001, 13001, 11001};
    for (int i = 0; i < 4; ++i) {
        auto* card = new Equipment();
        card->autorelease();
        card->gid = 501 + i;
        card->configID = kinds[i];
        card->level = 1;
        player()->equipments->addObject(card);
    }
    GameData* game = GameData::getInstance();
    // Kept before the recorder replaces it, so that TearDown can put it back.
    previousPresenter_ = game->messagePresenter;
    game->setMessagePresenter(&messages);
    // The lambda captures this fixture, so TearDown must clear the factory before the fixture is
    // destroyed.
    game->heroLevelUpViewFactory = [this](int) -> engine::Node* {
        ++levelUpViews;
        return engine::Layer::create();
    };
    // The flag is static and would otherwise carry over from an earlier test in the same process.
    FightResultViewController::levelUpPending = false;
    // The share messages are texts of the strings table.
    orn::I18nManager* strings = orn::I18nManager::instance();
    if (!strings->isLoaded()) strings->loadLocalString(strings->getCurLanguage());
    ASSERT_TRUE(strings->isLoaded());
    strings->setLocalStringByKey("facebookConfig:message:1", "Share the win");
    strings->setLocalStringByKey("facebookConfig:message:2", "Share the loss");
}

void ResultFixture::TearDown() {
    GameData* game = GameData::getInstance();
    game->heroLevelUpViewFactory = nullptr;
    // Restores the old presenter only if the recorder is still installed, so one set during the
    // test is left in place.
    if (game->messagePresenter == &messages) game->setMessagePresenter(previousPresenter_);
    FightResultViewController::setIconLoader(nullptr);
    AdventureFixture::TearDown();
}

// Can be called again within a test, before openResult, to switch the invitation settings while
// keeping the same areas.
void ResultFixture::useResultRegistry(int facebookEnable, bool rowTwo) {
    useRegistry(registry(facebookEnable, rowTwo, kAreas));
}

// Returns null after recording a failure if the reply cannot be decoded or the factory gives
// another type. ADD_FAILURE is used because the ASSERT macros need a function returning void, so
// callers must check the result.
FightResultViewController* ResultFixture::openResult(const std::string& replyJson, int won, int chapterId) {
    GameData* game = GameData::getInstance();
    auto* area = configRow<AreaConfig>("AreaConfig", 1);
    // Stays null when area 1 has no such chapter: 102 is found, but 201 belongs to area 2 and
    // would clear the current chapter.
    ChapterConfig* fought = nullptr;
    if (area && area->chapters)
        for (engine::Object* object : *area->chapters)
            if (auto* chapter = dynamic_cast<ChapterConfig*>(object); chapter && chapter->id == chapterId)
                fought = chapter;
    game->setCurrentChapter(fought);
    orn::OrnASObject* reply = testing_support::amf(replyJson);
    if (!reply) {
        ADD_FAILURE() << "not a reply: " << replyJson;
        return nullptr;
    }
    engine::Layer* layer =
        createScreen("FightResultViewController", FightResultViewController::kTouchPriority);
    auto* screen = dynamic_cast<FightResultViewController*>(layer);
    if (!screen) {
        ADD_FAILURE() << "the factory made no result screen";
        return nullptr;
    }
    mainScene()->addChild(screen, FightResultViewController::kZOrder);
    // Whole seconds, cut to 32 bits: a clock of 1234567 gives 1234. It is read just before
    // initWithResult so that both fall in the same second, barring a tick between them.
    seedUsed_ = static_cast<uint32_t>(static_cast<int64_t>(game->now() / 1000));
    screen->initWithResult(reply, won);
    return screen;
}

QFXMovieClipInstance* ResultFixture::clip(const std::string& name) const {
    auto* layer = dynamic_cast<AnimationLayer*>(mainScene()->getAnimationLayer());
    QFXMovieClipStage* stage = layer ? layer->stageFor(FightResultViewController::kPackage) : nullptr;
    if (!stage) return nullptr;
    QFXMovieClipInstance* found = nullptr;
    // There is no early exit, so the last live match in the stage's list wins when a clip was
    // played more than once.
    for (QFXMovieClipInstance* instance : stage->getMovieClipInstances())
        if (instance->getName() == name && !instance->isDead()) found = instance;
    return found;
}

// Lists the indices of the shown items in ascending order: with four items of which 0 and 2 are
// shown, the result is {0, 2}. A null clip gives an empty list.
std::vector<int> ResultFixture::drawnLayers(QFXMovieClipInstance* clip) {
    std::vector<int> out;
    if (!clip || !clip->getClip()) return out;
    const int items = clip->getClip()->getItemCount(0);
    for (int item = 0; item < items; ++item)
        if (clip->isLayerShown(item)) out.push_back(item);
    return out;
}

engine::Node* ResultFixture::animationLayer() const {
    return mainScene()->getAnimationLayer();
}

bool ResultFixture::touchesHeld() const {
    return engine::Director::getInstance()->getTouchHolds()->isHeld();
}

std::vector<std::string> ResultFixture::loggedEvents() const {
    std::vector<std::string> names;
    // Takes the first argument of each recorded call, in the order the host returns them; front()
    // needs that argument to exist.
    for (const auto& call : host->callsOf("quillfenLogEvent")) names.push_back(call.arguments.front());
    return names;
}

// An unknown id gives an empty string, so a comparison of two missing names would pass.
std::string ResultFixture::equipmentName(int id) {
    auto* row = configRow<EquipmentConfig>("EquipmentConfig", id);
    return row ? row->getName() : std::string();
}

std::string ResultFixture::itemName(int id) {
    auto* row = configRow<ItemConfig>("ItemConfig", id);
    return row ? row->getName() : std::string();
}

std::string ResultFixture::labelAt(engine::Node* root, const engine::Point& at) {
    // A visible marker, so that a missing label differs from one with empty text.
    std::string found = "(none)";
    // Looks at direct children only and compares positions exactly; if several labels match, the
    // last one wins.
    for (engine::Node* child : root->getChildren()) {
        auto* label = dynamic_cast<engine::LabelTTF*>(child);
        if (label && label->getPosition() == at && label->getAnchorPoint() == engine::Point(0, 1))
            found = label->getString();
    }
    return found;
}

void ResultFixture::expectCaptionAt(engine::Node* root, const std::string& text, const engine::Point& at) const {
    engine::Node* label = testing_support::findLabelWithText(root, text);
    // Stops this helper before the null label is used, but the calling test goes on.
    ASSERT_NE(label, nullptr) << text;
    EXPECT_EQ(label->getPosition(), at) << text;
    EXPECT_EQ(label->getAnchorPoint(), engine::Point(0.5f, 0.5f)) << text;
}

}  // namespace adventure_test
