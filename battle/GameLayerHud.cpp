// The battle's heads-up display: HP and SP bars with their numbers, skill icons and their costs,
// using skills by touch or automatically, round and combo numbers, floating messages and the
// greyed board.
#include <algorithm>
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "battle/HpValueObject.h"
#include "battle/SkillViewController.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "net/QFResourceCenter.h"
#include "ui/kit/CustomerProgress.h"
#include "ui/kit/Fonts.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// addHudElements loads this sheet before it builds the first bar.
constexpr const char* kFrames = "game/fight_layer.plist";
// Bars and their labels ("tall" is the 568-point screen).
constexpr const char* kHpBarFrame = "hero_hp_progress.jpg";
constexpr float kHpBarLength = 122.0f;
constexpr float kPlayerHpBarX = 27.0f, kEnemyHpBarX = 294.0f, kHpBarY = 284.0f;
constexpr int kHpBarZ = 1010;
constexpr float kHpLabelSize = 16.0f;
constexpr float kPlayerHpLabelX = 82.0f, kPlayerHpLabelY = 290.0f;
// The enemy's number is anchored at its left edge, so one with four or more digits starts 10
// points further left to keep its end from running on.
constexpr float kEnemyHpLabelX = 217.5f, kEnemyHpLabelWideX = 207.5f, kEnemyHpLabelY = 281.0f;
constexpr int kEnemyHpLabelNarrowMax = 999;
constexpr int kHpLabelZ = 1011;
constexpr const char* kNumbers = "game/numbers.png";
// Cells are counted from kNumberFirst in character order: '.' is cell 0, '/' is cell 1 and '0' to
// '9' are cells 2 to 11. A text for this label may use only those characters.
constexpr float kNumberCellW = 8.0f, kNumberCellH = 16.0f;
constexpr char kNumberFirst = '.';
constexpr float kSpLabelX = 40.0f, kSpLabelTallY = 556.0f, kSpLabelY = 468.0f;
constexpr int kSpLabelZ = 5556;
constexpr const char* kSpBarFrame = "hero_ex_progress.png";
constexpr float kSpBarLength = 97.5f;
constexpr float kPlayerSpBarX = 19.5f, kPlayerSpBarTallY = 558.5f, kPlayerSpBarY = 470.5f;
constexpr int kPlayerSpBarZ = 1011;
constexpr float kEnemySpBarX = 300.5f, kEnemySpBarTallY = 557.5f, kEnemySpBarY = 469.5f;
constexpr int kEnemySpBarZ = 5555;
// Skill icons and their SP costs.
constexpr int kIconZ = 1000;
// One place for each of the first three icons, 40 points apart. addHeroSkillIcon must not index
// past them.
constexpr float kCostX[3] = {13.0f, 53.0f, 93.0f};
constexpr float kCostTallY = 524.0f, kCostY = 436.0f;
constexpr float kCostScale = 0.7f;
constexpr int kCostZ = 10102;
// Round and combo numbers on the text stage.
constexpr int kMaxShownNumber = 99;
constexpr float kRoundX = 190.0f, kRoundTallY = 498.0f, kRoundY = 410.0f;
constexpr float kComboScale = 0.5f;
// A combo number with less than 50 points left to the right edge is put at 270, and one left of 50
// is put at 50.
constexpr float kComboMinX = 50.0f, kComboMaxX = 270.0f, kComboMargin = 50.0f;
// Floating messages.
constexpr const char* kMessageFont = "Arial";
constexpr float kMessageSize = 15.0f;
constexpr float kMessageX = 160.0f, kMessageY = 300.0f, kMessageRise = 50.0f;
constexpr int kMessageZ = 10010;
constexpr float kRefusalSeconds = 0.5f;
// The tutorial releases no skill on its own up to this step.
constexpr int kTutoAutoReleaseStep = 1000;
constexpr float kShakeStep = 1.0f / 24.0f;
// Weights of red, green and blue. They add up to 1, so white keeps its full brightness when
// greyed.
const float kGrey[3] = {0.299f, 0.587f, 0.114f};

bool tall() {
    return GameData::getInstance()->tallScreen;
}

// Returns a bar at scale 0, or null when its picture can't be loaded. Callers keep the null, and
// the progress setters test for it, so a missing picture costs the bar but not the battle.
CustomerProgress* makeBar(const char* frame, float length) {
    CustomerProgress* bar = CustomerProgress::create();
    if (bar && bar->initWithImage(frame, length)) {
        bar->setCurScale(0.0f);
        return bar;
    }
    engine::log(engine::LogLevel::Warning, "battle: no picture %s, its bar is not shown", frame);
    return nullptr;
}

// May return null, after logging it; each caller tests the result before placing the label.
engine::LabelAtlas* makeNumberLabel(const std::string& text) {
    engine::LabelAtlas* label = engine::LabelAtlas::create(text, kNumbers, kNumberCellW, kNumberCellH, kNumberFirst);
    if (!label) engine::log(engine::LogLevel::Warning, "battle: no label image %s", kNumbers);
    return label;
}

// Compares whole numbers between commas, not text. In "12,3" the pieces are 12 and 3, so id 2 is
// not found, though a plain text search would find it. An empty list gives false.
bool listHolds(const std::string& list, int id) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // Empty pieces are skipped because atoi turns them into 0, which would match an id of 0.
        if (end > start && std::atoi(list.substr(start, end - start).c_str()) == id) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Builds the bars and labels afresh and can run again, since the old nodes leave the scene first.
// Bars start at 0 and the HP texts empty; setHpProgress and setEXProgress fill them in. It must
// run before addHeroSkillIcon, which does nothing until the icon lists made at the end exist.
void GameLayer::addHudElements() {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kFrames);
    const SystemConfig* config = SystemConfig::current();
    for (int side = 0; side < 2; ++side) {
        if (hpBar_[side]) hpBar_[side]->removeFromParentAndCleanup(true);
        if (spBar_[side]) spBar_[side]->removeFromParentAndCleanup(true);
        if (hpLabel_[side]) hpLabel_[side]->removeFromParentAndCleanup(true);
        // The enemy's HP label is created below only when the config asks for it. Without this
        // clearing the pointer could still name the label just removed.
        hpBar_[side] = spBar_[side] = nullptr;
        hpLabel_[side] = nullptr;
    }
    if (spLabel_) spLabel_->removeFromParentAndCleanup(true);
    spLabel_ = nullptr;

    // The assignment inside the condition is intended: the member takes the new bar or null, and
    // the placing is skipped for null.
    if ((hpBar_[0] = makeBar(kHpBarFrame, kHpBarLength))) {
        hpBar_[0]->setPosition(kPlayerHpBarX, kHpBarY);
        addChild(hpBar_[0], kHpBarZ);
    }
    if ((hpLabel_[0] = engine::LabelTTF::create("", FONT_NUM_USE_1, kHpLabelSize))) {
        hpLabel_[0]->setPosition(kPlayerHpLabelX, kPlayerHpLabelY);
        addChild(hpLabel_[0], kHpLabelZ);
    }
    if ((hpBar_[1] = makeBar(kHpBarFrame, kHpBarLength))) {
        // The same picture is mirrored, so the enemy's bar runs the opposite way to the player's.
        hpBar_[1]->setScaleX(-1.0f);
        hpBar_[1]->setPosition(kEnemyHpBarX, kHpBarY);
        addChild(hpBar_[1], kHpBarZ);
    }
    // Without a config, or with any value but 1, no label is made and setHpProgress updates the
    // enemy's bar alone.
    if (config && config->showEnermyHp == 1 && (hpLabel_[1] = engine::LabelTTF::create("", FONT_NUM_USE_1, kHpLabelSize))) {
        HeroViewController* enemy = enemyView_.get();
        // The place is chosen once, from the enemy's HP at this moment: 999 gives x 217.5 and 1000
        // gives 207.5. If there is no enemy yet, HP counts as 0 and the narrow place is used.
        const int hp = enemy && enemy->getHero() ? enemy->getHero()->getCurHp() : 0;
        hpLabel_[1]->setAnchorPoint(engine::Point(0, 0));
        hpLabel_[1]->setPosition(hp <= kEnemyHpLabelNarrowMax ? kEnemyHpLabelX : kEnemyHpLabelWideX, kEnemyHpLabelY);
        addChild(hpLabel_[1], kHpLabelZ);
    }
    // A placeholder text until the first setEXProgress for the player.
    if ((spLabel_ = makeNumberLabel("00/00"))) {
        spLabel_->setAnchorPoint(engine::Point(0, 0));
        spLabel_->setPosition(kSpLabelX, tall() ? kSpLabelTallY : kSpLabelY);
        addChild(spLabel_, kSpLabelZ);
    }
    if ((spBar_[0] = makeBar(kSpBarFrame, kSpBarLength))) {
        spBar_[0]->setPosition(kPlayerSpBarX, tall() ? kPlayerSpBarTallY : kPlayerSpBarY);
        addChild(spBar_[0], kPlayerSpBarZ);
    }
    if ((spBar_[1] = makeBar(kSpBarFrame, kSpBarLength))) {
        spBar_[1]->setScaleX(-1.0f);
        spBar_[1]->setPosition(kEnemySpBarX, tall() ? kEnemySpBarTallY : kEnemySpBarY);
        addChild(spBar_[1], kEnemySpBarZ);
    }
    // The three lists are made together, so addHeroSkillIcon can test playerIcons_ alone to know
    // that the others exist.
    playerIcons_.reset(engine::Array::create());
    enemyIcons_.reset(engine::Array::create());
    spCostLabels_.reset(engine::Array::create());
}

// --- bars ---

void GameLayer::setHpProgress(float, float newRatio, int side) {
    // The unnamed first argument is not used; the bar is set from newRatio alone. Any side other
    // than 0 means the enemy.
    const int s = side ? 1 : 0;
    if (hpBar_[s]) hpBar_[s]->setCurScale(newRatio);
    HeroViewController* fighter = (s ? enemyView_ : playerView_).get();
    // The number comes from the view's shownHp, not from the hero's current HP, so shownHp must be
    // up to date before the call. With shownHp 350 and a total of 1200 the text is "350/1200".
    if (hpLabel_[s] && fighter && fighter->getHero())
        hpLabel_[s]->setString(engine::formatString("%d/%d", fighter->shownHp, fighter->getHero()->getTotalHp()));
}

void GameLayer::setEXProgress(float, float newRatio, int side) {
    const int s = side ? 1 : 0;
    if (spBar_[s]) spBar_[s]->setCurScale(newRatio);
    HeroViewController* fighter = playerView_.get();
    // There is one SP number and it is the player's. A call for the enemy moves only the enemy's
    // bar.
    if (s == 0 && spLabel_ && fighter && fighter->getHero())
        spLabel_->setString(engine::formatString("%d/%d", fighter->shownSp, fighter->getHero()->getTotalSp()));
}

// --- skill icons ---

void GameLayer::addHeroSkillIcon(HeroViewController* fighter) {
    if (!fighter || !fighter->getHero() || !playerIcons_) return;
    const int side = fighter->getSide();
    // The cost labels belong to the player's icons, so rebuilding the enemy's icons must leave
    // them alone.
    if (side == 0) {
        for (engine::Object* object : *spCostLabels_)
            if (auto* label = dynamic_cast<engine::Node*>(object)) label->removeFromParentAndCleanup(true);
        // The labels were taken out of the scene first. Emptying the list alone would leave the
        // old costs drawn under the new ones, with nothing here to find them by.
        spCostLabels_->removeAllObjects();
    }
    engine::Array* icons = side == 0 ? playerIcons_.get() : enemyIcons_.get();
    for (engine::Object* object : *icons)
        if (auto* icon = dynamic_cast<engine::Node*>(object)) icon->removeFromParentAndCleanup(true);
    icons->removeAllObjects();
    // A fighter that joins again starts its icon list afresh.
    fighter->getSkillViews()->removeAllObjects();

    engine::Array* skills = fighter->getHero()->getSkillList();
    // The old icons are already gone at this point, so a hero without a skill list ends up with
    // none.
    if (!skills) return;
    // Counts the icons made, not the places in the skill list: if the second of three entries
    // yields no icon, the third gets index 1. This keeps the index equal to the icon's position in
    // both lists filled below, which skillAreaCheck and useSkill depend on.
    int index = 0;
    for (engine::Object* object : *skills) {
        auto* skill = dynamic_cast<Skill*>(object);
        if (!skill) continue;
        SkillViewController* icon = SkillViewController::create(skill, index, fighter);
        if (!icon) continue;
        // The icon goes to three places: the HUD's list for touch tests, the fighter's list that
        // useSkill indexes, and the scene for drawing. The first two must be filled in the same
        // order.
        icons->addObject(icon);
        fighter->addSkillView(icon);
        addChild(icon, kIconZ);
        // kCostX has three entries, so a fourth icon is shown without a cost rather than reading
        // past the array.
        if (side == 0 && index < 3) {
            if (engine::LabelAtlas* cost = makeNumberLabel(std::to_string(icon->needSp()))) {
                cost->setScale(kCostScale);
                cost->setPosition(kCostX[index], tall() ? kCostTallY : kCostY);
                addChild(cost, kCostZ);
                spCostLabels_->addObject(cost);
            }
        }
        ++index;
    }
}

namespace {

// Lights the icon when the owner's SP covers the cost and no board shape is still awaited. SP
// equal to the cost is enough: 30 SP lights a skill that costs 30. An icon without an owner or
// hero is judged as having 0 SP.
void refreshIcon(SkillViewController* icon) {
    HeroViewController* owner = icon->getOwner();
    const int sp = owner && owner->getHero() ? owner->getHero()->getCurSp() : 0;
    if (sp >= icon->needSp() && !icon->waitingForShape) {
        icon->skillIconAvailable();
    } else {
        icon->skillIconUnavailable();
    }
}

}  // namespace

// Sets the look of every icon of the fighter. Waiting in the queue comes before being affordable,
// so a queued skill keeps its waiting look even when the SP left no longer covers its cost.
// spChange calls this after each change.
void GameLayer::updateHeroSkillIcon(HeroViewController* fighter) {
    if (!fighter) return;
    engine::Array* queue = fighter->getSkillToUse();
    for (engine::Object* object : *fighter->getSkillViews()) {
        auto* icon = dynamic_cast<SkillViewController*>(object);
        if (!icon || !icon->getSkill()) continue;
        SkillViewController* queued = nullptr;
        for (engine::Object* waiting : *queue) {
            auto* candidate = dynamic_cast<SkillViewController*>(waiting);
            // Matched by the skill's gid rather than by pointer, so another view object of the
            // same skill also counts as queued.
            if (candidate && candidate->getSkill() && candidate->getSkill()->gid == icon->getSkill()->gid) {
                queued = candidate;
                break;
            }
        }
        if (queued) {
            queued->skillIconWaitToUse();
        } else {
            refreshIcon(icon);
        }
    }
}

// Refreshes one icon from SP and the awaited shape, without looking at the queue. A board-shape
// skill that is not an icon view is ignored.
void GameLayer::updateSingleSkillIcon(BoardShapeSkill* skill) {
    if (auto* icon = dynamic_cast<SkillViewController*>(skill)) refreshIcon(icon);
}

// Changes the hero's SP only for the player's fighter. For the enemy, or an amount of 0, nothing
// is added or taken, but the animation call and the icon refresh still run with 0.
void GameLayer::spChange(int amount, HeroViewController* fighter, int op) {
    if (!fighter) return;
    int applied = 0;
    if (fighter == playerView_.get() && amount != 0) {
        // The animation gets the value the hero reports back, not the amount asked for; no report
        // counts as 0. Any op other than kOptAdd takes SP away.
        HpValueObject* change = op == kOptAdd ? fighter->addCurSp(amount) : fighter->descCurSp(amount);
        applied = change ? change->getValue() : 0;
    }
    fighter->spChangeAni(static_cast<float>(applied), op, false);
    // Has to follow the SP change, because the icons are judged by the hero's current SP.
    updateHeroSkillIcon(fighter);
}

// --- using skills ---

bool GameLayer::useSkill(int index, bool showMessages) {
    // Nothing can be queued once the status has reached the start of the attack.
    if (index == -1 || status_ >= kStatusAttackStart) return false;
    HeroViewController* fighter = playerView_.get();
    if (!fighter || !fighter->getHero() || index < 0 ||
        static_cast<std::size_t>(index) >= fighter->getSkillViews()->count())
        return false;
    // The index is a position in the fighter's own list, which addHeroSkillIcon fills in step with
    // playerIcons_.
    auto* icon = fighter->getSkillViews()->at<SkillViewController>(static_cast<std::size_t>(index));
    Skill* skill = icon ? icon->getSkill() : nullptr;
    if (!skill) return false;
    const SkillConfig* config = skill->getConfig();
    // Returns false in every case, so each check below can return it directly. Only a touch shows
    // the reason; automatic use is refused silently. When several reasons apply, the player sees
    // the one checked first.
    auto refuse = [&](const char* key, const char* text) {
        if (showMessages) showLabelAni(getLocalizedString(key, text), kRefusalSeconds);
        return false;
    };
    engine::Array* queue = fighter->getSkillToUse();
    if (queue->containsObject(icon)) return refuse("ThisSkillIsWaitingForUse", "这个技能正在等待释放");
    // Type 0 excludes nothing. Otherwise two skills of one type can't wait together: with a type 2
    // skill queued, another of type 2 is refused while type 3 passes.
    if (config && config->mutexType != 0) {
        for (engine::Object* object : *queue) {
            auto* queued = dynamic_cast<SkillViewController*>(object);
            const SkillConfig* other = queued && queued->getSkill() ? queued->getSkill()->getConfig() : nullptr;
            if (other && other->mutexType == config->mutexType)
                return refuse("DonotUseSameSkill", "已经有相同类型的技能在等待释放了");
        }
    }
    const int cost = icon->needSp();
    // Tests the hero's real SP, while checkSkilAutoRelease goes by the SP on display. This check
    // is the one that decides.
    if (fighter->getHero()->getCurSp() < cost) return refuse("SPIsNotEnough", "sp点不够");
    if (icon->waitingForShape) return refuse("SkillNeedSpecialAction", "需要消除指定得图形");
    if (listHolds(roundSkills_, skill->configID))
        return refuse("UseSkillMoreThenOneTime", "技能一回合只能释放一次!");
    // The first id goes in without a comma, so 7 and then 12 give "7,12", the form listHolds
    // reads. It is recorded only after all checks have passed, so a refused skill can be tried
    // again.
    roundSkills_ += engine::formatString(roundSkills_.empty() ? "%d" : ",%d", skill->configID);
    // Queued before it is paid for: spChange ends by refreshing the icons against the queue. In
    // the opposite order this icon would be drawn by its SP instead of as waiting.
    fighter->addSkill(icon);
    spChange(cost, fighter, kOptDesc);
    return true;
}

// Goes through the player's icons in order and uses at most one skill per call.
void GameLayer::checkSkilAutoRelease() {
    const orn::Player* host = ModelContext::hostPlayer();
    // Automatic use runs while skillIsAuto is 0; any other value stops it. Without a host player
    // it goes on.
    if (host && host->skillIsAuto != 0) return;
    BattleTutorial* tutorial = BattleTutorial::current();
    // The limit itself is included: step 1000 still blocks, 1001 no longer does.
    if (tutorial->inTutorial() && tutorial->step() <= kTutoAutoReleaseStep) return;
    HeroViewController* fighter = playerView_.get();
    if (!fighter) return;
    engine::Array* icons = fighter->getSkillViews();
    engine::Array* queue = fighter->getSkillToUse();
    // A queue as long as the icon list means that no icon is left to add.
    if (icons->empty() || fighter->shownSp == 0 || queue->count() >= icons->count()) return;
    for (std::size_t i = 0; i < icons->count(); ++i) {
        auto* icon = icons->at<SkillViewController>(i);
        if (!icon || queue->containsObject(icon)) continue;
        // Stops instead of trying the next icon, so SP is not spent past a dearer skill. With 20
        // SP and costs of 30 and 10, nothing is used, although the second could be paid for.
        if (icon->needSp() > fighter->shownSp) return;
        // A refusal for another reason, such as a skill already used this round, moves on to the
        // next icon.
        if (useSkill(static_cast<int>(i), false)) return;
    }
}

// True means that the point hit a visible icon, not that a skill was used: a refused skill also
// gives true, after its message.
bool GameLayer::skillAreaCheck(const engine::Point& point) {
    if (!playerIcons_) return false;
    for (std::size_t i = 0; i < playerIcons_->count(); ++i) {
        auto* icon = playerIcons_->at<SkillViewController>(i);
        if (icon && icon->isVisible() && icon->isInSkillIconArea(point)) {
            useSkill(static_cast<int>(i), true);
            return true;
        }
    }
    return false;
}

// --- round and combo numbers ---

namespace {

// "c%d" of each digit into the tens and ones placeholders (items 1 and 2); one digit hides item 2.
void showDigits(QFXMovieClipInstance* clip, int number, const char* tensPlaceholder, const char* onesPlaceholder) {
    // Expects 0 to 99. 42 puts c4 and c2 into the two places; 7 puts c7 into the first and hides
    // the second. 100 would ask for a clip named c10.
    const int tens = number / 10, ones = number % 10;
    if (tens > 0) {
        clip->replaceMovieByName(tensPlaceholder, engine::formatString("c%d", tens), 1);
        clip->replaceMovieByName(onesPlaceholder, engine::formatString("c%d", ones), 2);
    } else {
        clip->replaceMovieByName(tensPlaceholder, engine::formatString("c%d", ones), 1);
        clip->setHiddenLayers(2, -1);
    }
}

}  // namespace

void GameLayer::showRoundAni() {
    riloAudio::AudioManager::getInstance()->playSound("round.wav");
    // Caps the member itself, not just the number shown, so later readers of round_ see 99 as
    // well.
    if (round_ > kMaxShownNumber) round_ = kMaxShownNumber;
    if (!textStage_) return;
    // Takes away the previous round number first, so that two are not drawn over each other.
    textStage_->removeMovieClipInstanceByTag("round");
    QFXMovieClipInstance* clip = textStage_->createMovieClipInstanceByName("round");
    if (!clip) return;
    clip->setPosition(engine::Point(kRoundX, tall() ? kRoundTallY : kRoundY));
    clip->setRepeat(0);
    clip->setTag("round");
    // A negative round is shown as 0, since its remainder would give a name such as "c-3".
    showDigits(clip, std::max(round_, 0), "c1", "c0");
}

void GameLayer::showCombomAni(int number, bool doubled, const engine::Point& at) {
    // Unlike showRoundAni, this caps a local copy only. Earlier combo clips are not removed
    // either, so several can be on the stage at once.
    const int shown = std::clamp(number, 0, kMaxShownNumber);
    if (!textStage_) return;
    QFXMovieClipInstance* clip = textStage_->createMovieClipInstanceByName(doubled ? "combox2" : "combo");
    if (!clip) return;
    float x = at.x;
    if (x + kComboMargin > kScreenWidth) x = kComboMaxX;
    if (x < kComboMinX) x = kComboMinX;
    clip->setPosition(engine::Point(x, at.y));
    clip->setScale(kComboScale);
    clip->setRepeat(0);
    clip->setTag("combo");
    showDigits(clip, shown, "c8", "c0");
}

// --- floating messages ---

void GameLayer::showLabelAni(const std::string& text, float duration) {
    // Shows the text at a fixed place, from where it rises 50 points during the given time.
    // useSkill reports its refusals this way.
    engine::LabelTTF* label = engine::LabelTTF::create(text, kMessageFont, kMessageSize);
    if (!label) return;
    label->setColor(engine::Color3B(0, 255, 0));
    label->setPosition(kMessageX, kMessageY);
    addChild(label, kMessageZ);
    // The steps run in order: the label removes itself once the move has ended, so no caller has
    // to keep or free it.
    label->runAction(engine::Sequence::create(
        engine::MoveTo::create(duration, engine::Point(kMessageX, kMessageY + kMessageRise)),
        engine::CallFuncN::create([this](engine::Node* node) { removeLabel(node); })));
}

// The same message at a chosen point, shifted sideways so that the text stays on the screen.
void GameLayer::showLabelAni(const std::string& text, float duration, const engine::Point& at) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, kMessageFont, kMessageSize);
    if (!label) return;
    const float half = label->getContentSize().width / 2;
    // A label 100 wide asked for at x 20 is moved to 50. The left limit is applied last, so a text
    // wider than the screen keeps its beginning in view and runs off on the right.
    const float x = std::max(half, std::min(at.x, kScreenWidth - half));
    label->setColor(engine::Color3B(0, 255, 0));
    label->setPosition(x, at.y);
    addChild(label, kMessageZ);
    // The target uses the shifted x as well; with at.x the label would drift sideways as it rises.
    label->runAction(engine::Sequence::create(
        engine::MoveTo::create(duration, engine::Point(x, at.y + kMessageRise)),
        engine::CallFuncN::create([this](engine::Node* node) { removeLabel(node); })));
}

void GameLayer::removeLabel(engine::Node* label) {
    if (label) label->removeFromParentAndCleanup(true);
}

// --- the board's colours ---

void GameLayer::changeToGray(bool grey) {
    // The two directions are not mirror images: greying touches only the stage here, while going
    // back also resets the balls' shaders.
    if (grey) {
        if (stage_) stage_->setGrey(kGrey[0], kGrey[1], kGrey[2]);
        return;
    }
    // ballParent_ is reset only if it is a batch node; any other kind of parent is left as it is.
    if (auto* batch = dynamic_cast<engine::SpriteBatchNode*>(ballParent_)) batch->setShaderProgram(nullptr);
    if (dragBall_) dragBall_->setShaderProgram(nullptr);
    // Three zero weights are how the stage's grey is switched off.
    if (stage_) stage_->setGrey(0, 0, 0);
    if (HeroViewController* fighter = playerView_.get()) fighter->grayPending = false;
}

// --- kept for the artists' effects; nothing calls them ---

BoardCellIndex GameLayer::caluCenterPoint(engine::Array* balls) {
    // Averages the columns and rows of the balls, dropping fractions: columns 1, 2 and 2 give 5 /
    // 3 = 1. Without a list, or with no ball in it, the default index is returned and the division
    // is skipped.
    BoardCellIndex centre;
    if (!balls) return centre;
    int columns = 0, rows = 0, n = 0;
    for (engine::Object* object : *balls) {
        auto* ball = dynamic_cast<BallViewController*>(object);
        if (!ball) continue;
        columns += ball->ballColumn;
        rows += ball->ballRow;
        ++n;
    }
    if (n > 0) {
        centre.column = columns / n;
        centre.row = rows / n;
    }
    return centre;
}

// Shakes the whole layer up and down. The moves of each branch add up to 0 (16 - 30 + 14, or -5 +
// 5), so the layer ends where it began, after 3/24 or 2/24 of a second.
void GameLayer::specEvent1(int strength) {
    engine::FiniteTimeAction* finish = engine::CallFunc::create([this] { speEventFinish(); });
    if (strength != 0) {
        runAction(engine::Sequence::create(engine::MoveBy::create(kShakeStep, engine::Point(0, 16)),
                                           engine::MoveBy::create(kShakeStep, engine::Point(0, -30)),
                                           engine::MoveBy::create(kShakeStep, engine::Point(0, 14)), finish));
    } else {
        runAction(engine::Sequence::create(engine::MoveBy::create(kShakeStep, engine::Point(0, -5)),
                                           engine::MoveBy::create(kShakeStep, engine::Point(0, 5)), finish));
    }
}

// Sets an absolute position, which also clears any offset left by overlapping shakes. It relies on
// the layer's normal place being the origin.
void GameLayer::speEventFinish() {
    setPosition(0, 0);
}

