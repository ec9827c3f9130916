/*
 * Shows the outcome of a fight as a layer: the gains, a win or loss clip, stars and fireworks on a
 * win, a level-up clip and up to three drops. init builds the fixed frame, and initWithResult then
 * fills it from the server reply. Labels and pictures are children of the layer, while the clips
 * play in the main scene, so takeDown has to remove them separately. Drops appear once the last
 * icon request has been answered, and levelUpPending keeps that step from ending the touch hold of
 * a running level-up clip. Closing takes one of two ways: removeFromView posts the result for
 * others to act on, while leaveForHome switches to the home tab and asks for the PK or guild view.
 */
#include "screens/front/adventure/FightResultViewController.h"

#include <algorithm>
#include <cstdint>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/FacebookConfig.h"
#include "data/GameConfig.h"
#include "data/ItemConfig.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "platform/ZURManager.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/Fonts.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/PPGroup.h"
#include "ui/particles/PPNode.h"
#include "util/AudioManager.h"
#include "util/CustomerRandom.h"
#include "util/I18nManager.h"

// Shared by the tip listener and the screen. While it is true, showAni leaves the touch holds
// alone.
bool FightResultViewController::levelUpPending = false;

namespace {

// Added to the layer's y on tall devices. Clips get the same amount separately, as they are not
// children of the layer.
constexpr float kTallShift = 44;
constexpr int kMenuPriorityOffset = 128;
const char* const kCloseSound = "close.wav";
const char* const kTutoClose = "TUTO_CLOSE_FIGHT_RESULT";
const char* const kShowPk = "SHOW_PK_VIEW_AFTER_LEVELUP";
const char* const kShowGuild = "SHOW_GUILD_VIEW_AFTER_LEVELUP";
const char* const kMoneyIcon = "ui/dayReward/dayReward_money.png";
const char* const kBanner = "ui/others/fb_invite_bg.png";
const char* const kGuildTip = "公会已开放，加入公会后，每天签到就能得公会荣誉！";
const char* const kPkTip = "PK塔已开放！已完成的关卡可以使用自动战斗啦！";
// The gain labels and drop captions.
const engine::Color3B kTextColour(63, 36, 5);
constexpr float kGainFontSize = 13, kCaptionFontSize = 12, kBannerFontSize = 14;
constexpr float kCaptionWidth = 60, kBannerTextWidth = 176;
const engine::Point kCaptionPoints[] = {{110, 92}, {173, 92}, {238, 92}};
// Further drops are still collected and their icons requested, but showAni stops after this many.
constexpr int kMaxDrops = 3;
constexpr int kMaxStars = 3;
// Counted in clip frames, not seconds; the level-up hold divides by the frame rate to get its
// time.
constexpr float kStarDelay = 12, kDescDelay = 24, kLevelUpDelay = 24;
// The firework files in the order they are added and linked, with the time each starts the next.
const char* const kPyroFiles[] = {"pyro/win-01.pyro", "pyro/win-02.pyro", "pyro/win-03.pyro",
                                  "pyro/win-04.pyro", "pyro/win-05.pyro", "pyro/win-00.pyro"};
// One fewer than the files: entry i lies between file i and file i + 1, so 0.12 links win-01 to
// win-02 and 0.05 links win-05 to win-00.
const float kPyroLinks[] = {0.12f, 0.08f, 0.15f, 0.13f, 0.05f};

// The point is the picture's top left corner, so init sets the anchor to (0, 1) before placing it.
struct Pictures {
    const char* file;
    engine::Point topLeft;
};
const Pictures kFrame[] = {
    {"ui/fight/fight_background_0.jpg", {31, 416}},     {"ui/fight/fight_background_bottom.png", {11, 90}},
    {"ui/fight/fight_background_left.png", {12, 416}},  {"ui/fight/fight_background_right.png", {286, 416}},
    {"ui/fight/fight_background_top.png", {12, 442}},
};

GameData* game() {
    return GameData::getInstance();
}

// Null when there is no main scene or it is of another type, so callers test the result.
HelloWorld* mainScene() {
    return dynamic_cast<HelloWorld*>(game()->mainScene);
}

// A member that is missing or null reads 0.
int intMember(orn::OrnASObject* reply, const char* key) {
    orn::OrnASObject* value = reply ? reply->valueForKey(key) : nullptr;
    return value ? value->getIntValue() : 0;
}

// A null node or one without children gives an empty list, and children of another type are left
// out. The pointers are not retained, so the reply must outlive the list.
std::vector<orn::OrnASObject*> childrenOf(orn::OrnASObject* node) {
    std::vector<orn::OrnASObject*> out;
    engine::Array* children = node ? node->getChildren() : nullptr;
    if (!children) return out;
    for (engine::Object* object : *children)
        if (auto* child = dynamic_cast<orn::OrnASObject*>(object)) out.push_back(child);
    return out;
}

void playSound(const char* name) {
    riloAudio::AudioManager::getInstance()->playSound(name);
}

float tallShift() {
    return isIphone5() ? kTallShift : 0;
}

// Reads 0 when there is no host player, so the comparisons with configured levels still work.
int maxHeroLevel() {
    orn::Player* host = ModelContext::hostPlayer();
    return host ? host->getMaxHeroLevel() : 0;
}

// Returned by reference so that setIconLoader can assign to it. As a local static it is built on
// first use, whatever the order in which other statics are set up.
FightResultViewController::IconLoader& iconLoader() {
    static FightResultViewController::IconLoader loader;
    return loader;
}

}  // namespace

// --- the level-up tip -----------------------------------------------------------------------------

ShowTipsListener1* ShowTipsListener1::create(const std::string& tip) {
    auto* listener = new ShowTipsListener1();
    listener->tip_ = tip;
    listener->autorelease();
    return listener;
}

// Picks the notification that goes with the tip message. The two known texts are compared first
// and shown localized; any other text is shown as it came, and the hero's level decides the
// notification. When both configured levels equal the hero's, PK wins because it is tested first.
bool ShowTipsListener1::onEventListener(QFXMovieClipInstance*, const char*, const char*, int, qfxEventExData*,
                                        _qfxContinueEventState, void*) {
    GameData* state = game();
    // An empty tip skips just the message; the flag is still cleared and the level-up view still
    // opens.
    if (!tip_.empty()) {
        const int level = maxHeroLevel();
        const SystemConfig* config = SystemConfig::current();
        if (tip_ == kGuildTip) {
            state->showCommonMessage(getLocalizedString("GUILD_OpenMsg", tip_), kShowGuild);
        } else if (tip_ == kPkTip) {
            state->showCommonMessage(getLocalizedString("PK_OpenMsg", tip_), kShowPk);
        } else if (config && level == config->levelForPK) {
            state->showCommonMessage(tip_, kShowPk);
        } else if (config && level == config->levelForJoinGuild) {
            state->showCommonMessage(tip_, kShowGuild);
        } else {
            state->showCommonMessage(tip_);
        }
    }
    FightResultViewController::levelUpPending = false;
    // Ends every touch hold, the level-up's among them.
    state->showHeroLVUPView();
    return true;
}

// --- construction ---------------------------------------------------------------------------------

void FightResultViewController::setIconLoader(IconLoader loader) {
    iconLoader() = std::move(loader);
}

// Registers for the two notifications that a tip message may carry, and makes this the current
// result screen from construction on, before init has run.
FightResultViewController::FightResultViewController() {
    auto& centre = engine::NotificationCenter::getInstance();
    centre.addObserver(this, callfuncO_selector(FightResultViewController::enterPK), kShowPk);
    centre.addObserver(this, callfuncO_selector(FightResultViewController::enterGuild), kShowGuild);
    game()->fightResultScreen = this;
}

FightResultViewController::~FightResultViewController() {
    GameData* state = game();
    // Cleared only if it still points here, so that a newer screen which has already taken the
    // place stays registered.
    if (state->fightResultScreen == this) state->fightResultScreen = nullptr;
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    // Balances the retain in startPyro; the random source below was made with new and is owned in
    // the same way. Both stay null if no fireworks were started.
    if (pyroGroup) pyroGroup->release();
    if (pyroRandom) pyroRandom->release();
}

bool FightResultViewController::init() {
    if (!CustomerLayer::init()) return false;
    const float shift = tallShift();
    setPosition(engine::Point(0, shift));
    // 1.
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127));
    // Undoes the layer's own shift so that the dimming starts at the bottom of the screen: on a
    // tall device the layer is at 44 and this child at -44, which adds up to 0.
    dim->setPosition(engine::Point(0, -shift));
    addChild(dim);
    // 2.
    for (const Pictures& picture : kFrame) {
        engine::Sprite* sprite = engine::Sprite::create(picture.file);
        // A picture that cannot be loaded is left out and the rest of the frame is still built.
        if (!sprite) continue;
        sprite->setAnchorPoint(engine::Point(0, 1));
        sprite->setPosition(picture.topLeft);
        addChild(sprite);
    }
    // 3.
    if (engine::MenuItemImage* close = engine::MenuItemImage::create(
            "ui/common/x.png", "ui/common/x-2.png", this, menu_selector(FightResultViewController::menuCallback))) {
        close->setAnchorPoint(engine::Point(0, 1));
        close->setPosition(engine::Point(268, 470));
        close->setTag(kCloseTag);
        engine::Menu* menu = engine::Menu::createWithItem(close);
        menu->setPosition(engine::Point(0, 0));
        // The menu's priority is 128 less than the layer's, so the close button and the layer's
        // own touch handling do not share one value.
        menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
        addChild(menu);
    }
    // 4.
    TutoHelper* tutorial = TutoHelper::getInstance();
    // The closing notice of the tutorial is observed only while the tutorial runs, and the
    // observer is in place before showNextStep is called.
    if (tutorial->isInTuto()) {
        engine::NotificationCenter::getInstance().addObserver(
            this, callfuncO_selector(FightResultViewController::removeFromView), kTutoClose);
        if (tutorial->isOnceTuto()) tutorial->showNextStep();
    }
    return true;
}

void FightResultViewController::onExit() {
    // Leaving on its own (not with the whole scene): its clips and holds go with it.
    engine::Node* parent = getParent();
    if (parent && parent->isRunning()) takeDown();
    GameData* state = game();
    // Needed for the case where takeDown was not run above because the whole scene is leaving.
    if (state->fightResultScreen == this) state->fightResultScreen = nullptr;
    CustomerLayer::onExit();
}

// --- filling --------------------------------------------------------------------------------------

QFXMovieClipInstance* FightResultViewController::playClip(const char* name, const engine::Point& at,
                                                          float delayFrames) {
    // The clip is added to the main scene, not to this layer, so the point must already include
    // the tall shift. Returns null when there is no scene or no such clip, which callers must
    // allow for.
    HelloWorld* scene = mainScene();
    auto* clip = scene ? dynamic_cast<QFXMovieClipInstance*>(scene->showAnimation(name, kPackage, at)) : nullptr;
    if (!clip) {
        engine::log(engine::LogLevel::Warning, "fight result: no clip %s", name);
        return nullptr;
    }
    clip->setRepeat(0);
    if (delayFrames > 0) clip->delay(delayFrames);
    lastClip = clip;
    return clip;
}

void FightResultViewController::addGainLabel(int amount, const engine::Point& at) {
    // An amount of 12 reads "+12"; zero and negative amounts show the localized word for none.
    const std::string text = amount >= 1 ? "+" + std::to_string(amount) : getLocalizedString("None", "无");
    engine::LabelTTF* label = engine::LabelTTF::create(text, FONT_ZH_USE, kGainFontSize);
    label->setColor(kTextColour);
    label->setAnchorPoint(engine::Point(0, 1));
    label->setPosition(at);
    addChild(label);
}

// Fills the screen from the reply; a null reply is allowed and reads as zeros and empty lists. The
// order matters near the end: the level-up step sets levelUpPending before the drops are
// requested, because the answer to that request reads it.
void FightResultViewController::initWithResult(orn::OrnASObject* reply, int won) {
    const float shift = tallShift();
    // 1.
    levelUpPending = false;
    result = won;
    fightTimes = intMember(reply, "fightTimes");
    chapter = game()->currentChapter;
    gainExp = intMember(reply, "gainExp");
    // 2.
    addGainLabel(gainExp, engine::Point(152, 312));
    // 3.
    gainGold = intMember(reply, "gainGold");
    addGainLabel(gainGold, engine::Point(152, 287));
    // 4.
    levelUp = intMember(reply, "levelUp");
    // Raw value; it is clamped to 1..3 below, so a missing member counts as one star and 5 counts
    // as three.
    chapterStars = intMember(reply, "chapterStars");
    // 5.
    const std::vector<orn::OrnASObject*> items = childrenOf(reply ? reply->valueForKey("dialogGetItemMap") : nullptr);
    // The map is created only when there is something to put in it, keyed by member name with the
    // amount as value. closingInfo leaves the key out when there is no map.
    if (!items.empty()) {
        itemMap.reset(engine::Dictionary::create());
        for (orn::OrnASObject* item : items)
            itemMap->setObject(engine::Integer::create(item->getIntValue()), item->memberNameString());
    }
    const std::vector<orn::OrnASObject*> equips =
        childrenOf(reply ? reply->valueForKey("dialogGetEquipArray") : nullptr);
    if (!equips.empty()) {
        equipList.reset(engine::Array::create());
        for (orn::OrnASObject* equip : equips) equipList->addObject(engine::String::create(equip->getStringValue()));
    }
    // 6.
    chapterStars = std::max(1, std::min(chapterStars, kMaxStars));
    // 7.
    if (QFXMovieClipInstance* banner = playClip("result", engine::Point(160, 395 + shift), 0))
        banner->setShowLayersByArray({won ? 0 : 1});
    // 8.
    if (won) {
        if (QFXMovieClipInstance* stars = playClip("star", engine::Point(230, 335 + shift), kStarDelay)) {
            // Layer 0 is always included, then one layer per star: two stars show layers 0, 1 and
            // 2. With three stars the clip keeps all its layers.
            if (chapterStars < kMaxStars) {
                std::vector<int> shown;
                for (int layer = 0; layer <= chapterStars; ++layer) shown.push_back(layer);
                stars->setShowLayersByArray(shown);
            }
        }
        startPyro();
    }
    // 9.
    if (QFXMovieClipInstance* desc = playClip("result.desc", engine::Point(160, 205 + shift), kDescDelay)) {
        const long draw = rilo_lrand48();
        if (orn::I18nManager::instance()->getCurLanguage() == 0) {
            // Language 0 uses one layer per text: 2 to 8 for a win and 9 or 10 for a loss. A draw
            // of 16 on a win gives 16 % 7 = 2, hence layer 4.
            desc->setShowLayersByArray({won ? 2 + static_cast<int>(draw % 7) : 9 + static_cast<int>(draw % 2)});
        } else if (won) {
            // Other languages show layer 0 plus a text layer from 2 to 8, but layer 7 is left out:
            // r == 5 would give 7 and is sent to 2, which therefore comes up twice as often. A
            // loss has the fixed pair 1 and 9.
            const int r = static_cast<int>(draw % 7);
            desc->setShowLayersByArray({0, r == 5 ? 2 : r + 2});
        } else {
            desc->setShowLayersByArray({1, 9});
        }
    }
    // 10.
    if (levelUp == 1) {
        // Read from the host player, not from the reply, so the player's heroes must already be
        // updated when this runs.
        const int level = maxHeroLevel();
        if (level == 2) ZURManager::getInstance()->logEvent("ClearLevel2");
        if (level == 5) ZURManager::getInstance()->logEvent("ClearLevel5");
        QFXMovieClipInstance* clip =
            playClip("levelup", engine::Point(160, 240 + shift), kLevelUpDelay);
        orn::OrnASObject* tipValue = reply ? reply->valueForKey("levelUpTips") : nullptr;
        // Without a tip the listener gets an empty string and still has its work to do after the
        // message.
        ShowTipsListener1* listener = ShowTipsListener1::create(tipValue ? tipValue->getStringValue() : "");
        if (clip) {
            // Touches stay off until the tip shows, at the latest a little after the clip's end.
            const int rate = std::max(1, clip->getStage() ? clip->getStage()->getFrameRate() : 24);
            // The start delay counts too: 24 frames of delay and a 60-frame clip at 24 frames a
            // second make 84 / 24 = 3.5 seconds, before the margin. The rate is at least 1, which
            // keeps the division valid.
            const float seconds = (kLevelUpDelay + static_cast<float>(clip->getFrameCount())) / rate;
            // The handle is kept because a non-zero value tells takeDown that this screen set
            // levelUpPending.
            levelUpHold_ = engine::Director::getInstance()->getTouchHolds()->hold(
                this, seconds + kLevelUpHoldMargin, "fight result: level-up animation");
            // Set before the drops are collected: if their icons are answered at once, showAni
            // must already see it and leave the hold in place.
            levelUpPending = true;
            clip->addEventListener(QFXMovieClipInstance::kEventRound,
                                   qfxevent_selector(ShowTipsListener1::onEventListener), listener);
        } else {
            // Nothing to wait for: the tip at once.
            listener->onEventListener(nullptr, QFXMovieClipInstance::kEventRound, nullptr, 0, nullptr,
                                      kQfxContinueNone, nullptr);
        }
    }
    // 11.
    if (won) collectDrops(reply);
    // 12.
    showBanner();
}

// Builds the chain of fireworks and starts the repeating timer. The random source and the group
// are created once and kept, while the node list is made anew on each call.
void FightResultViewController::startPyro() {
    if (!pyroRandom) {
        pyroRandom = new CustomerRandom();
    }
    // The division drops the remainder, so two calls within the same 1000 units of now() get the
    // same seed and the same positions.
    pyroRandom->seed = static_cast<uint32_t>(static_cast<int64_t>(game()->now() / 1000));
    if (!pyroGroup) {
        pyroGroup = PPLib::PPGroup::create();
        pyroGroup->retain();
    }
    pyroNodes.reset(engine::Array::create());
    std::vector<PPLib::PPNode*> nodes;
    for (const char* file : kPyroFiles) {
        PPLib::PPNode* node = PPLib::PPNode::createWithPPFilePath(file, nullptr, false);
        if (!node) {
            engine::log(engine::LogLevel::Warning, "fight result: no firework %s", file);
            continue;
        }
        addChild(node, kPyroZ);
        pyroNodes->addObject(node);
        nodes.push_back(node);
    }
    // The links and the group need the full set. If a file is missing, the loaded nodes stay in
    // the layer but are neither linked, grouped nor scheduled.
    if (nodes.size() != static_cast<std::size_t>(kPyroCount)) return;
    for (int i = 0; i + 1 < kPyroCount; ++i) nodes[i]->linkStart(nodes[i + 1], kPyroLinks[i], 0);
    // Only the first node is passed true; the others are reached through the links made above.
    for (int i = 0; i < kPyroCount; ++i) pyroGroup->addItem(nodes[i], i == 0);
    nodes[kPyroCount - 1]->setScale(nodes[kPyroCount - 1]->getScale() / 2);
    // Called directly so that the first round is placed and started now and not one interval
    // later.
    updatePyro(0);
    schedule(schedule_selector(FightResultViewController::updatePyro), kPyroInterval);
}

// Each round moves every node to a new random place and then starts the group, so the positions
// are set before the fireworks go off.
void FightResultViewController::updatePyro(float) {
    if (!pyroNodes || !pyroRandom || !pyroGroup) return;
    const int top = isIphone5() ? 538 : 450;
    for (engine::Object* object : *pyroNodes) {
        auto* node = dynamic_cast<engine::Node*>(object);
        if (!node) continue;
        const int x = pyroRandom->rand_int(50, 300);
        const int y = pyroRandom->rand_int(80, top);
        node->setPosition(engine::Point(static_cast<float>(x), static_cast<float>(y)));
    }
    pyroGroup->start();
}

// Builds dropIcons and dropNames in step, so that one index means the same drop in both, then
// requests the icons. Money comes first, then equipment, skills and items; this order decides
// which three are shown.
void FightResultViewController::collectDrops(orn::OrnASObject* reply) {
    dropIcons.clear();
    dropNames.reset(engine::Array::create());
    const int money = intMember(reply, "gainMoney");
    if (money > 0) {
        dropIcons.push_back(kMoneyIcon);
        dropNames->addObject(engine::String::create("X" + std::to_string(money)));
    }
    orn::OrnASObject* gains = reply ? reply->valueForKey("gains") : nullptr;
    orn::Player* host = ModelContext::hostPlayer();
    auto add = [this](const std::string& icon, const std::string& name) {
        dropIcons.push_back(icon);
        dropNames->addObject(engine::String::create(name));
    };
    if (gains && host) {
        // Lists "0" and "1" hold ids of things the player owns, so each is looked up in the player
        // first and its configID then leads to the row with icon and name. An id the player does
        // not have, or one without a row, is skipped.
        for (orn::OrnASObject* id : childrenOf(gains->valueForKey("0"))) {
            Equipment* equipment = host->getEquipById(id->getIntValue());
            auto* row = equipment ? configRow<EquipmentConfig>("EquipmentConfig", equipment->configID) : nullptr;
            if (row) add(row->getIcon(), row->getName());
        }
        for (orn::OrnASObject* id : childrenOf(gains->valueForKey("1"))) {
            Skill* skill = host->getSkillById(id->getIntValue());
            auto* row = skill ? configRow<SkillConfig>("SkillConfig", skill->configID) : nullptr;
            if (row) add(row->getIcon(), row->getName());
        }
    }
    if (gains) {
        // These ids are used directly as ItemConfig keys, so this list works without a host
        // player.
        for (orn::OrnASObject* id : childrenOf(gains->valueForKey("2")))
            if (auto* row = configRow<ItemConfig>("ItemConfig", id->getIntValue())) add(row->getIcon(), row->getName());
    }
    if (dropIcons.empty()) return;
    // One flag per icon, all false, reset before the request because answers may arrive during the
    // call.
    dropFailed_.assign(dropIcons.size(), false);
    dropsPending = true;
    // Paired with NOTIFIC_CANCEL_WAITING in iconAnswered; posted after the empty check, since
    // without a request no answer would come to cancel it.
    engine::NotificationCenter::getInstance().postNotification("NOTIFIC_WAITING");
    // The callback holds a copy of this reference, so the screen object stays alive for late
    // answers even after it has been closed.
    engine::Retained<FightResultViewController> self(this);
    IconCallback done = [self](const std::vector<std::string>&, int answeredBefore, int total, int error) {
        self->iconAnswered(answeredBefore, total, error);
    };
    // A loader set through setIconLoader replaces the resource centre and must answer the callback
    // in the same way, or the drops are never shown.
    if (iconLoader()) {
        iconLoader()(dropIcons, done, this);
        return;
    }
    QFResourceCenter::sharedInstance()->loadResource(dropIcons, 0, done, this);
}

// Called for each icon. The number of earlier answers also serves as the icon's index, which
// relies on answers coming in the order of dropIcons.
void FightResultViewController::iconAnswered(int answeredBefore, int total, int error) {
    if (answeredBefore >= 0 && static_cast<std::size_t>(answeredBefore) < dropFailed_.size() && error != 0)
        dropFailed_[static_cast<std::size_t>(answeredBefore)] = true;
    // With three icons, the answers numbered 0 and 1 return here and number 2 goes on. A failed
    // icon counts as answered, so it does not keep the waiting state open.
    if (answeredBefore + 1 < total) return;
    engine::NotificationCenter::getInstance().postNotification("NOTIFIC_CANCEL_WAITING");
    showAni(0);
}

void FightResultViewController::showAni(int) {
    // Lets the drops be shown once per request. takeDown clears the flag too, so answers that
    // arrive after closing add nothing.
    if (!dropsPending) return;
    dropsPending = false;
    // During a level-up the hold has to last until the tip, whose listener ends it.
    if (!levelUpPending) engine::Director::getInstance()->getTouchHolds()->releaseAll();
    const float shift = tallShift();
    const int count = std::min<int>(kMaxDrops, static_cast<int>(dropIcons.size()));
    for (int i = 0; i < count; ++i) {
        // A drop whose icon could not be loaded leaves its place empty.
        if (static_cast<std::size_t>(i) < dropFailed_.size() && dropFailed_[static_cast<std::size_t>(i)]) continue;
        // The same index picks caption, place, clip and icon: drop 1 has its caption at (173, 92),
        // plays "item.2" and has "ritem.2" replaced by its icon. Skipping a failed drop therefore
        // does not move the others.
        auto* name = dynamic_cast<engine::String*>(dropNames ? dropNames->objectAtIndex(static_cast<std::size_t>(i))
                                                             : nullptr);
        engine::LabelTTF* caption =
            engine::LabelTTF::create(name ? name->getCString() : "", FONT_ZH_USE, kCaptionFontSize,
                                     engine::Size(kCaptionWidth, 0), engine::TextHAlignment::Center);
        caption->setColor(kTextColour);
        caption->setPosition(kCaptionPoints[i]);
        addChild(caption);
        const std::string clipName = "item." + std::to_string(i + 1);
        // All the item clips are put at one point, unlike the captions. The shift is added here
        // because the clip is in the main scene; the caption moves with the layer.
        QFXMovieClipInstance* clip = playClip(clipName.c_str(), engine::Point(80, 165 + shift), 0);
        if (clip && clip->getStage())
            clip->getStage()->replaceMovieClip("ritem." + std::to_string(i + 1), dropIcons[static_cast<std::size_t>(i)]);
    }
}

// The banner needs the feature switched on, a finished tutorial and a hero level no higher than
// freeReliveLevel; a level equal to it still qualifies.
void FightResultViewController::showBanner() {
    const SystemConfig* config = SystemConfig::current();
    orn::Player* host = ModelContext::hostPlayer();
    if (!config || !host || config->facebookEnable != 1 || maxHeroLevel() > config->freeReliveLevel ||
        !host->tutoFinish)
        return;
    engine::Sprite* banner = engine::Sprite::create(kBanner);
    if (!banner) return;
    banner->setPosition(engine::Point(160, 60));
    // The tag is how ccTouchEnded finds the banner again.
    addChild(banner, 0, kBannerTag);
    // Row 1 has the text for a win and row 2 the one for a loss. Without the row the banner stays,
    // just without text.
    auto* row = configRow<FacebookConfig>("FacebookConfig", result ? 1 : 2);
    if (!row) return;
    engine::LabelTTF* label = engine::LabelTTF::create(row->getMessage(), "Arial", kBannerFontSize,
                                                       engine::Size(kBannerTextWidth, 0),
                                                       engine::TextHAlignment::Center);
    label->setColor(engine::Color3B(0, 0, 0));
    label->setPosition(engine::Point(175, 60));
    // A child of the layer and not of the banner, so its z of 1 is what puts it above the picture.
    addChild(label, 1);
}

// --- touches and closing --------------------------------------------------------------------------

void FightResultViewController::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    // Converted to the layer's own space, which takes out the tall shift, as the banner's box is
    // measured there. A touch on the banner does nothing; one elsewhere closes the screen.
    const engine::Point at = convertToNodeSpace(touch->getLocation());
    engine::Node* banner = getChildByTag(kBannerTag);
    if (banner && banner->boundingBox().containsPoint(at)) return;
    removeFromView(nullptr);
}

void FightResultViewController::menuCallback(engine::Object* sender) {
    removeFromView(sender);
}

// Returns a new dictionary that the caller must retain to keep. The chapter id is 0 when no
// chapter was set, and the two drop entries are present only when they have content, so receivers
// must test for them.
engine::Dictionary* FightResultViewController::closingInfo() const {
    engine::Dictionary* info = engine::Dictionary::create();
    info->setObject(engine::Integer::create(result), "win");
    info->setObject(engine::Integer::create(fightTimes), "fightTimes");
    info->setObject(engine::Integer::create(chapter ? chapter->id : 0), "chapterId");
    if (equipList && equipList->count() > 0) info->setObject(equipList.get(), "dialogGetEquipArray");
    if (itemMap && itemMap->count() > 0) info->setObject(itemMap.get(), "dialogGetItemMap");
    return info;
}

// Stops what would outlast the layer: timers, fireworks, scene clips, touch holds and observers.
// Both ways of closing call it before removal, and onExit calls it when the layer is removed by
// other means.
void FightResultViewController::takeDown() {
    unscheduleAllSelectors();
    if (pyroGroup) pyroGroup->stop();
    if (HelloWorld* scene = mainScene()) scene->removeAllAnimation();
    lastClip = nullptr;
    // The level-up's hold is the screen's own: touches come back with the screen's going.
    engine::Director::getInstance()->getTouchHolds()->releaseOwner(this);
    // Tested before the handle is zeroed. A screen that took no hold leaves the static flag as it
    // is.
    if (levelUpHold_ != 0) levelUpPending = false;
    levelUpHold_ = 0;
    dropsPending = false;
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    GameData* state = game();
    if (state->fightResultScreen == this) state->fightResultScreen = nullptr;
}

void FightResultViewController::removeFromView(engine::Object*) {
    // Without a parent the screen is already closed, so a second tap or notice neither posts the
    // result again nor plays the sound.
    if (!getParent()) return;
    // Removal may drop the last reference to the screen, and this one keeps it alive until the
    // method returns.
    engine::Retained<FightResultViewController> self(this);
    playSound(kCloseSound);
    // Read before the take-down: it forgets nothing the dictionary needs.
    engine::Retained<engine::Dictionary> info(closingInfo());
    takeDown();
    // Posted while the layer still has its parent, so observers run before it leaves the tree.
    engine::NotificationCenter::getInstance().postNotification(kClosedNotification, info.get());
    removeFromParentAndCleanup(true);
}

// Unlike removeFromView this does not post kClosedNotification, so those waiting for the fight
// result hear nothing.
void FightResultViewController::leaveForHome(const char* notification) {
    if (!getParent()) return;
    engine::Retained<FightResultViewController> self(this);
    playSound(kCloseSound);
    takeDown();
    removeFromParentAndCleanup(true);
    // The tab is changed before the notification is posted, so the home tab has been selected when
    // the request for its view goes out.
    if (HelloWorld* scene = mainScene()) scene->tabBarChange(0);
    engine::NotificationCenter::getInstance().postNotification(notification);
}

// Runs on kShowPk, the name the tip listener hands to showCommonMessage; enterGuild does the same
// for kShowGuild.
void FightResultViewController::enterPK(engine::Object*) {
    leaveForHome("SHOW_HOME_PK_VIEW");
}

void FightResultViewController::enterGuild(engine::Object*) {
    leaveForHome("SHOW_HOME_GUILD_VIEW");
}
