/*
 * Shows the home town and turns both taps and notifications into opened screens. refreshData
 * collects the building rows and takes the picture and hit map names from the first one; it builds
 * the town again only when the hit map path differs from the shared one. A finished touch goes
 * through buildingAt, which reads a pixel colour from the hidden map, to openBuilding, which
 * chooses a screen from the row's id. Notifications reach small handlers that mostly hand a table
 * entry to navigate. The hit map and its path are process-wide state, so clearing the path is what
 * forces the next refreshData to rebuild.
 */
#include "screens/front/home/HomeViewController.h"

#include <cmath>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ScreenFactory.h"
#include "data/HomeConfig.h"
#include "data/Player.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/NotificationCenter.h"
#include "net/QFResourceCenter.h"
#include "screens/NavigationRoles.h"
#include "screens/PvpEntry.h"
#include "screens/front/home/PageContainer.h"
#include "ui/kit/QFImageSprite.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/I18nManager.h"
#include "util/PixelHelpers.h"

namespace {

// The town.
constexpr int kBuildingType = 1;
constexpr float kPictureBottom = 64, kTallPictureBottom = 93.5f;
const char* const kHitMapFolder = "ui/";
const char* const kPictureFolder = "var/";
// Its movie clips: o is 29 on the tall screen (44 - 14.75, cut to a whole number).
const char* const kTownClips = "animation/home/home1";
constexpr int kTownClipsZ = 500;
constexpr int kTallClipOffset = 29;
constexpr int kForever = -1;
// Positions are for the normal screen; showHomeAni adds the tall-screen offset to y, so the water
// clip at y 3 lands at 32 there.
struct TownClip {
    const char* name;
    float x, y;
};
const TownClip kTownClipPlaces[] = {
    {"home.1.water", 166, 3},
    {"home.1.card", 256, 186},
    {"home.1.star", 38, 349},
    {"home.1.smoke", 102.5f, 189},
};

// Buildings, by "gid" modulo 7.
constexpr int kBuildingKinds = 7;
constexpr int kGemStore = 0, kCombine = 2, kShopMenu = 4;
const char* const kShopClosed = "封测期间宝石商店不能访问！";

// Windows and the unbound buttons.
constexpr int kActivityPriority = -801000, kActivityZ = 1000;
constexpr int kChatTag = 0, kRemindersTag = 1, kActivitiesTag = 12;

// The hit map is loaded once per path for the whole process.
std::string& hitMapPath() {
    static std::string path;
    return path;
}
engine::Image*& hitMapImage() {
    static engine::Image* image = nullptr;
    return image;
}
// Gives back the reference that refreshData took with retain. The pointer is nulled so that a
// second call does nothing; the path is left alone, and callers that want a later reload must
// clear it themselves.
void releaseHitMap() {
    if (hitMapImage()) hitMapImage()->release();
    hitMapImage() = nullptr;
}

GameData* game() {
    return GameData::getInstance();
}

// Entry 0 (normal screen) or 1 (tall screen) of a text list; empty when the list lacks it.
std::string screenEntry(engine::Array* list) {
    const std::size_t index = game()->tallScreen ? 1 : 0;
    auto* text = list ? list->at<engine::String>(index) : nullptr;
    return text ? text->getString() : std::string();
}

// Compares the row's three colour numbers with the bytes of rgb, lowest byte first. A row with
// 255, 128, 0 matches 0x0080ff: the shifts by 0, 8 and 16 give 255, 128 and 0. A row with fewer
// than three colours, or with an entry that is not an Integer, matches nothing.
bool coloursMatch(const HomeConfig* row, uint32_t rgb) {
    engine::Array* colours = row->colors.get();
    if (!colours || colours->count() < 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        auto* value = colours->at<engine::Integer>(i);
        if (!value || static_cast<uint32_t>(value->getValue()) != ((rgb >> (8 * i)) & 0xffu)) return false;
    }
    return true;
}

// One screen onto the page container; `prepare` runs on it once pushed.
using Prepare = void (*)(engine::Layer* screen);
// The prepare step is skipped when the push fails, so the callbacks can rely on a non-null screen.
// They run after the push, when the screen is already on the container.
void pushPage(const char* className, bool animated, Prepare prepare = nullptr) {
    CustomerLayer* screen = pushOnPageContainer(className, animated);
    if (screen && prepare) prepare(screen);
}

// The navigation table's destinations: a switch to tab 0 first or not, the screen, its slide and
// the call that opens the named part of it.
struct Destination {
    bool homeTabFirst;
    const char* screen;
    bool animated;
    Prepare prepare;
};
// The sell entries share one screen and differ only in the argument, 0 here and 1 for skills. The
// cast makes the callback do nothing if the created screen lacks the role, so the page still
// opens, just without a chosen part.
const Destination kEquipSell{true, "ShopMenuViewController", true, [](engine::Layer* screen) {
                                 if (auto* page = dynamic_cast<SellPageRole*>(screen)) page->showSell(0);
                             }};
const Destination kSkillSell{true, "ShopMenuViewController", true, [](engine::Layer* screen) {
                                 if (auto* page = dynamic_cast<SellPageRole*>(screen)) page->showSell(1);
                             }};
const Destination kEquipCombine{true, "CombineViewController", true, [](engine::Layer* screen) {
                                    if (auto* page = dynamic_cast<CombineTypeRole*>(screen))
                                        page->initCombineType(0, 0);
                                }};
const Destination kSkillCombine{true, "CombineViewController", true, [](engine::Layer* screen) {
                                    if (auto* page = dynamic_cast<CombineTypeRole*>(screen))
                                        page->initCombineType(0, 1);
                                }};
const Destination kHomeCombine{false, "CombineViewController", false, nullptr};
const Destination kHomeShop{false, "ShopMenuViewController", false, nullptr};
const Destination kMailList{false, "MailListViewController", true, [](engine::Layer* screen) {
                                if (auto* page = dynamic_cast<MailBoxRole*>(screen)) page->initData(0);
                            }};
const Destination kReward{false, "RewardViewController", true, nullptr};
const Destination kSystemTips{false, "SystemTipsViewController", true, nullptr};
const Destination kHeroCardList{false, "HeroCardListViewController", true, [](engine::Layer* screen) {
                                    if (auto* page = dynamic_cast<PageTabRole*>(screen))
                                        page->tabBarChange(0);
                                }};

// The tab switch comes before the push, so the new page is placed after the scene has changed
// tabs. Without a main scene the switch is skipped, and pushPage then opens nothing because there
// is no container.
void navigate(const Destination& destination) {
    if (destination.homeTabFirst) {
        if (HelloWorld* scene = runningMainScene()) scene->tabBarChange(0);
    }
    pushPage(destination.screen, destination.animated, destination.prepare);
}

// 0 when the host player's best hero reaches the level, else the level.
int levelStillNeeded(int level) {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    return player && player->getMaxHeroLevel() >= level ? 0 : level;
}

struct Observed {
    const char* name;
    engine::SEL_CallFuncO handler;
};

}  // namespace

HomeViewController::HomeViewController() = default;

// The path has to be cleared together with the image. It outlives this object, and a leftover
// value would make the next instance's refreshData return early, leaving that instance without a
// picture, clips or hit map.
HomeViewController::~HomeViewController() {
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    releaseHitMap();
    hitMapPath().clear();
    buildings_.reset();
}

engine::Image* HomeViewController::getHitMap() {
    return hitMapImage();
}

const std::string& HomeViewController::getHitMapPath() {
    return hitMapPath();
}

// The town is built once directly, before the observers exist; later rebuilds come through
// PLAYER_INFO_CHANGE. Each name in the table is paired with a member handler, and the destructor
// removes them all in one call, so a new entry needs no cleanup of its own.
bool HomeViewController::init() {
    if (!CustomerLayer::init()) return false;
    refreshData();
    const Observed observed[] = {
        {"PLAYER_INFO_CHANGE", callfuncO_selector(HomeViewController::onPlayerInfoChange)},
        {"SHOW_EQUIP_SELL_VIEW", callfuncO_selector(HomeViewController::showEquipSellView)},
        {"SHOW_SKILL_SELL_VIEW", callfuncO_selector(HomeViewController::showSkillSellView)},
        {"SHOW_EQUIP_COMBINE_VIEW", callfuncO_selector(HomeViewController::showEquipCombineView)},
        {"SHOW_SKILL_COMBINE_VIEW", callfuncO_selector(HomeViewController::showSkillCombineView)},
        {"SHOW_HOME_COMBINE_VIEW", callfuncO_selector(HomeViewController::showHomeCombineView)},
        {"SHOW_HOME_SHOP_VIEW", callfuncO_selector(HomeViewController::showHomeShopView)},
        {"SHOW_HOME_MAILLIST_VIEW", callfuncO_selector(HomeViewController::showMailListView)},
        {"SHOW_HOME_REWARD_VIEW", callfuncO_selector(HomeViewController::showRewardView)},
        {"SHOW_HOME_SYSTIPS_VIEW", callfuncO_selector(HomeViewController::showSystemTipsView)},
        {"SHOW_HOME_HEROCARDLIST_VIEW", callfuncO_selector(HomeViewController::showHeroCardListView)},
        {"SHOW_HOME_GUILD_VIEW", callfuncO_selector(HomeViewController::onGuildView)},
        {"SHOW_GUILD_DUNGEON_VIEW", callfuncO_selector(HomeViewController::onGuildDungeonView)},
        {"SHOW_HOME_PK_VIEW", callfuncO_selector(HomeViewController::showPkView)},
        {"PLAYER_RELOGIN_EVENT", callfuncO_selector(HomeViewController::onRelogin)},
    };
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    for (const Observed& entry : observed) center.addObserver(this, entry.handler, entry.name);
    chatMessages_.reset(engine::Array::create());
    activityMessages_.reset(engine::Array::create());
    return true;
}

// --- the town ---------------------------------------------------------------------------------------

void HomeViewController::refreshData() {
    // 1.
    engine::Array* buildings = engine::Array::create();
    // Without the table the list stays empty but is still a valid array, which leads to the branch
    // that takes the town down.
    if (engine::Dictionary* rows = GameConfig::getConfig("HomeConfig")) {
        for (const auto& entry : *rows) {
            auto* row = dynamic_cast<HomeConfig*>(entry.second);
            if (row && row->type == kBuildingType) buildings->addObject(row);
        }
    }
    // The list is replaced on every call, even when the town itself stays, so taps are matched
    // against the current rows.
    buildings_.reset(buildings);
    // 2. Without a first building, or without this screen's names, there is no town to show.
    auto* first = buildings->at<HomeConfig>(0);
    const std::string picture = first ? screenEntry(first->image.get()) : std::string();
    const std::string hitMap = first ? screenEntry(first->bimage.get()) : std::string();
    if (picture.empty() || hitMap.empty()) {
        // Warns only if a town was there before, so repeated refreshes without data do not fill
        // the log.
        if (!hitMapPath().empty() || townPicture_)
            engine::log(engine::LogLevel::Warning, "home town: no building with a picture and a hit map");
        removeTown();
        releaseHitMap();
        hitMapPath().clear();
        return;
    }
    // 3.
    const std::string path = kHitMapFolder + hitMap;
    // Player-info changes can call this often, so an unchanged hit map path ends the work here.
    // Only the hit map's name is compared: a different picture name under the same hit map does
    // not cause a rebuild.
    if (path == hitMapPath()) return;
    // 4.
    hitMapPath() = path;
    // The old picture must leave the tree before townPicture_ is overwritten below, since that raw
    // pointer is the only handle this class keeps to it. The path was stored first, so a load that
    // fails further down is not tried again on the next refresh.
    removeTown();
    game()->showBGSound();
    const engine::Point origin = engine::Director::getInstance()->getVisibleOrigin();
    townPicture_ = QFImageSprite::create(kPictureFolder + picture, std::string(), nullptr);
    if (townPicture_) {
        townPicture_->setAnchorPoint(engine::Point(0, 0));
        townPicture_->setPosition(origin.x,
                                  origin.y + (game()->tallScreen ? kTallPictureBottom : kPictureBottom));
        addChild(townPicture_);
    }
    // The old image is released before its pointer is replaced, otherwise its reference would be
    // lost. The new one is retained because it has no parent node to keep it alive; a failed load
    // leaves null, and buildingAt then finds no building.
    releaseHitMap();
    const std::string file = engine::FileUtils::getInstance().fullPathForFilename(path);
    hitMapImage() = file.empty() ? nullptr : engine::Image::createWithImageFile(file);
    if (hitMapImage())
        hitMapImage()->retain();
    else
        engine::log(engine::LogLevel::Warning, "home town: no hit map %s", path.c_str());
    showHomeAni();
}

// Can be called with nothing built. The stage is detached only while it is still a child of this
// layer, then its own reference is dropped; the picture is owned by the tree alone, so its pointer
// must be nulled at once.
void HomeViewController::removeTown() {
    if (townPicture_) townPicture_->removeFromParentAndCleanup(true);
    townPicture_ = nullptr;
    if (townStage_ && townStage_->getParent() == this) townStage_->removeFromParentAndCleanup(true);
    townStage_.reset();
}

// Can be called apart from refreshData, so it first takes away the stage already showing;
// otherwise two sets of clips would play on top of each other.
void HomeViewController::showHomeAni() {
    if (townStage_ && townStage_->getParent() == this) townStage_->removeFromParentAndCleanup(true);
    townStage_.reset(dynamic_cast<QFXMovieClipStage*>(
        QFResourceCenter::sharedInstance()->loadTaxAniNode(kTownClips, false)));
    if (!townStage_) {
        engine::log(engine::LogLevel::Warning, "home town: no movie clips in %s", kTownClips);
        return;
    }
    const float offset = game()->tallScreen ? kTallClipOffset : 0;
    for (const TownClip& clip : kTownClipPlaces) {
        QFXMovieClipInstance* instance = townStage_->createMovieClipInstanceByName(clip.name);
        // A clip missing from the animation is skipped and the others still play.
        if (!instance) continue;
        instance->setRepeat(kForever);
        instance->setPosition(engine::Point(clip.x, offset + clip.y));
    }
    addChild(townStage_.get(), kTownClipsZ);
}

// --- buildings --------------------------------------------------------------------------------------

bool HomeViewController::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    return CustomerLayer::ccTouchBegan(touch, event);
}

// Only the place where the finger lifts counts, so a drag that began elsewhere opens the building
// under its end point.
void HomeViewController::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (const HomeConfig* building = buildingAt(touch->getLocation())) openBuilding(building);
}

// Turns a touch point into a map pixel by measuring down from the top of the visible area. With an
// origin of 0 and a height of 480, a touch at y 400 reads row 80. Null is returned without a map,
// so taps do nothing until one is loaded.
HomeConfig* HomeViewController::buildingAt(const engine::Point& location) const {
    engine::Image* image = hitMapImage();
    if (!image || !buildings_) return nullptr;
    // Hit-map pixels are points, rows from the top of the visible area.
    engine::Director* director = engine::Director::getInstance();
    const float top = director->getVisibleOrigin().y + director->getVisibleSize().height;
    const engine::Point at(location.x, top - location.y);
    // Outside the map nothing matches, not even a building painted black.
    const long x = std::lround(at.x), y = std::lround(at.y);
    // The check uses rounded coordinates: on a map 320 wide, x 319.4 rounds to 319 and is
    // accepted, while 319.5 rounds to 320 and is rejected.
    if (x < 0 || y < 0 || x >= image->getWidth() || y >= image->getHeight()) return nullptr;
    const uint32_t rgb =
        getTouchAreaPixelRGB(at, image->getWidth(), image->getHeight(), image->getData(), image->hasAlpha());
    // The first matching row wins, so two buildings with the same colours resolve to the earlier
    // one. The static cast is valid because refreshData adds nothing but HomeConfig rows to this
    // list.
    for (engine::Object* object : *buildings_) {
        auto* row = static_cast<HomeConfig*>(object);
        if (coloursMatch(row, rgb)) return row;
    }
    return nullptr;
}

// The sound plays before the choice, so it is heard even when only a message follows. The
// remainder of the id picks the case: ids 7 and 14 give 0, 9 gives 2 and 11 gives 4, while 8 gives
// 1 and falls through to the default message.
void HomeViewController::openBuilding(const HomeConfig* building) {
    playOpenSound();
    switch (building->id % kBuildingKinds) {
        case kGemStore: {
            SystemConfig* config = game()->systemConfig;
            // A missing configuration is treated like a closed shop, so the player sees the
            // message instead of the purchase page.
            if (config && config->shopIsVisible != 0)
                pushPage("BuyGoldViewController", false);
            else
                game()->showCommonMessage(kShopClosed);
            break;
        }
        case kCombine:
            pushPage("CombineViewController", false);
            break;
        case kShopMenu:
            pushPage("ShopMenuViewController", false);
            break;
        default:
            game()->showCommonMessage(getLocalizedString("ToBeContine", "TO BE CONTINUE!"));
            break;
    }
}

// --- navigation ---------------------------------------------------------------------------------------

void HomeViewController::onPlayerInfoChange(engine::Object*) {
    refreshData();
}

void HomeViewController::showEquipSellView(engine::Object*) {
    navigate(kEquipSell);
}

void HomeViewController::showSkillSellView(engine::Object*) {
    navigate(kSkillSell);
}

void HomeViewController::showEquipCombineView(engine::Object*) {
    navigate(kEquipCombine);
}

void HomeViewController::showSkillCombineView(engine::Object*) {
    navigate(kSkillCombine);
}

void HomeViewController::showHomeCombineView(engine::Object*) {
    navigate(kHomeCombine);
}

void HomeViewController::showHomeShopView(engine::Object*) {
    navigate(kHomeShop);
}

void HomeViewController::showMailListView(engine::Object*) {
    navigate(kMailList);
}

void HomeViewController::showRewardView(engine::Object*) {
    navigate(kReward);
}

void HomeViewController::showSystemTipsView(engine::Object*) {
    navigate(kSystemTips);
}

void HomeViewController::showHeroCardListView(engine::Object*) {
    navigate(kHeroCardList);
}

void HomeViewController::onGuildView(engine::Object*) {
    showGuildListView();
}

void HomeViewController::onGuildDungeonView(engine::Object*) {
    showGuildDungeonView();
}

void HomeViewController::showPkView(engine::Object*) {
    pvpEntry()->showSelectPVPTypeView();
}

// Clears only the path. The current town stays on screen and its hit map keeps answering taps; the
// next refreshData sees a different path and builds everything again.
void HomeViewController::onRelogin(engine::Object*) {
    hitMapPath().clear();
}

void HomeViewController::showMyGuildView() {
    pushPage("MyGuildViewController", false);
}

void HomeViewController::showGuildListView() {
    pushPage("GuildViewController", false);
}

// The dungeon page needs a host player who has a guild. In any other case the guild list opens
// instead, so the call still leads somewhere useful.
void HomeViewController::showGuildDungeonView() {
    auto* player = dynamic_cast<orn::Player*>(game()->hostPlayer);
    if (player && player->guild)
        pushPage("GuildDungeonViewController", true);
    else
        showGuildListView();
}

void HomeViewController::showCardMenuView() {
    pushPage("CardMenuViewController", false);
}

void HomeViewController::showAnnouncementView() {
    pushPage("AnnouncementViewController", false);
}

void HomeViewController::showVipRuleView() {
    pushPage("VipRuleViewController", true);
}

// Without a configuration the required level is 0, and the result is 0 whether or not there is a
// player.
int HomeViewController::checkLvJoinGuild() const {
    return levelStillNeeded(game()->systemConfig ? game()->systemConfig->levelForJoinGuild : 0);
}

int HomeViewController::checkLvJoinPK() const {
    return levelStillNeeded(game()->systemConfig ? game()->systemConfig->levelForPK : 0);
}

// The sound plays for any sender, even one whose tag matches nothing. A sender that is not a node
// gets the tag -1, which none of the branches use.
void HomeViewController::menuCallback(engine::Object* sender) {
    playOpenSound();
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : -1;
    if (tag == kRemindersTag) {
        navigate(kSystemTips);
    } else if (tag == kActivitiesTag) {
        // A running tutorial blocks the activities window. Unlike the pages, this window goes onto
        // the game's window layer, with its own touch priority, and does not pass through the page
        // container.
        TutorialRole* tutorial = tutorialRole();
        if (tutorial && tutorial->isInTuto()) return;
        engine::Layer* window = createScreen("GameActViewController", kActivityPriority);
        if (window && game()->windowLayer) game()->windowLayer->addChild(window, kActivityZ);
    } else if (tag == kChatTag) {
        chatViewOpen();
    }
}
