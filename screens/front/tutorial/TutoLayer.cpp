/*
 * Draws one tutorial step at a time over the running game and turns touches and notifications into
 * the next step. showTuto stores the step's fields, lays out the talk box, hand and shade from
 * them, and posts the step's event last. ccTouchBegan later reads the same fields, posts the click
 * event and asks the TutoHelper singleton to move on. The stage and the battle flags live in that
 * singleton, so handlers test it before they touch a battle. Ending a lesson sets the stage to
 * 9999, so code that still needs the old stage reads it first.
 */
#include "screens/front/tutorial/TutoLayer.h"

#include <cmath>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/AreaConfig.h"
#include "data/GameError.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "platform/DeviceQueries.h"
#include "screens/front/PageLayout.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/NodeFit.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/I18nManager.h"

namespace {

const engine::Color3B kTalkColour(108, 67, 22);
constexpr float kNameFontSize = 12;
constexpr float kTextFontSize = 10;
constexpr float kLabelWidth = 310;
constexpr float kSkipScale = 0.8f;
constexpr const char* kClipAni = "tools.ani";
constexpr const char* kClipTexture = "tools.png";
constexpr const char* kTalkBackground = "ui/tutorial/tutoTalkBg.jpg";
constexpr const char* kAvatarFolder = "ui/tutorial/";
constexpr const char* kSkipNormal = "ui/tutorial/skip.png";
constexpr const char* kSkipPressed = "ui/tutorial/skip-2.png";
constexpr const char* kBallPicture = "ui/tutorial/tuto_8.png";
constexpr const char* kLoadingPicture = "ui/loading/load_background.jpg";
constexpr const char* kHandDown = "tutoPoint";
constexpr const char* kHandSide = "tutoPoint1";
constexpr const char* kNextTalk = "hasNextTalk";
// Negative orders put both behind the stage pictures, which are added at 0, and the loading
// picture behind the hero choice as well.
constexpr int kLoadingPictureZ = -3;
constexpr int kHeroChoiceZ = -1;

// The stages that carry pictures, and the skip button's ranges.
constexpr int kSwordsStage = 420;
constexpr int kEquipStage = 3499;
// Inclusive upper ends, tested in rising order by updateSkipButton, so each range begins just
// after the one before it.
constexpr int kSkipAlwaysUpTo = 999;
constexpr int kSkipWithParkedUpTo = 1999;
constexpr int kSkipUnlessHiddenUpTo = 6999;
// Being above 4, this type also makes showDimming hide the whole overlay, not just the button.
constexpr int kHiddenHotType = 10;

// The fight lesson's stages, and the step that starts its battle.
constexpr int kFightLessonFirstStage = 1;
constexpr int kFightLessonLastStage = 1500;
// Compared with stepIndex, which counts from 1, so the battle can start only while the third step
// is current.
constexpr int kFirstFightStep = 3;

// One row for each stage at which a lesson offers to go on: continueDialog uses key, text and
// setting, and dialogBtnClik1 uses next.
struct LessonEnd {
    int stage;
    const char* key;
    const char* text;
    const char* setting;  // null: none stored
    const char* next;     // posted after "SHOW_HOME_VIEW" by OK; null: nothing
};
constexpr LessonEnd kLessonEnds[] = {
    {1500, "TUTO_CONTINUE_ADVENTURE", "点击Okay进入冒险模式，或者点击Back回到教学", nullptr, "SHOW_AREA_VIEW"},
    {2500, "TUTO_CONTINUE_ADVENTURE", "点击Okay进入冒险模式，或者点击Back回到教学", "TUTO_TECH_KEY_1",
     "SHOW_AREA_VIEW"},
    {3500, "TUTO_CONTINUE_PVP", "点击Okay进入PvP和其他玩家对战，或者点击Back回到教学", "TUTO_TECH_KEY_2",
     "SHOW_HOME_PK_VIEW"},
    {4500, "TUTO_CONTINUE_EVOLVE", "点击Okay进入卡牌强化，或者点击Back回到教学", "TUTO_TECH_KEY_3",
     "SHOW_HOME_COMBINE_VIEW"},
    {5500, "TUTO_CONTINUE_NOTICE", "点击Okay进入NOTICE，或者点击Back回到教学", "TUTO_TECH_KEY_4",
     "SHOW_HOME_SYSTIPS_VIEW"},
};

// The match is exact: 1500 finds a row, 1499 and 9999 give null, so callers have to test the
// result.
const LessonEnd* lessonEnd(int stage) {
    for (const LessonEnd& end : kLessonEnds)
        if (end.stage == stage) return &end;
    return nullptr;
}

GameData* game() {
    return GameData::getInstance();
}

TutoHelper* director() {
    return TutoHelper::getInstance();
}

void post(const std::string& name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

// A picture of the package, or null with a log line when the package lacks it.
engine::Sprite* packagePicture(const std::string& file) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) engine::log(engine::LogLevel::Warning, "tutorial overlay: no picture \"%s\"", file.c_str());
    return sprite;
}

engine::Size windowSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Both tests are needed. The log base tells which lesson was loaded, and the stage tells that it
// is still in progress: after cleanTutoStatus the stage is 9999, so the answer is false even if
// the base is still that of the fight lesson.
bool inFightLesson() {
    const TutoHelper* tutorial = director();
    return tutorial->stepLogBase == tutoLessonInfo(TutoLessonKind::Fight).stepLogBase &&
           tutorial->stage >= kFightLessonFirstStage && tutorial->stage <= kFightLessonLastStage;
}

// The first chapter of the first "AreaConfig" row in registry order, or null.
ChapterConfig* firstChapter() {
    engine::Dictionary* areas = GameConfig::getConfig("AreaConfig");
    if (!areas) return nullptr;
    for (const auto& entry : *areas) {
        auto* area = dynamic_cast<AreaConfig*>(entry.second);
        if (!area) continue;
        engine::Array* chapters = area->chapters.get();
        // Rows of another type are skipped, but the first real area decides: if it has no chapters
        // the result is null and later areas are not tried.
        if (!chapters || chapters->count() == 0) return nullptr;
        return dynamic_cast<ChapterConfig*>(chapters->objectAtIndex(0));
    }
    return nullptr;
}

using Handler = void (TutoLayer::*)(engine::Object*);
struct Observer {
    const char* name;
    Handler handler;
};
// Built once, on first use. The constructor registers every row and the destructor removes them
// all by target, so a new notification needs only a row here and its handler.
const std::vector<Observer>& observers() {
    static const std::vector<Observer> table = {
        {"TUTO_START_FIRST_FIGHT", &TutoLayer::startFirstFight},
        {"TUTO_START_AI_MOVE", &TutoLayer::needAnMoveListener},
        {"TUTO_SHOW_BALL_ATTRIBUTE", &TutoLayer::showBallAttribute},
        {"TUTO_SHOW_BG", &TutoLayer::showTutoBg},
        {"TUTO_HIDE_BG", &TutoLayer::hideTutoBgListener},
        {"TUTO_SHOW_HERO_ATTRIBUTE", &TutoLayer::showHeroAttribute},
        {"TUTO_SHOW_GAME_TIME", &TutoLayer::showGameTime},
        {"TUTO_FIGHT_MOVE_ATTACK1", &TutoLayer::showMoveAttack1},
        {"TUTO_FIGHT_USE_SKILL", &TutoLayer::showUseSkill},
        {"TUTO_FIGHT_NPC_USE_SKILL", &TutoLayer::showNpcUseSkill},
        {"TUTO_QUIT_BATTLE", &TutoLayer::quitBattleListener},
        {"TUTO_FIGHT_PLAYER_MOVE", &TutoLayer::playerMove},
        {"TUTO_OPEN_GACHA_SUCC", &TutoLayer::openGachaSucc},
        {"TUTO_SAVE_HERO_EQUIP_SUCC", &TutoLayer::saveHeroEquipSUcc},
        {"TUTO_ENHANCE_EQUIP_SUCC", &TutoLayer::enhanceSucc},
        {"TUTO_POP_CONTINUE_DIALOG", &TutoLayer::continueDialog},
        {"TUTO_SHOW_SELECT_DIALOG", &TutoLayer::showSelectDialog},
    };
    return table;
}

}  // namespace

TutoLayer::TutoLayer() {
    // The cast turns a TutoLayer member pointer into the base-class form that addObserver takes;
    // it is valid because the object registered with it is a TutoLayer.
    for (const Observer& observer : observers())
        engine::NotificationCenter::getInstance().addObserver(
            this, static_cast<engine::SEL_CallFuncO>(observer.handler), observer.name, nullptr);
}

TutoLayer::~TutoLayer() {
    // The constructor registered the raw this pointer, so the registrations must end with the
    // object; a later post would otherwise call into freed memory.
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    successProxy.setInvalid();
    failureProxy.setInvalid();
}

// Fails only when the base class fails. A missing clip file or picture leaves its member null, and
// the code that shows a step tests these members before use.
bool TutoLayer::init() {
    if (!CustomerLayer::init()) return false;
    clipStage = QFXMovieClipStage::createWithANIFileAndTextureFile(kClipAni, kClipTexture);
    if (clipStage)
        addChild(clipStage, kClipStageZOrder);
    else
        engine::log(engine::LogLevel::Warning, "tutorial overlay: no \"tools\" clips; steps show no hand");

    // Made once and kept; showDimming replaces only its children from step to step.
    dimLayer = engine::Layer::create();
    addChild(dimLayer);

    talkBackground = packagePicture(kTalkBackground);
    if (talkBackground) {
        // With the anchor at the top left, a step's talk position is the top left corner of the
        // box, and showTalk measures downwards from it.
        talkBackground->setAnchorPoint(engine::Point(0, 1));
        talkBackground->setVisible(false);
        addChild(talkBackground);
    }

    skipButton = engine::MenuItemImage::create(kSkipNormal, kSkipPressed, this,
                                               menu_selector(TutoLayer::menuCallback));
    if (skipButton) {
        const engine::Point origin = engine::Director::getInstance()->getVisibleOrigin();
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        // Anchored at its bottom right, the button stays in the corner of the visible area when it
        // is scaled down to 0.8.
        skipButton->setAnchorPoint(engine::Point(1, 0));
        skipButton->setPosition(engine::Point(origin.x + visible.width, origin.y));
        skipButton->setTag(kSkipTag);
        skipButton->setScale(kSkipScale);
        skipButton->setVisible(false);
    }
    page_layout::addMenu(this, {skipButton}, kSkipZOrder);
    // Hidden until a lesson shows a step.
    setVisible(false);
    return true;
}

// --- one step ---------------------------------------------------------------------------------------

void TutoLayer::showTuto(const std::string& stepDesc, const std::string& stepName,
                         const engine::Point& stepTalkPosition, const engine::Rect& stepHotRect, int stepHotType,
                         int stepHandType, const std::string& stepHeadName, int stepHeadType,
                         const std::string& eventName, const std::string& stepClickEventName, int /*showSkip*/,
                         int /*clientStage*/) {
    // The previous step's pictures are known only by their tags, so the whole tag range is cleared
    // first. The new ones depend on the helper's stage, which must already belong to this step
    // when showTuto is called.
    for (int tag = kStagePictureFirst; tag <= kStagePictureLast; ++tag) removeChildByTag(tag);
    placeStagePictures(director()->stage);

    // Hidden rather than removed; removePicture takes it away when another picture or the hero
    // choice replaces it. This comes before the event below, whose handler may put up a new
    // picture that has to stay visible.
    if (picture) picture->setVisible(false);
    // Must come before showDimming, which hides the overlay again for hot types outside 0 to 4.
    setVisible(true);
    desc = stepDesc;
    name = stepName;
    talkPosition = stepTalkPosition;
    hotRect = stepHotRect;
    hotType = stepHotType;
    handType = stepHandType;
    headName = stepHeadName;
    headType = stepHeadType;
    clickEventName = stepClickEventName;

    // Reads hotType, so it has to follow the assignments above.
    updateSkipButton();
    if (!desc.empty())
        showTalk();
    else
        hideTalk();
    showHand();
    showDimming();
    // Posted last, when fields and nodes already describe this step, because a handler may add its
    // own picture or ask for the next step, which runs this method again.
    if (!eventName.empty()) post(eventName);
}

void TutoLayer::placeStagePictures(int stage) {
    // On the tall screen the pictures sit about 44 points higher, for example at 314 instead of
    // 270.
    const bool tall = isIphone5();
    if (stage == kSwordsStage) {
        if (engine::Sprite* lower = packagePicture("ui/common/att_ke_2.png")) {
            lower->setPosition(engine::Point(160, tall ? 314 : 270));
            addChild(lower, 0, kStagePictureFirst);
        }
        if (engine::Sprite* upper = packagePicture("ui/common/att_ke_1.png")) {
            upper->setPosition(engine::Point(160, tall ? 254 : 210));
            addChild(upper, 0, kStagePictureSecond);
        }
    } else if (stage == kEquipStage) {
        if (engine::Sprite* equip = packagePicture("ui/tutorial/tuto_equip_d.png")) {
            equip->setAnchorPoint(engine::Point(0, 0));
            equip->setPosition(engine::Point(150, tall ? 160.25f : 116));
            scaleNodeToSize(equip, 130, 43);
            addChild(equip, 0, kStagePictureFirst);
        }
    }
}

// Stage 420 always shows the button, stage 1500 only while a real player is parked, and stage 3499
// unless the hot type is 10. From 7000 on, 9999 included, it stays hidden.
void TutoLayer::updateSkipButton() {
    if (!skipButton) return;
    const int stage = director()->stage;
    bool shown = false;
    if (stage <= kSkipAlwaysUpTo)
        shown = true;
    else if (stage <= kSkipWithParkedUpTo)
        shown = game()->parkedPlayer != nullptr;
    else if (stage <= kSkipUnlessHiddenUpTo)
        shown = hotType != kHiddenHotType;
    skipButton->setVisible(shown);
}

void TutoLayer::showTalk() {
    const float px = talkPosition.x, py = talkPosition.y;
    // Stays 0 without a background picture, and the positions measured from the bottom edge then
    // fall back to the talk position itself.
    float backgroundHeight = 0;
    if (talkBackground) {
        talkBackground->setPosition(talkPosition);
        talkBackground->setVisible(true);
        backgroundHeight = std::floor(talkBackground->getContentSize().height);
    }

    const std::string avatarFile = kAvatarFolder + headName;
    if (!avatar) {
        avatar = packagePicture(avatarFile);
        if (avatar) addChild(avatar);
    } else if (engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(avatarFile)) {
        avatar->setTexture(texture);
        // Portraits may differ in size, so the rectangle is reset with the texture; the layout
        // below measures the sprite. If the texture cannot be loaded, the previous portrait stays
        // and only the log tells.
        avatar->setTextureRect(engine::Rect(engine::Point(0, 0), texture->getContentSize()));
    } else {
        engine::log(engine::LogLevel::Warning, "tutorial overlay: no picture \"%s\"", avatarFile.c_str());
    }
    float w = 0;
    if (avatar) {
        const engine::Size size = avatar->getContentSize();
        w = size.width;
        const float h = size.height, H = backgroundHeight;
        avatar->setVisible(true);
        // Types 0 and 1 stand inside the box on its bottom edge, at the right of the 320-point
        // screen or at the left of the box. Types 2, 3 and 4 stand on the top edge, sunk 5 points
        // into it: middle, right, left. With py 200, box height 120 and portrait height 100, type
        // 0 is centred at y 130 and type 4 at 245. Other values show no portrait.
        switch (headType) {
            case 0: avatar->setPosition(engine::Point(320 - w / 2, py - H + h / 2)); break;
            case 1: avatar->setPosition(engine::Point(px + w / 2, py - H + h / 2)); break;
            case 2: avatar->setPosition(engine::Point(px + 160, py + h / 2 - 5)); break;
            case 3: avatar->setPosition(engine::Point(320 - w / 2, py + h / 2 - 5)); break;
            case 4: avatar->setPosition(engine::Point(px + w / 2, py + h / 2 - 5)); break;
            default: avatar->setVisible(false); break;
        }
    }
    // The width a portrait inside the box takes from the text. A portrait 80 wide leaves lines of
    // 310 - 80 - 2 = 228 points; the text starts at px + 86 for a left portrait (type 1) and at px
    // + 10 for a right one. Portraits above the box take nothing.
    const float A = (avatar && (headType == 0 || headType == 1)) ? w : 0;

    if (!nameLabel) {
        nameLabel = engine::LabelTTF::create("", FONT_ZH_USE, kNameFontSize, engine::Size(kLabelWidth, 0),
                                             engine::TextHAlignment::Left);
        nameLabel->setAnchorPoint(engine::Point(0, 1));
        nameLabel->setColor(kTalkColour);
        addChild(nameLabel, kLabelZOrder);
    }
    if (!name.empty()) nameLabel->setString(getLocalizedString(name, "") + ":");
    nameLabel->setPosition(engine::Point(px + (headType == 1 ? A + 10 : 10), py - 10));
    nameLabel->setVisible(true);

    // Rebuilt for each step, unlike the name label, because the wrapping width is given at
    // creation and changes with the portrait.
    if (textLabel) textLabel->removeFromParent();
    textLabel = engine::LabelTTF::create(getLocalizedString(desc, ""), FONT_ZH_USE, kTextFontSize,
                                         engine::Size(kLabelWidth - A - 2, 0), engine::TextHAlignment::Left);
    textLabel->setAnchorPoint(engine::Point(0, 1));
    textLabel->setColor(kTalkColour);
    textLabel->setPosition(engine::Point(px + (headType == 1 ? A + 6 : 10), py - 25));
    addChild(textLabel, kLabelZOrder);

    if (nextTalkClip && clipStage) clipStage->removeMovieClipInstance(nextTalkClip);
    nextTalkClip = nullptr;
    // Among the steps that stay visible only type 3 gets this mark. Types above 4 pass the test
    // too, but showDimming then hides the overlay with everything on it.
    if (hotType > 2 && hotType != 4 && clipStage) {
        nextTalkClip = clipStage->createMovieClipInstanceByName(kNextTalk);
        if (nextTalkClip) {
            nextTalkClip->setRepeat(-1);
            nextTalkClip->setPosition(engine::Point(
                textLabel->getPositionX() + textLabel->getContentSize().width - 25, py - backgroundHeight + 25));
        }
    }
}

void TutoLayer::hideTalk() {
    if (avatar) avatar->setVisible(false);
    if (talkBackground) talkBackground->setVisible(false);
    if (nameLabel) nameLabel->setVisible(false);
    if (textLabel) textLabel->setVisible(false);
    // The clip is only switched off and stays with the stage; the next showTalk removes it.
    if (nextTalkClip) nextTalkClip->setEnable(false);
}

void TutoLayer::showHand() {
    // Done before the hand type is looked at, so a step without a hand also clears the hand of the
    // step before.
    if (handClip && clipStage) clipStage->removeMovieClipInstance(handClip);
    handClip = nullptr;
    const int hw = static_cast<int>(hotRect.size.width / 2 + 1);
    const int hh = static_cast<int>(hotRect.size.height / 2 + 1);
    // hw and hh are already half the hot rectangle plus one, so these come to about a quarter of
    // its sides. For a rectangle at (100, 200) of 80 by 40 they are 20 and 10, which puts hand 1
    // at (120, 305), hand 2 at (210, 230), hand 3 at (120, 135) and hand 4 at (70, 230).
    const int halfW = hw / 2, halfH = hh / 2;
    const float minX = hotRect.getMinX(), maxX = hotRect.getMaxX();
    const float minY = hotRect.getMinY(), maxY = hotRect.getMaxY(), midY = hotRect.getMidY();
    const char* clip = nullptr;
    engine::Point at;
    switch (handType) {
        case 1: clip = kHandDown; at = engine::Point(minX + halfW, maxY + 65); break;
        case 2: clip = kHandSide; at = engine::Point(maxX + 30, midY + halfH); break;
        case 3: clip = kHandDown; at = engine::Point(minX + halfW, minY - 65); break;
        case 4: clip = kHandSide; at = engine::Point(minX - 30, midY + halfH); break;
        default: return;
    }
    if (!clipStage) return;
    handClip = clipStage->createMovieClipInstanceByName(clip);
    if (!handClip) return;
    handClip->setRepeat(-1);
    handClip->setPosition(at);
    // Two clips serve four directions: below and to the left of the target the clip is mirrored.
    // Negating the scale, rather than setting -1, keeps the clip's own size.
    if (handType == 3) handClip->setScaleY(-handClip->getScaleY());
    if (handType == 4) handClip->setScaleX(-handClip->getScaleX());
}

// The hot type decides the shade: 0 to 2 darken all but a hole at the hot rectangle, 3 darkens
// everything, 4 darkens nothing, and other values hide the overlay.
void TutoLayer::showDimming() {
    if (hotType < 0 || hotType > 4) {
        setVisible(false);
        return;
    }
    // Without this the half-transparent shades of successive steps would pile up and grow darker.
    dimLayer->removeAllChildren();
    if (hotType == 4) return;
    const engine::Size window = windowSize();
    engine::LayerColor* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha), window.width, window.height);
    if (hotType == 3) {
        dimLayer->addChild(shade);
        return;
    }
    engine::ClippingNode* clip = engine::ClippingNode::create();
    // Inverted, the clip draws the shade everywhere except where the stencil is, so the stencil
    // shape becomes the hole.
    clip->setInverted(true);
    clip->addChild(shade);
    const int hw = static_cast<int>(hotRect.size.width / 2 + 1);
    const int hh = static_cast<int>(hotRect.size.height / 2 + 1);
    const float x = hotRect.origin.x, y = hotRect.origin.y, w = hotRect.size.width, h = hotRect.size.height;
    const engine::Color4F fill(1, 1, 1, 1);
    // Since one is added before truncation, a side counts only from 2 points up. The extra point
    // also widens the hole: a rectangle of 80 by 40 gives 82 by 42, one point more on each edge.
    if (hw > 1 && hh > 1) {
        engine::DrawNode* hole = engine::DrawNode::create();
        hole->drawRect(engine::Point(-hw, -hh), engine::Point(hw, hh), fill);
        hole->setPosition(engine::Point(x + w / 2, y + h / 2));
        clip->setStencil(hole);
    } else if (hw > 1) {
        std::vector<engine::Point> circle;
        circle.reserve(kCirclePoints);
        for (int i = 0; i < kCirclePoints; ++i) {
            const float angle = static_cast<float>(i) * kCircleStep;
            circle.emplace_back(static_cast<float>(hw) * std::cos(angle), static_cast<float>(hw) * std::sin(angle));
        }
        engine::DrawNode* hole = engine::DrawNode::create();
        hole->drawPolygon(circle.data(), circle.size(), fill);
        // The circle sits half its width above the rectangle's origin, as the steps expect.
        hole->setPosition(engine::Point(x + w / 2, y + w / 2));
        clip->setStencil(hole);
    }
    dimLayer->addChild(clip);
}

void TutoLayer::hideTuto() {
    setVisible(false);
}

void TutoLayer::cleanTutoStatus() {
    setVisible(false);
    // With -1 ccTouchBegan takes its default branch, so the hidden overlay no longer claims
    // touches or advances steps.
    hotType = -1;
}

void TutoLayer::hideTutoBg() {
    // Only hidden, so showTutoBg can find it by its tag and show it again.
    if (engine::Node* loading = getChildByTag(kLoadingPictureTag)) loading->setVisible(false);
}

void TutoLayer::showOverlay() {
    setVisible(true);
}

// --- touches ----------------------------------------------------------------------------------------

bool TutoLayer::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!CustomerLayer::ccTouchBegan(touch, event)) return false;
    // The posted event or the next step may take the overlay off its parent; this reference keeps
    // it alive until the method returns.
    engine::Retained<TutoLayer> keep(this);
    // showNextStep can overwrite hotType through showTuto, and the return value has to answer for
    // the step that was touched.
    const int type = hotType;
    switch (type) {
        case 0:
        case 1: {
            // A touch beside the hot rectangle is claimed and does nothing, so the player cannot
            // press what lies under the shade.
            if (!hotRect.containsPoint(touch->getLocation())) return true;
            // Copied, since a handler of this very event may move to another step and replace the
            // field while the name is still in use.
            const std::string click = clickEventName;
            if (!click.empty()) post(click);
            director()->showNextStep();
            // Type 1 claims the touch for the overlay; type 0 declines it, so the control under
            // the hole can receive the same touch.
            return type == 1;
        }
        case 2:
        case 3: {
            const std::string click = clickEventName;
            if (!click.empty()) post(click);
            director()->showNextStep();
            return true;
        }
        default:
            // Type 4 and the hidden types leave touches to the game; such steps advance through
            // notifications or other code.
            return false;
    }
}

// --- skip and lesson end ----------------------------------------------------------------------------

void TutoLayer::menuCallback(engine::Object* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kSkipTag) return;
    game()->showCommonMessage(getLocalizedString("IS_SKIP_TUTO", "是否跳过新手教程"), this,
                              dialog_selector(TutoLayer::dialogBtnClik), 2);
}

void TutoLayer::dialogBtnClik(int button) {
    if (button != 1) return;
    // With a real player parked, or from stage 1000 on, skipping leads back to the lessons list.
    // Otherwise, as at stage 420 with nobody parked, the player still has to choose a hero, which
    // quitTuToBattle asks for.
    if (game()->parkedPlayer || director()->stage >= 1000) {
        dialogBtnClik1(0);
        return;
    }
    engine::Retained<TutoLayer> keep(this);
    director()->cleanTutoStatus();
    hideTutoBg();
    // Called directly and not through quitBattleListener: the stage is already 9999 here, so that
    // listener's lesson test would refuse.
    quitTuToBattle(nullptr);
}

void TutoLayer::continueDialog(engine::Object*) {
    const LessonEnd* end = lessonEnd(director()->stage);
    // Stored when the dialog opens, before an answer, so the lesson counts as reached whichever
    // button is pressed.
    if (end && end->setting) {
        engine::UserDefault& settings = engine::UserDefault::getInstance();
        settings.setIntegerForKey(end->setting, 1);
        settings.flush();
    }
    const std::string text = end ? getLocalizedString(end->key, end->text) : std::string();
    game()->showCommonMessage(text, this, dialog_selector(TutoLayer::dialogBtnClik1), 4);
}

void TutoLayer::dialogBtnClik1(int button) {
    engine::Retained<TutoLayer> keep(this);
    // Read before cleanTutoStatus sets the stage to 9999, for which no row exists. From 3500, OK
    // posts SHOW_HOME_VIEW and then SHOW_HOME_PK_VIEW; button 0 opens the lessons list instead.
    const int stage = director()->stage;
    director()->cleanTutoStatus();
    hideTutoBg();
    post("SHOW_HOME_VIEW");
    if (button == 0) {
        showSelectDialog(nullptr);
        return;
    }
    if (const LessonEnd* end = lessonEnd(stage)) post(end->next);
}

void TutoLayer::showSelectDialog(engine::Object*) {
    // Repeated here because the list can also be asked for by TUTO_SHOW_SELECT_DIALOG, without
    // dialogBtnClik1 having posted it.
    post("SHOW_HOME_VIEW");
    engine::Node* windows = game()->windowLayer;
    if (!windows) {
        engine::log(engine::LogLevel::Warning, "tutorial overlay: no window layer for the lessons list");
        return;
    }
    SelectTutoView* list = SelectTutoView::create(kListPriority);
    if (!list) return;
    list->initWithType(1);
    windows->addChild(list, kListZOrder);
}

void TutoLayer::onSuccCallBack(orn::OrnASObject* reply, std::string) {
    // removeFromParent below may drop the last other reference, so the overlay is held until the
    // method ends.
    engine::Retained<TutoLayer> keep(this);
    // When no player can be made from the reply, the host player stays as it was and the rest
    // still runs.
    if (orn::Player* player = orn::Player::generateByAmf(reply)) game()->setHostPlayer(player);
    if (game()->fightRunning) {
        game()->fightMode = 10;
        game()->quitChapter(-1, true);
    }
    auto* scene = dynamic_cast<HelloWorld*>(game()->mainScene);
    if (scene) scene->removeAllAnimation();
    post("SHOW_HOME_VIEW");
    if (scene) scene->tabBarChange(0);
    removeFromParent();
    director()->freezeMoveTimer = false;
    director()->aiMoveRunning = false;
    // Comes last, after the new host player is set, a running fight is left and both battle flags
    // are cleared, since it may start a lesson of its own.
    director()->checkTutoStage();
}

void TutoLayer::onFailCallBack(orn::GameError* error, std::string) {
    // A null error still brings up the message, with empty text.
    game()->showCommonMessage(error ? error->errorMessage : std::string(), 0);
}

// --- handlers of the lessons ------------------------------------------------------------------------

void TutoLayer::startFirstFight(engine::Object*) {
    TutoHelper* tutorial = director();
    // Starting swaps the host player for the sandbox one, so a stray or repeated notification must
    // not get through: the fight lesson has to be at its third step with no fight running.
    if (!inFightLesson() || tutorial->stepIndex != kFirstFightStep || game()->fightRunning) {
        engine::log(engine::LogLevel::Info, "tutorial overlay: TUTO_START_FIRST_FIGHT outside its step, ignored");
        return;
    }
    hideTutoBg();
    ChapterConfig* chapter = firstChapter();
    // The sandbox player is made only when there is a chapter to play.
    orn::Player* sandbox = chapter ? tutorial->createPlayerTuto() : nullptr;
    if (!chapter || !sandbox || !sandbox->getMainPlayerHero()) {
        engine::log(engine::LogLevel::Warning,
                    "tutorial overlay: no first chapter or no sandbox hero; the fight lesson ends");
        // Ends the lesson just as if the player had confirmed the skip question.
        dialogBtnClik(1);
        return;
    }
    // Mode, chapter and host player are all set before onStartPVESucc, so that the fight starts
    // with the sandbox hero in the tutorial chapter.
    game()->fightMode = 0;
    game()->setCurrentChapter(chapter);
    game()->setHostPlayer(sandbox);
    // The factory's node is autoreleased; the fight start only reads it.
    game()->onStartPVESucc(orn::OrnASObject::objectWithString("TUTOFIGHT", orn::kStringLength));
    tutorial->freezeMoveTimer = true;
}

void TutoLayer::needAnMoveListener(engine::Object*) {
    TutoHelper* tutorial = director();
    if (!tutorial->isInTuto() || !game()->fightRunning || !currentBattle("TUTO_START_AI_MOVE")) {
        engine::log(engine::LogLevel::Info, "tutorial overlay: TUTO_START_AI_MOVE outside a lesson's battle");
        return;
    }
    // endDemonstration clears only aiMoveRunning, so the move timer stays stopped after the
    // demonstration drag until other code releases it.
    tutorial->freezeMoveTimer = true;
    tutorial->aiMoveRunning = true;
}

void TutoLayer::showBallAttribute(engine::Object*) {
    removePicture();
    picture = packagePicture(kBallPicture);
    if (!picture) return;
    picture->setPosition(engine::Point(160, isIphone5() ? 284 : 240));
    addChild(picture);
}

void TutoLayer::showTutoBg(engine::Object*) {
    // The picture is created once and found again by its tag, so repeated notifications do not
    // stack copies.
    if (engine::Node* loading = getChildByTag(kLoadingPictureTag)) {
        loading->setVisible(true);
        return;
    }
    engine::Sprite* loading = packagePicture(kLoadingPicture);
    if (!loading) return;
    const engine::Size window = windowSize();
    loading->setPosition(engine::Point(window.width / 2, window.height / 2));
    scaleNodeToSize(loading, window.width, window.height);
    addChild(loading, kLoadingPictureZ, kLoadingPictureTag);
}

void TutoLayer::hideTutoBgListener(engine::Object*) {
    hideTutoBg();
}

void TutoLayer::showHeroAttribute(engine::Object*) {
    // The hero choice takes the place of the ball picture, so the two are not shown together.
    removePicture();
    SelectHeroView* choice = SelectHeroView::create(0);
    if (!choice) return;
    addChild(choice, kHeroChoiceZ);
    choice->initShowHeroForTuto();
}

void TutoLayer::quitBattleListener(engine::Object* object) {
    // Without this test a stray notification would end a battle that does not belong to the
    // lesson.
    if (!inFightLesson()) {
        engine::log(engine::LogLevel::Info, "tutorial overlay: TUTO_QUIT_BATTLE outside the fight lesson");
        return;
    }
    quitTuToBattle(object);
}

void TutoLayer::quitTuToBattle(engine::Object*) {
    game()->quitChapter(1, false);
    // With a real player parked there is nothing more to do. Otherwise the host may be the sandbox
    // player, so it is cleared and the hero choice is requested.
    if (game()->parkedPlayer) return;
    game()->setHostPlayer(nullptr);
    post("TUTO_ENTER_SELECT_HERO");
}

void TutoLayer::openGachaSucc(engine::Object*) {
    // The step waits for the result of an action, so this notification advances it instead of a
    // touch; the two handlers below work the same way.
    director()->showNextStep();
}

void TutoLayer::saveHeroEquipSUcc(engine::Object*) {
    director()->showNextStep();
}

void TutoLayer::enhanceSucc(engine::Object*) {
    director()->showNextStep();
}

void TutoLayer::removePicture() {
    if (picture) picture->removeFromParent();
    // Cleared because the sprite may be destroyed once its parent lets go, and showTuto tests this
    // pointer at every step.
    picture = nullptr;
}
