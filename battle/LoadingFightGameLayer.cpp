/*
 * Leads from the start of a fight to the battle layer in phases. init draws the screen and
 * requests the files; the last answer goes to downloadSucc, which either opens the retry dialog or
 * calls loadNeedImage. The last texture callback then goes straight to loadGameInfoSucc or, for an
 * online fight, to waitOnlineOpp, after which update polls for the opponent. phase_ decides
 * whether update polls, and the progress label is looked up by tag so that a late answer can find
 * it gone.
 */
#include "battle/LoadingFightGameLayer.h"

#include <cmath>

#include "app/GameData.h"
#include "app/ScreenRoles.h"
#include "battle/BattleOnlineController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "data/GameConfig.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SoldierConfig.h"
#include "data/SystemTipsConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "ui/kit/Fonts.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/CustomerRandom.h"
#include "util/I18nManager.h"

namespace {

// Pictures, offsets from the centre of the visible area.
const char* const kBackground = "ui/loading/load_background.jpg";
const char* const kGameBackground = "ui/loading/loadingGameBg.jpg";
const engine::Point kGameBackgroundAt(0, 15);
const char* const kTipBackground = "ui/loading/loadingTipBg.png";
const engine::Point kTipBackgroundAt(0, -120);
const char* const kNowLoading = "ui/common/nowloading.png";
const engine::Size kNowLoadingSize(158, 23);
const engine::Point kNowLoadingAt(0, -80);
// The loading clip.
const char* const kClipStage = "tools";
const char* const kClipName = "loading";
constexpr float kClipScale = 0.5f;
const engine::Point kClipAtTall(0, 44);
constexpr int kForever = -1;
constexpr float kNormalSpeed = 1.0f;
// The progress text.
constexpr float kProgressWidth = 173;
const engine::Point kProgressAt(0, 12);
const engine::Color3B kProgressColour(159, 77, 40);
// The tip label: half the window, then 120 lower.
constexpr float kTipBelowCentre = 120;
constexpr float kTipWidth = 200;
constexpr float kTipFontSize = 12;
const engine::Color3B kTipColour(255, 199, 40);
constexpr float kTipSeconds = 5;
// The wait for the opponent.
constexpr float kWaitFontSize = 16;
constexpr float kWaitMaxWidth = 160;
const engine::Point kWaitAt(0, 20);
const engine::Color3B kWaitColour(200, 77, 40);
constexpr int kWaitZ = 10;
// The battle sits above every touch of the screen.
constexpr int kBattlePriorityBelow = 1000;
// The part of the preload that is the same for every fight; loadNeedImage appends the chapter
// picture and one sheet per fighter.
const char* const kBattleTextures[] = {"game/ball_game_bg.jpg", "game/fight_layer.png",
                                       "game/fightResultBg.jpg", "game/fight_time_num.png",
                                       "game/numbers.png"};

const char* const kEnterBackground = "APPLICATION_ENTER_BACKGROUP";

GameData* game() {
    return GameData::getInstance();
}

// A missing tutorial role counts as not being in the tutorial. A tutorial fight neither waits for
// an opponent nor quits when the app goes to the background, even in fight mode 1.
bool inTutorial() {
    TutorialRole* tutorial = tutorialRole();
    return tutorial && tutorial->isInTuto();
}

// The origin is added because the visible area need not start at the window's corner. The result
// can therefore differ from half the window size, which the background and the tip label use.
engine::Point visibleCentre() {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    return engine::Point(origin.x + size.width / 2, origin.y + size.height / 2);
}

engine::Point offset(const engine::Point& centre, const engine::Point& by) {
    return engine::Point(centre.x + by.x, centre.y + by.y);
}

// Visits the player's team first, then the enemy's, each in array order. A missing team and
// entries that are no Hero are skipped. Nothing removes duplicates, so a fighter type present on
// both sides puts its files in the lists twice.
template <typename Visit>
void forEachFighter(Visit visit) {
    for (engine::Array* team : {game()->ownFighters, game()->enemyFighters})
        if (team)
            for (engine::Object* object : *team)
                if (auto* hero = dynamic_cast<Hero*>(object)) visit(hero);
}

// A clip is two files with one base name: "x" adds "x.png" and "x.ani".
void addClipFiles(std::vector<std::string>& list, const std::string& name) {
    list.push_back(name + ".png");
    list.push_back(name + ".ani");
}

}  // namespace

LoadingFightGameLayer::LoadingFightGameLayer() = default;

LoadingFightGameLayer::~LoadingFightGameLayer() {
    engine::NotificationCenter::getInstance().removeAllObservers(this);
}

bool LoadingFightGameLayer::init() {
    if (!CustomerLayer::init()) return false;
    engine::NotificationCenter::getInstance().addObserver(
        this, callfuncO_selector(LoadingFightGameLayer::onAppEnterBackGroup), kEnterBackground);
    GameData* state = game();
    // With a fight already marked as running the layer stays bare: no pictures, no download, no
    // timers. Creation still succeeds, and the observer above is registered in both cases.
    if (state->fightRunning) return true;
    state->fightDetail.clear();
    // Runs before initLoadBG makes its sprites, so what is dropped belongs to earlier screens and
    // not to this one.
    engine::TextureCache::getInstance().removeUnusedTextures();
    // The labels must exist before the download starts, because showProgress silently drops a text
    // whose label is not there.
    initLoadBG();
    downLoadNeedRes();
    state->fightRunning = true;
    return true;
}

// Children are added back to front: at equal z a later child is drawn over an earlier one, so the
// order of the calls is the layering.
void LoadingFightGameLayer::initLoadBG() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Point centre = visibleCentre();
    if (engine::Sprite* background =
            addPicture(kBackground, engine::Point(window.width / 2, window.height / 2))) {
        const engine::Size size = background->getContentSize();
        // Each axis is stretched on its own to fill the window, without keeping the aspect ratio:
        // a 640 x 960 picture in a 320 x 568 window scales by 0.5 and about 0.59. An empty size is
        // skipped to avoid dividing by zero.
        if (size.width != 0 && size.height != 0) {
            background->setScaleX(window.width / size.width);
            background->setScaleY(window.height / size.height);
        }
    }
    addPicture(kGameBackground, offset(centre, kGameBackgroundAt));
    addPicture(kTipBackground, offset(centre, kTipBackgroundAt));
    if (engine::Sprite* picture = addPicture(kNowLoading, offset(centre, kNowLoadingAt)))
        picture->setContentSize(kNowLoadingSize);

    engine::Node* loaded = QFResourceCenter::sharedInstance()->loadTaxAniNode(kClipStage, false);
    if (auto* stage = dynamic_cast<QFXMovieClipStage*>(loaded)) {
        if (QFXMovieClipInstance* clip = stage->createMovieClipInstanceByName(kClipName)) {
            clip->setScale(kClipScale);
            clip->setPosition(offset(centre, game()->tallScreen ? kClipAtTall : engine::Point(0, 0)));
            clip->setRepeat(kForever);
            clip->setAccelerate(kNormalSpeed);
            clip->setTag(kClipName);
        }
        addChild(stage);
    } else {
        engine::log(engine::LogLevel::Warning, "battle loading: no \"%s\" clip stage", kClipStage);
    }

    const int language = orn::I18nManager::instance()->getCurLanguage();
    const float progressSize = language != 0 && language != 10 ? 14 : 12;
    engine::LabelTTF* progress = engine::LabelTTF::create(
        "", FONT_ZH_USE, progressSize, engine::Size(kProgressWidth, 0), engine::TextHAlignment::Center);
    progress->setColor(kProgressColour);
    progress->setPosition(offset(centre, kProgressAt));
    progress->setTag(kProgressTag);
    addChild(progress);
    showProgress("ResourceDownloading_1", "更新资源中...(%d/%d)", 0, static_cast<int>(resources_.size()));

    tipLabel_ = engine::LabelTTF::create("", FONT_ZH_USE, kTipFontSize, engine::Size(kTipWidth, 0),
                                         engine::TextHAlignment::Center);
    tipLabel_->setColor(kTipColour);
    tipLabel_->setPosition(window.width / 2, window.height / 2 - kTipBelowCentre);
    addChild(tipLabel_);
    showRandomTip();
}

// Resets the counters and lists the chapter picture, then each fighter's clip and the files of its
// skills. A fighter with one skill that needs a soldier and has both an animation and a sound adds
// 2 + 2 + 2 + 1 + 1 = 8 entries.
void LoadingFightGameLayer::downLoadNeedRes() {
    phase_ = kPhaseResources;
    texturesToLoad_ = 0;
    texturesLoaded_ = 0;
    resources_.clear();
    resources_.push_back(GameLayer::chapterPictureName());
    forEachFighter([this](Hero* hero) {
        addClipFiles(resources_, hero->getAniName());
        engine::Array* skills = hero->getSkillList();
        // Ends only this fighter's visit; its clip files are already listed and the next fighter
        // follows.
        if (!skills) return;
        for (engine::Object* object : *skills) {
            auto* skill = dynamic_cast<Skill*>(object);
            SkillConfig* kind = skill ? skill->getConfig() : nullptr;
            if (!kind) continue;
            resources_.push_back(kind->getIcon());
            resources_.push_back(kind->getNameImage());
            // Zero or less means the skill needs no soldier. An id without a row is only logged,
            // so the rest of the list is still requested.
            if (skill->needSoldierId() > 0) {
                auto* soldier = dynamic_cast<SoldierConfig*>(
                    GameConfig::getConfig("SoldierConfig", skill->needSoldierId()));
                if (soldier)
                    addClipFiles(resources_, soldier->getAni());
                else
                    engine::log(engine::LogLevel::Warning, "battle loading: no soldier row %d",
                                skill->needSoldierId());
            }
            // An empty name stands for no file. Listing it would raise the total that the provided
            // files must match.
            if (!kind->getAniName().empty()) resources_.push_back(kind->getAniName());
            if (!kind->getSoundName().empty()) resources_.push_back(kind->getSoundName());
        }
    });
    requestResources();
    // update runs from here on, but returns at once until phase_ reaches kPhaseWaitingOpponent.
    scheduleUpdate();
    schedule(schedule_selector(LoadingFightGameLayer::updateTipInfo), kTipSeconds);
}

// Requests the whole list, on a retry as well. The callback holds a retained reference, so the
// layer stays alive for late answers even if the scene has already dropped it.
void LoadingFightGameLayer::requestResources() {
    engine::Retained<LoadingFightGameLayer> self(this);
    QFResourceCenter::sharedInstance()->loadResource(
        resources_, 0,
        [self](const std::vector<std::string>& provided, int index, int total, int) {
            self->onResourceAnswered(provided, index, total);
        },
        nullptr);
}

// index counts from 0, so with 12 files index 11 is the last answer. Twelve provided names then
// mean success, eleven mean downloadSucc(false). This relies on the highest index being answered
// last.
void LoadingFightGameLayer::onResourceAnswered(const std::vector<std::string>& provided, int index,
                                               int total) {
    showProgress("ResourceDownloading_1", "更新资源中...(%d/%d)", index + 1, total);
    if (index + 1 == total) downloadSucc(static_cast<int>(provided.size()) == total);
}

void LoadingFightGameLayer::downloadSucc(bool ok) {
    if (ok) {
        phase_ = kPhaseTextures;
        loadNeedImage();
        return;
    }
    // One dialog at a time: the flag stays set until dialogBtnClik, so another failed answer does
    // not stack a second one.
    if (retryDialogShown_) return;
    retryDialogShown_ = true;
    game()->showCommonMessage(
        getLocalizedString("DownLoad_Resource_Fail", "部分下载资源失败，是否重新下载？"), this,
        dialog_selector(LoadingFightGameLayer::dialogBtnClik), COMMON_INFO_DIALOG_STYLE_OK_CANCEL);
}

// Button 1 repeats the request with the list already built; any other button leaves the fight,
// online through its controller and otherwise through quitChapter. The flag is cleared first so
// that a retry that fails again can open the dialog anew.
void LoadingFightGameLayer::dialogBtnClik(int button) {
    retryDialogShown_ = false;
    if (button == 1) {
        requestResources();
        return;
    }
    if (game()->fightMode == 1)
        BattleOnlineController::current()->QuitFromFight();
    else
        game()->quitChapter(-1, true);
}

// Five fixed pictures, the chapter picture and one sheet per fighter: three against three makes 12
// requests. Repeated paths are requested and counted again.
void LoadingFightGameLayer::loadNeedImage() {
    std::vector<std::string> textures(std::begin(kBattleTextures), std::end(kBattleTextures));
    textures.push_back(GameLayer::chapterPictureName());
    forEachFighter([&textures](Hero* hero) { textures.push_back(hero->getAniName() + ".png"); });
    // Both counters must be set before the first request, since a texture already in the cache can
    // call back at once and loadingCallBack compares against the total.
    texturesToLoad_ = static_cast<int>(textures.size());
    texturesLoaded_ = 0;
    for (const std::string& path : textures)
        engine::TextureCache::getInstance().addImageAsync(
            path, this, callfuncO_selector(LoadingFightGameLayer::loadingCallBack));
}

// Counts calls without looking at the texture, so the total is reached once every request has
// called back.
void LoadingFightGameLayer::loadingCallBack(engine::Object*) {
    ++texturesLoaded_;
    showProgress("ResourceDownloading", "加载资源中...(%d/%d)", texturesLoaded_, texturesToLoad_);
    // A screen the main scene took down while the loads ran builds no battle.
    if (texturesLoaded_ != texturesToLoad_ || !isRunning()) return;
    if (game()->fightMode != 1 || inTutorial())
        loadGameInfoSucc();
    else
        waitOnlineOpp();
}

// The phase is set first so that update can poll from the next frame. The opponent is also checked
// right here; if already ready, the battle starts within this call and no waiting text is made.
void LoadingFightGameLayer::waitOnlineOpp() {
    phase_ = kPhaseWaitingOpponent;
    BattleOnlineController* online = BattleOnlineController::current();
    online->sendIJoinGameSuccReq();
    if (online->isOpponentReady()) {
        loadGameInfoSucc();
        return;
    }
    engine::LabelTTF* waiting = engine::LabelTTF::create(
        getLocalizedString("WaitingForTarget", "等待对手中......"), FONT_ZH_USE, kWaitFontSize);
    waiting->setColor(kWaitColour);
    const engine::Point centre = visibleCentre();
    waiting->setPosition(offset(centre, kWaitAt));
    const float width = waiting->getContentSize().width;
    // Shrinks a long translation in proportion: a text 200 wide gets floor(16 * 160 / 200) = 12.
    // Rounding down keeps it from ending up above the limit.
    if (width > kWaitMaxWidth) waiting->setFontSize(std::floor(kWaitFontSize * kWaitMaxWidth / width));
    addChild(waiting, kWaitZ);
    // Moves the progress text from 12 above the centre to the centre, leaving room for the waiting
    // text 20 above it.
    if (engine::Node* progress = getChildByTag(kProgressTag)) progress->setPosition(centre);
}

// An offline fight goes from kPhaseTextures straight to kPhaseBattle, so the online controller is
// not asked for anything here.
void LoadingFightGameLayer::update(float) {
    if (phase_ < kPhaseWaitingOpponent || phase_ == kPhaseBattle) return;
    if (BattleOnlineController::current()->isOpponentReady()) loadGameInfoSucc();
}

// The phase changes first, which keeps update from starting a second battle. Removing the children
// also takes the tip label away, so its plain pointer has to be cleared; showRandomTip tests it.
void LoadingFightGameLayer::loadGameInfoSucc() {
    phase_ = kPhaseBattle;
    unscheduleAllSelectors();
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    tipLabel_ = nullptr;
    // With this screen at priority -100 the battle gets -1100; the lower number is served first.
    GameLayer* battle = GameLayer::create(getTouchPriority() - kBattlePriorityBelow);
    if (!battle) {
        engine::log(engine::LogLevel::Error, "battle loading: the battle layer could not be made");
        return;
    }
    addChild(battle);
    // Published before initWithRandom, so whatever that call sets up can already find the battle
    // through the game state.
    game()->battleLayer = battle;
    CustomerRandom* random = new CustomerRandom();
    random->autorelease();
    // A fraction of the clock value is cut off, 1234.9 seeding as 1234, so battles started within
    // the same whole unit share a seed.
    random->seed = static_cast<uint32_t>(static_cast<int>(game()->now()));
    battle->initWithRandom(random);
}

void LoadingFightGameLayer::updateTipInfo(float) {
    showRandomTip();
}

// Sending the app to the background gives up an online fight. The layer stays on as the battle's
// parent and keeps its registration, so this holds during the battle as well as while loading.
void LoadingFightGameLayer::onAppEnterBackGroup(engine::Object*) {
    if (game()->fightMode == 1 && !inTutorial()) BattleOnlineController::current()->QuitFromFight();
}

engine::Sprite* LoadingFightGameLayer::addPicture(const char* file, const engine::Point& at) {
    engine::Sprite* picture = engine::Sprite::create(file);
    if (!picture) return nullptr;
    picture->setPosition(at);
    addChild(picture);
    return picture;
}

// The lookup by tag makes a late call harmless: once the children are removed there is no label,
// and nothing happens.
void LoadingFightGameLayer::showProgress(const char* key, const char* defaultText, int done, int total) {
    if (auto* progress = dynamic_cast<engine::LabelTTF*>(getChildByTag(kProgressTag)))
        progress->setString(formatLocalized(key, defaultText, done, total));
}

// Without a tip to show, the previous text stays.
void LoadingFightGameLayer::showRandomTip() {
    if (!tipLabel_) return;
    if (SystemTipsConfig* tip = SystemTipsConfig::getRandomTip()) tipLabel_->setString(tip->getContent());
}
