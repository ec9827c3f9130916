// The round machine of the battle layer: fighters taken from both teams in turn, the move timer,
// the status table, duels, revive and quit, the online round exchange, the fight records and the
// hand-over of the outcome to the game state.
#include <json/value.h>

#include <utility>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BattleOnlineController.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "data/AreaConfig.h"
#include "data/InifiniteCave.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "data/SystemConfig.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "pvp/model/PlayData.h"
#include "ui/kit/Fonts.h"
#include "ui/particles/PPGroup.h"
#include "ui/particles/PPNode.h"
#include "util/AudioManager.h"
#include "util/I18nManager.h"

namespace {

// Where the round machine's pieces sit, in design points.
constexpr float kBoardTop = 268;
constexpr int kChapterPictureZ = 105;
constexpr int kWeatherZ = 106;
constexpr float kWeatherScale = 0.5f;
constexpr float kQuitButtonTallY = 549;
constexpr float kQuitButtonY = 461;
// Offsets are subtracted from the layer's own touch priority. The dialogs' 1000 puts them
// numerically below the quit menu's 128, so the two never share a priority.
constexpr int kQuitMenuPriorityOffset = 128;
constexpr int kDialogPriorityOffset = 1000;
constexpr float kTimeY = 368;
constexpr float kTimeLabelY = 370;
constexpr int kTimeRedBgZ = 121;
constexpr int kTimeFrameZ = 122;
constexpr int kTimeLabelZ = 1000;
constexpr float kTimePulseSeconds = 1.0f;
constexpr float kTimePulseScale = 0.5f;
constexpr float kWaitingX = 150;
constexpr float kWaitingTallY = 468;
constexpr float kWaitingY = 380;
constexpr int kWaitingZ = 9999;
constexpr int kTutoDemoZ = 1002;
constexpr const char* kTutoDemoPicture = "ui/tutorial/tutoDemoBG.png";
// Compared with idleTime_, which movePhase() adds to frame by frame and update() clears outside
// the move phase.
constexpr float kHintIdleSeconds = 3;
constexpr int kReviveItemType = 6;

// The factory lives in a function-local static, so it is built on first use and one factory serves
// all battle layers. It is empty until setDialogFactory() is called.
GameLayer::DialogFactory& dialogFactory() {
    static GameLayer::DialogFactory factory;
    return factory;
}

// The skill view of the fighter that shows that card, or null.
SkillActionView* skillViewOf(HeroViewController* fighter, const Skill* skill) {
    engine::Array* views = fighter ? fighter->getSkillViews() : nullptr;
    if (!views || !skill) return nullptr;
    for (engine::Object* object : *views) {
        auto* view = dynamic_cast<SkillActionView*>(object);
        // Cards are matched by address, so two cards with equal contents still count as different
        // skills.
        if (view && view->getSkill() == skill) return view;
    }
    return nullptr;
}

}  // namespace

// Replaces the factory for the whole process. With an empty factory openDialog() logs once per
// layer and returns null.
void GameLayer::setDialogFactory(DialogFactory factory) {
    dialogFactory() = std::move(factory);
}

// A positive bonus replaces the configured time and is not added to it: a bonus of 20 with a
// gameTime of 15 gives 20 seconds. Without a configuration the round lasts 15 seconds.
float GameLayer::roundMoveTime() const {
    const float bonus = GameData::getInstance()->moveTimeBonus;
    if (bonus > 0) return bonus;
    return config_ ? static_cast<float>(config_->gameTime) : 15.0f;
}

int GameLayer::getFightMode() const {
    return GameData::getInstance()->fightMode;
}

int GameLayer::getOnlineMatchMode() const {
    return BattleOnlineController::current()->getMatchMode();
}

int GameLayer::getTowerFloor() const {
    return BattleOnlineController::current()->getTowerFloor();
}

// Falls back to the enemy slot whenever the player's view is absent or on another side, so the
// result can be null and callers must check it.
HeroViewController* GameLayer::getHeroViewController(int side) {
    if (playerView_ && playerView_->getSide() == side) return playerView_.get();
    return enemyView_.get();
}

// --- building the battle ---

std::string GameLayer::chapterPictureName() {
    // Modes are tested from the special to the general: 1 has its own picture, other non-zero
    // modes share one, and only mode 0 looks at the chapter, with the first chapter's picture as
    // fallback.
    GameData* game = GameData::getInstance();
    if (game->fightMode == 1) return "var/chapter/pk.jpg";
    if (game->fightMode != 0) return "var/chapter/dl.jpg";
    if (game->currentChapter) return game->currentChapter->getImageName();
    return "var/chapter/1.jpg";
}

void GameLayer::addChapterPicture() {
    const std::string name = chapterPictureName();
    if (engine::Sprite* picture = addPicture(name.c_str(), 0, kBoardTop, kChapterPictureZ))
        picture->setAnchorPoint(engine::Point(0, 0));
}

// Weather exists only in mode 0 with a chapter set, and only for the stages listed in the switch;
// other stages leave weather_ untouched.
void GameLayer::addWeather() {
    GameData* game = GameData::getInstance();
    if (game->fightMode != 0 || !game->currentChapter) return;
    struct Effect {
        const char* file;
        float x, y, scale;
    };
    const float top = game->tallScreen ? kTallTop : kNormalTop;
    // Room for two effects, because stage 18 layers two files. The other listed stages fill the
    // first entry only, which is why count starts at 1.
    Effect effects[2] = {};
    int count = 1;
    switch (game->currentChapter->stage) {
        case 4:
            effects[0] = {"game/blue.pyro", kCentreX, kBoardTop, kWeatherScale};
            break;
        case 10:
        case 11:
            effects[0] = {"game/blue.pyro", kCentreX, 338, kWeatherScale};
            break;
        case 6:
            effects[0] = {"game/snow.pyro", kCentreX, top, kWeatherScale};
            break;
        case 9:
        case 12:
            effects[0] = {"game/red.pyro", kCentreX, kBoardTop, kWeatherScale};
            break;
        case 18:
            effects[0] = {"game/maopao.pyro", 20, 338, 1.0f};
            effects[1] = {"game/maopao1.pyro", kCentreX, 338, 1.0f};
            count = 2;
            break;
        default:
            return;
    }
    PPLib::PPGroup* group = PPLib::PPGroup::create();
    for (int i = 0; i < count; ++i) {
        const Effect& effect = effects[i];
        PPLib::PPNode* node = PPLib::PPNode::createWithPPFilePath(effect.file, nullptr, false);
        if (!node) {
            engine::log(engine::LogLevel::Warning, "battle: no weather %s, left out", effect.file);
            continue;
        }
        // Each node is a child of the layer, which draws it, and also an item of the group, which
        // starts them together. A file that fails to load drops only its own effect.
        node->setPosition(effect.x, effect.y);
        node->setScale(effect.scale);
        addChild(node, kWeatherZ);
        group->addItem(node, true);
    }
    weather_.reset(group);
    group->start();
}

void GameLayer::addQuitButton() {
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName("fight_menu_normal.png");
    engine::Sprite* down = engine::Sprite::createWithSpriteFrameName("fight_menu_down.png");
    engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName("fight_menu_disable.png");
    // Without its pictures the button still takes touches, on an empty item of the picture's size.
    engine::MenuItem* item = nullptr;
    if (normal) {
        item = engine::MenuItemSprite::create(normal, down, disabled, this,
                                              menu_selector(GameLayer::quitBtnCallback));
    } else {
        engine::log(engine::LogLevel::Warning, "battle: no quit button pictures, a bare button instead");
        item = engine::MenuItem::create(this, menu_selector(GameLayer::quitBtnCallback));
        item->setContentSize(engine::Size(40, 30));
    }
    engine::Menu* menu = engine::Menu::createWithItem(item);
    menu->setPosition(kCentreX, GameData::getInstance()->tallScreen ? kQuitButtonTallY : kQuitButtonY);
    // The priority is relative to the layer's, so it must be set again if the layer's priority
    // changes after this call.
    menu->setTouchPriority(getTouchPriority() - kQuitMenuPriorityOffset);
    addChild(menu, 1000);
    quitMenu_ = menu;
}

// Both indexes go back to 0 first, because getNextHeroForFight() reads them. The views are added
// hidden; update() makes them join once the initial ball drop is over.
void GameLayer::addFighters() {
    ownIndex_ = 0;
    enemyIndex_ = 0;
    for (int side = 0; side < 2; ++side) {
        HeroViewController* view = getNextHeroForFight(side);
        takeFighter(side, view);
        if (view) view->setVisible(false);
    }
}

void GameLayer::addMoveTimeDisplay() {
    timeRedBg_ = addPicture("game/time_red_bg.png", kCentreX, kTimeY, kTimeRedBgZ);
    if (timeRedBg_) {
        // ScaleBy is relative, so one second shrinks the picture to half and its reverse brings it
        // back: a two-second cycle that ends at the starting size and can repeat without drift.
        auto* pulse = engine::ScaleBy::create(kTimePulseSeconds, kTimePulseScale);
        timeRedBg_->runAction(
            engine::RepeatForever::create(engine::Sequence::createWithTwoActions(pulse, pulse->reverse())));
    }
    timeFrame_ = addFrame("fight_time_bg.png", kCentreX, kTimeY, kTimeFrameZ);
    // Digit sheet with cells of 12 by 15 starting at '0', so the label may only be given
    // characters the sheet holds. checkTime() passes whole numbers for that reason.
    timeLabel_ = engine::LabelAtlas::create("0", "game/fight_time_num.png", 12, 15, '0');
    if (timeLabel_) {
        timeLabel_->setAnchorPoint(engine::Point(0.5f, 0.5f));
        timeLabel_->setPosition(kCentreX, kTimeLabelY);
        addChild(timeLabel_, kTimeLabelZ);
    } else {
        engine::log(engine::LogLevel::Warning, "battle: no time label sheet game/fight_time_num.png");
    }
}

// Starts hidden. The waiting status shows it and the attack playback hides it again. It stays null
// if the label can't be made, so its users test it.
void GameLayer::addWaitingLabel() {
    waitingLabel_ =
        engine::LabelTTF::create(getLocalizedString("WaitingForTarget", "等待对手"), FONT_ZH_USE, 18);
    if (!waitingLabel_) return;
    waitingLabel_->setColor(engine::Color3B(255, 0, 0));
    waitingLabel_->setPosition(kWaitingX, GameData::getInstance()->tallScreen ? kWaitingTallY : kWaitingY);
    waitingLabel_->setVisible(false);
    addChild(waitingLabel_, kWaitingZ);
}

void GameLayer::initGame() {
    dragging_ = false;
    result_ = 0;
}

// --- fighters ---

HeroViewController* GameLayer::getNextHeroForFight(int side) {
    // Reads the index without advancing it: curFightEnd() increments it first when a fighter dies.
    // Null means the team is missing or used up, which callers take as the end of that side. Each
    // successful call creates a new view.
    GameData* game = GameData::getInstance();
    engine::Array* team = side == 0 ? game->ownFighters : game->enemyFighters;
    const int index = side == 0 ? ownIndex_ : enemyIndex_;
    if (!team || index < 0 || static_cast<std::size_t>(index) >= team->count()) return nullptr;
    return HeroViewController::createWithHero(team->at<Hero>(static_cast<std::size_t>(index)));
}

void GameLayer::takeFighter(int side, HeroViewController* view) {
    engine::Retained<HeroViewController>& slot = side == 0 ? playerView_ : enemyView_;
    if (slot) {
        // Nothing may still point at the fighter that goes.
        detachShowQueues();
        // The old view leaves the layer before the slot changes, as afterwards the slot would
        // already name the new fighter. The parent test covers a view that removeFighter() has
        // already taken off.
        if (slot->getParent() == this) removeChild(slot.get(), true);
    }
    slot.reset(view);
    if (!view) return;
    (side == 0 ? player_ : enemy_) = view;
    addChild(view, kFighterZ);
}

// Takes the view off the layer but leaves it in its slot, so code that runs later in the round can
// still read the beaten fighter. takeFighter() is what replaces the slot.
void GameLayer::removeFighter(int side) {
    HeroViewController* view = side == 0 ? playerView_.get() : enemyView_.get();
    if (view && view->getParent() == this) removeChild(view, true);
}

// Callers clear the matching joined flag before this call. Clearing it afterwards could wipe out a
// join that had already been reported, and kStatusJoining would wait for ever.
void GameLayer::joinFighter(HeroViewController* view) {
    if (view) view->joinBattle();
}

// Reports are matched against the views now in the slots, so one from a fighter that has been
// replaced sets no flag.
void GameLayer::heroActionFinish(HeroViewController* fighter) {
    if (fighter && fighter == playerView_.get()) playerJoined_ = true;
    if (fighter && fighter == enemyView_.get()) enemyJoined_ = true;
}

void GameLayer::initAttributeWhenHeroJoin(HeroViewController* fighter) {
    if (!fighter || !fighter->getHero()) return;
    valueScale_ = 1.0f;
    addHeroSkillIcon(fighter);
    spChange(0, fighter, 0);
    fighter->hpChangeAni(fighter->getHero()->getCurHp(), 0, false, 0);
}

// --- the per-frame step ---

void GameLayer::update(float dt) {
    GameData* game = GameData::getInstance();
    // Once the battle is handed over the game state may be taking the layer down, so no step may
    // run after handedOver_ is set.
    if (!game->fightRunning || handedOver_) return;
    // The clock runs before the switch, so a status change made on time-out is acted on in the
    // same frame.
    checkTime(dt);
    if (playerView_) playerView_->tick(dt);
    if (enemyView_) enemyView_->tick(dt);
    // Leaving the move phase drops the hint and restarts the idle count. A tutorial path in
    // progress keeps its own display.
    if (status_ != kStatusMove && tutoPathStep == 0) {
        hideMoveHint();
        idleTime_ = 0;
    }
    BattleTutorial* tuto = BattleTutorial::current();
    switch (status_) {
        case kStatusInitialDrop:
            // dropTimer_ caps the wait: the battle goes on when the balls have landed or the time
            // is spent, whichever comes first.
            if (allBallDownFinish() || dropTimer_ <= 0) {
                dropTimer_ = 0;
                playerJoined_ = false;
                enemyJoined_ = false;
                joinFighter(playerView_.get());
                joinFighter(enemyView_.get());
                resetBallPosition();
                status_ = kStatusJoining;
            } else {
                dropTimer_ -= dt;
            }
            break;
        case kStatusJoining:
            if (playerJoined_ && enemyJoined_) {
                // A replaced or revived fighter also passes through this status, so round_ counts
                // the rounds of one duel. startRound() increments it, which makes the first round
                // 1.
                round_ = 0;
                status_ = kStatusNewRound;
                // The enemy's skills are drawn here, once per join and not once per round. Online
                // fights skip the draw, as do tutorial steps below 100.
                if (game->fightMode != 1 && (!tuto->inTutorial() || tuto->step() >= 100))
                    drawEnemyRoundSkills();
            }
            break;
        case kStatusNewRound:
            if (tuto->inTutorial() && tuto->step() == 10) {
                tuto->showNextStep();
                if (!tutoDemoBg_) {
                    const float top = game->tallScreen ? kTallTop : kNormalTop;
                    tutoDemoBg_ = addPicture(kTutoDemoPicture, kCentreX, top, kTutoDemoZ);
                    if (tutoDemoBg_)
                        tutoDemoBg_->setPosition(kCentreX, top - tutoDemoBg_->getContentSize().height / 2);
                }
            }
            // Called on each frame until the round's opening actions are done; startRound() keeps
            // its one-time part from repeating.
            startRound();
            break;
        case kStatusUnused3:
            status_ = kStatusMove;
            break;
        case kStatusMove:
            movePhase(dt);
            break;
        case kStatusDissolving:
            hideTutoMove();
            if (!hasXiaoChuAction()) status_ = kStatusRefill;
            break;
        case kStatusRefill:
            // The flag is consumed before moveAction(), so one refill request leads to one call
            // however many frames this status lasts.
            if (refillPending_) {
                refillPending_ = false;
                moveAction();
            }
            break;
        case kStatusDropping:
            if (allBallDownFinish()) ballDownLoadFinish();
            break;
        case kStatusAttackStart:
            attackStart();
            break;
        case kStatusAttackPlayback:
            if (waitingLabel_) waitingLabel_->setVisible(false);
            // The round ends only when no attack action is left, so an action that never finishes
            // holds the battle here.
            if (!hasAttackAction()) status_ = kStatusRoundEnd;
            break;
        case kStatusRoundEnd:
            roundEnd();
            break;
        case kStatusEnemyTeamBeaten:
            // In mode 4 beating the enemy team leads to the next wave if there is one; in other
            // modes the battle ends.
            if (game->fightMode == 4) {
                nextInifiFight();
            } else {
                status_ = kStatusEnd;
            }
            break;
        case kStatusFightOver:
            status_ = kStatusEnd;
            break;
        case kStatusRevive:
            // Runs on each frame while this status lasts; the open dialog itself stops
            // showReliveDialog() from making a second one.
            showReliveDialog();
            break;
        case kStatusWaitingForOpponent:
            // Counting stops at zero, but the status and the label stay, since the online
            // controller is then expected to end the match.
            if (oppWait_ > 0) checkOppTimeOut(dt);
            if (waitingLabel_) waitingLabel_->setVisible(true);
            break;
        case kStatusTutoDemoDrag:
            showAIMoveBallStart();
            break;
        case kStatusEnd:
            endOfBattle();
            break;
        default:
            break;
    }
}

void GameLayer::drawEnemyRoundSkills() {
    Hero* hero = enemyView_ ? enemyView_->getHero() : nullptr;
    engine::Array* skills = hero ? hero->getSkillList() : nullptr;
    if (!skills) return;
    for (engine::Object* object : *skills) {
        auto* skill = dynamic_cast<Skill*>(object);
        if (!skill) continue;
        const int draw = random_->rand_int(100);
        // The number is drawn before the skill's kind is checked, so each skill consumes one
        // number from random_ whether or not it can fire. With a rate of 30 a draw of 29 passes
        // and 30 does not.
        if (draw < skill->rate && skill->isRoundReleaseSkill()) {
            if (SkillActionView* view = skillViewOf(enemyView_.get(), skill)) enemyView_->addSkill(view);
        }
    }
}

void GameLayer::checkTime(float dt) {
    // This relies on the numeric order of the status values: the clock runs from kStatusUnused3 to
    // kStatusDropping. A status inserted between them would be timed too. Outside that range the
    // label shows the full round time.
    if (status_ < kStatusUnused3 || status_ > kStatusDropping) {
        if (timeLabel_) timeLabel_->setString(std::to_string(static_cast<int>(roundMoveTime())));
    } else {
        if (moveTime_ > 0) {
            if (timeLabel_) timeLabel_->setVisible(true);
            if (timeRedBg_) timeRedBg_->setVisible(true);
            if (timeFrame_) timeFrame_->setVisible(true);
            if (!BattleTutorial::current()->timerPaused()) {
                moveTime_ -= dt;
                // Clamped to exactly 0 because the time-out below tests for equality: with 0.01
                // left and a step of 0.016 the value would otherwise be -0.006 and the time-out
                // would be missed.
                if (moveTime_ < 0) moveTime_ = 0;
            }
            // The cast cuts the fraction off, so 14.9 shows as 14 and the last second shows as 0.
            if (timeLabel_) timeLabel_->setString(std::to_string(static_cast<int>(moveTime_)));
        }
        if (moveTime_ == 0) {
            if (timeLabel_) timeLabel_->setVisible(false);
            if (timeRedBg_) timeRedBg_->setVisible(false);
            if (timeFrame_) timeFrame_->setVisible(false);
            // With a ball held or a later status reached, the running move has to be closed.
            // Otherwise nobody moved, and the board is checked as it stands once no ball-changing
            // skill is pending. This branch repeats each frame while the time is 0 and the status
            // stays in the timed range.
            if (status_ >= kStatusDragSwapped || dragging_) {
                timeUpForBallMove();
            } else if (!checkHasBallChangeSkillInHero(dt)) {
                check();
            }
        }
    }
    // The gray countdown is outside the status test and so runs in all phases, also while the move
    // clock stands still.
    if (playerView_ && playerView_->grayPending) {
        playerView_->grayValue -= dt;
        if (playerView_->grayValue <= 0) changeToGray(false);
    }
}

void GameLayer::startRound() {
    // roundStarted_ splits the round opening in two: the block runs once, then later frames only
    // wait for its actions. It is cleared below so that the next round opens again.
    if (!roundStarted_) {
        roundStarted_ = true;
        ++round_;
        showRoundAni();
        // The last round's text can go, as roundEnd() has already appended it to the fight log.
        roundText_.clear();
        roundSkills_.clear();
        if (playerView_) playerView_->initRoundAttribute();
        if (enemyView_) enemyView_->initRoundAttribute();
        // Set only after both fighters' round attributes are reset. An opponent's record applied
        // earlier would be overwritten by that reset.
        roundOpen_ = true;
        if (earlyRecord_) {
            // Moved out of the member first, so the record is used for this round only.
            std::shared_ptr<model::PlayData> record = std::move(earlyRecord_);
            earlyRecord_.reset();
            applyOpponentRecord(record);
        }
        checkHasBallChangeActionBeforRound();
    }
    if (hasActionBeforeRound()) return;
    // The clock is filled only after the opening actions end, so their duration costs the player
    // no move time.
    moveTime_ = roundMoveTime();
    roundStarted_ = false;
    moveAction();
}

void GameLayer::movePhase(float dt) {
    // While a skill is changing balls the player may not touch the board, and idle time does not
    // grow either.
    if (checkHasBallChangeSkillInHero(dt)) {
        inputAllowed_ = false;
        return;
    }
    inputAllowed_ = true;
    // Reset on each frame of the move phase, so a combo is counted only from the move that leaves
    // this phase.
    combo_ = 0;
    idleTime_ += dt;
    BattleTutorial* tuto = BattleTutorial::current();
    // The hint needs more than three idle seconds, a board that isn't held, no hint already shown
    // and no tutorial path. Within the tutorial it appears only from step 500 on.
    if (idleTime_ > kHintIdleSeconds && !GameData::getInstance()->boardHold &&
        (!tuto->inTutorial() || tuto->step() > 499) && !moveHintShown() && tutoPathStep == 0)
        showMoveHint();
    checkSkilAutoRelease();
    if (!tuto->inTutorial()) return;
    if (tuto->demonstration()) showAIMoveBallStart();
    if (tutoPathStep != 0) {
        // The finished flag and the path step are cleared before the next step is shown, so that
        // step may start a path of its own without it being wiped.
        if (tutoPathFinished) {
            tutoPathFinished = false;
            tutoPathStep = 0;
            hideTutoMove();
            tuto->showNextStep();
        }
    } else if (tuto->step() == 310 || tuto->step() == 317 || tuto->step() == 3000) {
        tuto->showNextStep();
    }
}

void GameLayer::attackStart() {
    // Without both fighters (the board on its own) there is nothing to fight.
    if (!playerView_ || !enemyView_) return;
    // Ball-move attributes are settled before the record is taken, and hit points are stored
    // before actions are generated, so the losses computed at round end belong to this attack
    // phase.
    recoverAttributeAboutBallMove();
    recordFightInfoBeforeFight();
    valueScale_ = 1.0f;
    // From here on a record that arrives either releases a waiting phase or is kept for the next
    // round; see oppPkDataCome().
    roundOpen_ = false;
    // Only mode 1 outside the tutorial needs the opponent's data; other fights generate both
    // sides' actions here.
    if (GameData::getInstance()->fightMode != 1 || BattleTutorial::current()->inTutorial()) {
        generateHeroAttackAction();
    } else {
        sendMyPKData();
    }
    // The fight-result background stands behind the round result panel until the round ends.
    if (fightResultBg_) fightResultBg_->setVisible(true);
    // The round multipliers go back only once the phase has used them, so that a late opponent's
    // record meets the same multipliers as an early one.
    if (status_ != kStatusWaitingForOpponent) recoverAttributeAfterAttack();
}

void GameLayer::roundEnd() {
    // Recorded first, because curFightEnd() may put new fighters into the slots and the losses
    // would then be taken from the wrong ones.
    recordFightInfoAfterFight();
    closeFightInfoLayer();
    // Cleared before the next round opens, where a record kept early may set it again.
    oppDataCome_ = false;
    if (checkCurFightFinish()) {
        curFightEnd();
    } else {
        status_ = kStatusNewRound;
    }
    // Appended last, since curFightEnd() still adds the separator or end mark to this round's
    // text.
    GameData::getInstance()->fightLog += roundText_;
}

void GameLayer::endOfBattle() {
    BattleTutorial* tuto = BattleTutorial::current();
    if (tuto->inTutorial() && tuto->step() == 500) {
        if (tutoDemoBg_) {
            tutoDemoBg_->removeFromParentAndCleanup(true);
            tutoDemoBg_ = nullptr;
        }
        tuto->showNextStep();
        // update() has no case for this status, so the layer idles and the tutorial decides when
        // the battle goes on.
        status_ = kStatusTutoOwnsEnd;
        return;
    }
    // The game state takes the battle down here: nothing of the layer runs after this call.
    handedOver_ = true;
    GameData::getInstance()->quitChapter(result_, true);
}

// --- duels, revive and quit ---

bool GameLayer::checkCurFightFinish() {
    // A side without a view counts as alive. fightFinished_ is only ever set here, not cleared
    // when both are alive.
    const bool dead = (playerView_ && playerView_->isDie()) || (enemyView_ && enemyView_->isDie());
    if (dead) fightFinished_ = true;
    return dead;
}

void GameLayer::curFightEnd() {
    GameData* game = GameData::getInstance();
    const int mode = game->fightMode;
    // The player's side is tested first and returns, so if both fighters died the player's loss
    // decides this call and the enemy index does not move.
    if (playerView_ && playerView_->isDie()) {
        ++ownIndex_;
        if (HeroViewController* next = getNextHeroForFight(0)) {
            roundText_ += ";";
            takeFighter(0, next);
            // Only the replaced side's flag is cleared. The survivor has already joined, so
            // kStatusJoining waits for the newcomer alone.
            playerJoined_ = false;
            joinFighter(next);
            status_ = kStatusJoining;
            return;
        }
        removeFighter(0);
        // The own team is used up. The loss is stored at once, so each way out below carries it
        // unless a later win overwrites it.
        result_ = -1;
        if (mode == 0) {
            roundText_ += ".";
            status_ = kStatusRevive;
        } else if (mode == 4) {
            // The cave shows its closing dialog at once, with the drops so far. kStatusCaveEnd has
            // no case in update(), so the battle stands still until quitDialog() gets an answer.
            roundText_ += ".";
            closeDialog(quitDialog_);
            quitDialog_.reset(openDialog(
                {BattleDialogKind::Quit, getTouchPriority() - kDialogPriorityOffset, 2, caveDrops()}));
            status_ = kStatusCaveEnd;
        } else if (mode == 3) {
            roundText_ += ".";
            status_ = kStatusFightOver;
        } else {
            status_ = kStatusFightOver;
            BattleOnlineController::current()->FightShowFinish(-1);
        }
        return;
    }
    if (enemyView_ && enemyView_->isDie()) {
        ++enemyIndex_;
        if (HeroViewController* next = getNextHeroForFight(1)) {
            roundText_ += ";";
            takeFighter(1, next);
            enemyJoined_ = false;
            joinFighter(next);
            status_ = kStatusJoining;
            if (mode != 1) showBGMusic();
            return;
        }
        result_ = 1;
        removeFighter(1);
        // Online the controller is told the outcome directly; other modes take one more status,
        // where the cave can go on to its next wave.
        if (mode != 1) {
            status_ = kStatusEnemyTeamBeaten;
        } else {
            status_ = kStatusFightOver;
            BattleOnlineController::current()->FightShowFinish(1);
        }
    }
}

void GameLayer::nextInifiFight() {
    GameData* game = GameData::getInstance();
    const int next = game->caveWaveStart + game->caveWaveSize;
    engine::Array* cave = InifiniteCave::getInifiniteCaveConfig(game->caveId);
    const int entries = cave ? static_cast<int>(cave->count()) : 0;
    // The last entry never starts a wave here. With 10 entries and waves of 3, a start of 3 gives
    // 6, which is below 9 and goes on; a start of 6 gives 9 and the run ends. A missing cave
    // counts as 0 entries and ends too.
    if (next < entries - 1) {
        game->caveWaveStart = next;
        // The game state leaves this battle and enters a new one.
        handedOver_ = true;
        game->nextInitTimeFight();
    } else {
        status_ = kStatusEnd;
    }
}

engine::Dictionary* GameLayer::caveDrops() const {
    return InifiniteCave::getCurDropInfo(GameData::getInstance()->caveId);
}

engine::Node* GameLayer::openDialog(const BattleDialogRequest& request) {
    DialogFactory& factory = dialogFactory();
    engine::Node* dialog = factory ? factory(this, request) : nullptr;
    if (!dialog) {
        // Logged once per layer, because the revive status asks for its dialog again on each frame
        // as long as none can be made.
        if (!dialogMissingLogged_)
            engine::log(engine::LogLevel::Warning, "battle: no dialog for kind %d mode %d",
                        static_cast<int>(request.kind), request.mode);
        dialogMissingLogged_ = true;
        return nullptr;
    }
    addChild(dialog, kDialogZ);
    return dialog;
}

void GameLayer::closeDialog(engine::Retained<engine::Node>& dialog) {
    if (!dialog) return;
    // The local reference keeps the dialog alive until it is removed, while the member is already
    // empty, so code triggered by the removal sees no open dialog.
    engine::Retained<engine::Node> closing = dialog;
    dialog.reset();
    closing->removeFromParentAndCleanup(true);
}

void GameLayer::showReliveDialog() {
    // The tutorial revives without asking, so a new player cannot lose here.
    if (BattleTutorial::current()->inTutorial()) {
        relive(true);
        return;
    }
    if (reliveDialog_) return;
    orn::Player* host = ModelContext::hostPlayer();
    const int items = host ? host->getItemCountByTid(kReviveItemType) : 0;
    const int level = host ? host->getMaxHeroLevel() : 0;
    const int freeLevel = config_ ? config_->freeReliveLevel : 0;
    // Free revival comes first, whatever items there are. With a free level of 10, level 8 gives
    // 2, level 12 without items gives 1, and level 12 with three items gives 0. Without a host
    // player or a configuration, 0 <= 0 also gives 2.
    const int mode = level <= freeLevel ? 2 : items == 0 ? 1 : 0;
    reliveDialog_.reset(
        openDialog({BattleDialogKind::Relive, getTouchPriority() - kDialogPriorityOffset, mode, nullptr}));
}

void GameLayer::relive(bool revive) {
    if (handedOver_) return;
    closeDialog(reliveDialog_);
    if (!revive) {
        // result_ still holds the -1 from curFightEnd(), so refusing hands over a loss.
        status_ = kStatusEnd;
        return;
    }
    // The whole team comes back with full hit points, not just the last fighter, and the duel
    // order starts again from the first. The enemy's view is not replaced.
    if (engine::Array* team = GameData::getInstance()->ownFighters) {
        for (engine::Object* object : *team)
            if (auto* hero = dynamic_cast<Hero*>(object)) hero->relive(hero->getTotalHp());
    }
    ownIndex_ = 0;
    HeroViewController* first = getNextHeroForFight(0);
    takeFighter(0, first);
    playerJoined_ = false;
    joinFighter(first);
    status_ = kStatusJoining;
}

void GameLayer::quitBtnCallback(engine::Object*) {
    if (handedOver_) return;
    GameData* game = GameData::getInstance();
    if (BattleTutorial::current()->inTutorial()) {
        game->showCommonMessage(getLocalizedString("TUTO_NO_QUIT", "新手期间不能退出游戏"));
        return;
    }
    riloAudio::AudioManager::getInstance()->playSound("open.wav");
    // An open dialog is closed before a new one is made, so there is one quit dialog at most.
    closeDialog(quitDialog_);
    const int mode = game->fightMode;
    quitDialog_.reset(openDialog({BattleDialogKind::Quit, getTouchPriority() - kDialogPriorityOffset,
                                  mode == 4 ? 1 : 0, mode == 4 ? caveDrops() : nullptr}));
    // Only modes 0 and 4 stop while the question is open; the others keep running behind the
    // dialog. quitDialog() resumes on choice 0.
    if (mode == 0 || mode == 4) pauseSchedulerAndActions();
    setMoveHintLayerVisible(false);
}

void GameLayer::quitDialog(int choice) {
    if (handedOver_) return;
    GameData* game = GameData::getInstance();
    const int mode = game->fightMode;
    setMoveHintLayerVisible(true);
    // Closed before the choice is carried out, as quitting may take the whole layer down.
    closeDialog(quitDialog_);
    // Choice 1 leaves, 0 stays and 2 asks for a revival. Online quitting goes through the
    // controller, so handedOver_ is not set there; otherwise it is set before the call and the
    // result is a loss.
    if (choice == 1) {
        if (mode == 1) {
            BattleOnlineController::current()->QuitFromFight();
        } else {
            handedOver_ = true;
            game->quitChapter(-1, true);
        }
    } else if (choice == 0) {
        if (mode == 0 || mode == 4) {
            resumeSchedulerAndActions();
            // Staying after a cave defeat can't mean fighting on with a beaten team, so it leads
            // to the revive question.
            if (mode == 4 && status_ == kStatusCaveEnd) status_ = kStatusRevive;
        }
    } else if (choice == 2) {
        status_ = kStatusRevive;
    }
}

void GameLayer::keyBackClicked() {
    // The back key toggles: with the dialog open it means stay, otherwise it acts like the quit
    // button, tutorial refusal included.
    if (quitDialog_) {
        quitDialog(0);
    } else {
        quitBtnCallback(nullptr);
    }
}

// --- round attributes and records ---

void GameLayer::recoverAttributeAboutBallMove() {
    if (playerView_) playerView_->initAttributeAfterBallMove();
    if (enemyView_) enemyView_->initAttributeAfterBallMove();
    closeDialog(quitDialog_);
    changeToGray(false);
}

void GameLayer::recoverAttributeAfterAttack() {
    for (HeroViewController* view : {playerView_.get(), enemyView_.get()}) {
        if (!view) continue;
        // The factors are multipliers, so 1 is neutral. While waiting for an opponent this reset
        // is put off until startPhaseIfWaiting() has started the actions.
        view->attackFactor = 1.0f;
        view->defenceFactor = 1.0f;
    }
}

void GameLayer::recordFightInfoBeforeFight() {
    if (!playerView_ || !enemyView_) return;
    hpBeforePlayer_ = playerView_->getHero()->getCurHp();
    hpBeforeEnemy_ = enemyView_->getHero()->getCurHp();
    const HeroViewController& p = *playerView_;
    const std::string text = engine::formatString("%d,%d,%d,%d,%d,%d", p.ballNum(1), p.ballNum(2),
                                                  p.ballNum(3), p.ballNum(4), p.ballNum(5), p.ballNum(6));
    // Put in front, so anything already in the round text follows the six ball counts.
    roundText_ = text + roundText_;
}

void GameLayer::recordFightInfoAfterFight() {
    if (!playerView_ || !enemyView_) return;
    const int enemyLost = hpBeforeEnemy_ - enemyView_->getHero()->getCurHp();
    const int ownLost = hpBeforePlayer_ - playerView_->getHero()->getCurHp();
    // Losses go before the ball counts, the enemy's first. An enemy falling from 500 to 380 and an
    // own fighter from 300 to 260 with counts 3,0,5,1,2,0 give "120,40,3,0,5,1,2,0". A fighter
    // that gained hit points shows a negative loss.
    roundText_ = engine::formatString("%d,%d,", enemyLost, ownLost) + roundText_;
    if (!roundSkills_.empty()) roundText_ += "," + roundSkills_;
    // The separator is written here only if both live; after a death the mark, if any, is left to
    // curFightEnd().
    if (!playerView_->isDie() && !enemyView_->isDie()) roundText_ += ";";
}

void GameLayer::addOtherDetail(const std::string& text) {
    if (config_ && config_->needOtherFightDetail == 1) GameData::getInstance()->fightDetail += text + ";";
}

void GameLayer::showBGMusic() {
    riloAudio::AudioManager::getInstance()->playBackgroundMusic(
        GameData::getInstance()->fightMode == 1 ? "Pavkon_puzzle_pk.mp3" : "Pavkon_puzzle1.mp3");
}

// --- the online round exchange ---

void GameLayer::sendMyPKData() {
    if (!playerView_ || !enemyView_) return;
    auto data = std::make_shared<model::PlayData>();
    playerView_->getHero()->generatePlayData(playerView_.get(), data);
    BattleOnlineController::current()->sendMyPkData(data);
    // If the opponent's record is already applied the actions start at once, and attackStart()
    // resets the factors afterwards. Otherwise the waiting status is entered with a full
    // countdown.
    if (oppDataCome_) {
        startHeroAction();
    } else {
        status_ = kStatusWaitingForOpponent;
        oppWait_ = kOpponentWaitSeconds;
    }
}

// Changes the enemy's hero by the record and marks it as arrived, which sendMyPKData() checks.
// Without an enemy nothing is marked.
void GameLayer::applyOpponentRecord(const std::shared_ptr<model::PlayData>& data) {
    if (!enemyView_ || !enemyView_->getHero()) return;
    enemyView_->getHero()->changeByPlayData(data, enemyView_.get());
    oppDataCome_ = true;
}

void GameLayer::startPhaseIfWaiting() {
    // Only this status means that this side has sent its own data and is held up. In other phases
    // the arrival flag alone is enough.
    if (status_ != kStatusWaitingForOpponent) return;
    startHeroAction();
    recoverAttributeAfterAttack();
}

// What happens depends on when the record comes: while waiting it starts the attack, during the
// open round it is just applied, and otherwise it is stored for startRound(). Only one record is
// stored; a later one replaces it.
void GameLayer::oppPkDataCome(std::shared_ptr<model::PlayData> data) {
    if (!data || handedOver_) return;
    if (status_ == kStatusWaitingForOpponent) {
        // After the time-out the controller ends the match; a late record changes nothing here.
        if (oppWait_ <= 0) return;
        applyOpponentRecord(data);
        startPhaseIfWaiting();
    } else if (roundOpen_) {
        applyOpponentRecord(data);
    } else {
        // The next round's record, come while this side still finishes the round before: it is
        // applied once that round has reset the fighters' counts.
        earlyRecord_ = std::move(data);
    }
}

void GameLayer::oppPkDataCome(const Json::Value& data) {
    if (!enemyView_ || !enemyView_->getHero() || !data.isObject()) return;
    const Json::Value& release = data["skillRelease"];
    if (!release.isNull()) {
        // Checked before asInt(), which fails on a value that can't become an integer. Such a
        // message is dropped whole.
        if (!release.isConvertibleTo(Json::intValue)) return;
        const int id = release.asInt();
        if (engine::Array* views = enemyView_->getSkillViews()) {
            for (engine::Object* object : *views) {
                auto* view = dynamic_cast<SkillActionView*>(object);
                // Skills are found by configuration id here, not by position as in
                // oppSkillDataCome(). Only the first match is added, and an unknown id does
                // nothing.
                if (view && view->getSkill() && view->getSkill()->configID == id) {
                    enemyView_->addSkill(view);
                    break;
                }
            }
        }
        return;
    }
    enemyView_->getHero()->changeByDic(data, enemyView_.get());
    oppDataCome_ = true;
    startPhaseIfWaiting();
}

void GameLayer::oppSkillDataCome(int index) {
    engine::Array* views = enemyView_ ? enemyView_->getSkillViews() : nullptr;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (!views || index < 0 || static_cast<std::size_t>(index) >= views->count()) {
        engine::log(engine::LogLevel::Warning, "oppSkillDataCome error %d", index);
        return;
    }
    enemyView_->addSkill(views->at<SkillActionView>(static_cast<std::size_t>(index)));
}

void GameLayer::checkOppTimeOut(float dt) {
    // Keeps the time-out to one report: at zero later calls leave at once.
    if (oppWait_ <= 0) return;
    oppWait_ -= dt;
    if (oppWait_ < 0) oppWait_ = 0;
    if (waitingLabel_)
        waitingLabel_->setString(
            formatLocalized("PK_WaitingForTargetDatas", "等待对手数据:%d", static_cast<int>(oppWait_)));
    if (oppWait_ == 0) {
        // A silent opponent counts as a win for this side. The status stays at waiting, and the
        // controller is told so that it can end the match.
        result_ = 1;
        if (waitingLabel_)
            waitingLabel_->setString(getLocalizedString("PK_TargetTimeOut", "对方超时,等待游戏结束"));
        BattleOnlineController::current()->sendOppTimeOut();
    }
}
