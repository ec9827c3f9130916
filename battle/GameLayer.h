#pragma once

#include <functional>
#include <memory>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BoardRuns.h"
#include "battle/HeroShowAction.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Geometry.h"
#include "ui/kit/CustomerLayer.h"
#include "util/CustomerRandom.h"

namespace Json {
class Value;
}
namespace engine {
class LabelAtlas;
class LabelTTF;
class Sprite;
}  // namespace engine
namespace model {
class PlayData;
}
namespace PPLib {
class PPGroup;
}
class BallViewController;
class BoardFighter;
class BoardShapeSkill;
class CustomerProgress;
class HeroViewController;
class MoveHelperLayer;
class QFXMovieClipInstance;
class QFXMovieClipStage;
class SkillConfig;
class SystemConfig;

// gameStatus: the round state of the battle layer.
enum gameStatus {
    kStatusInitialDrop = 0,
    kStatusJoining = 1,
    kStatusNewRound = 2,
    kStatusUnused3 = 3,
    kStatusMove = 4,
    kStatusDragSwapped = 5,
    kStatusNever6 = 6,
    kStatusDissolving = 7,
    kStatusRefill = 8,
    kStatusDropping = 9,
    kStatusAttackStart = 10,
    kStatusAttackPlayback = 11,
    kStatusRoundEnd = 12,
    kStatusEnemyTeamBeaten = 13,
    kStatusFightOver = 14,
    kStatusRevive = 15,
    kStatusWaitingForOpponent = 16,
    kStatusCaveEnd = 17,
    kStatusTutoDemoDrag = 101,
    kStatusTutoOwnsEnd = 103,
    kStatusEnd = 1000,
};

// The dialogs the battle opens. Each is a node the layer adds above itself; its buttons call back
// GameLayer::relive or GameLayer::quitDialog.
enum class BattleDialogKind {
    Relive,  // mode 0 owns a revive item, 1 buys one, 2 free
    Quit,    // mode 0 plain question, 1 with the drops lost, 2 endless-cave end with revive
};
struct BattleDialogRequest {
    BattleDialogKind kind = BattleDialogKind::Quit;
    int touchPriority = 0;
    int mode = 0;
    engine::Dictionary* drops = nullptr;  // the current wave's drops, or null
};

// A board cell: column 0 to 5 from the left, row 0 to 4 from the bottom.
struct BoardCellIndex {
    int column = 0;
    int row = 0;
    bool operator==(const BoardCellIndex& o) const { return column == o.column && row == o.row; }
};

// The running battle: the 6 x 5 board (drag input, matches, dissolving, refill, cascades and the ball
// changes made by skills), the round machine that takes fighters from both teams in turn, times the
// moves and plays one attack phase a round, and the hand-over of the outcome to the game state.
class GameLayer : public CustomerLayer, public BattleContext {
public:
    // The running battle (the game state keeps it as a plain layer), or null.
    static GameLayer* current();
    // The picture behind the board for the game state's fight (the loading screen fetches it first).
    static std::string chapterPictureName();

    static constexpr int kColumns = 6;
    static constexpr int kRows = 5;
    static constexpr float kInitialDropSeconds = 5.0f;
    static constexpr int kBallBatchZ = 30;
    static constexpr int kDragBallZ = 9999;
    static constexpr float kDragBallScale = 1.2f;
    static constexpr float kDefaultDisTime = 0.5f;
    static constexpr const char* kDragBallKey = "tempBall";
    static constexpr const char* kBallStage = "game/game";
    static constexpr const char* kBallPicture = "game/game.png";
    static constexpr float kScreenWidth = 320;
    static constexpr float kCentreX = 160;
    static constexpr float kTallTop = 568;
    static constexpr float kNormalTop = 480;
    static constexpr int kFighterZ = 120;
    static constexpr int kDialogZ = 10100;
    static constexpr float kOpponentWaitSeconds = 30;

    static GameLayer* create(int priority);
    ~GameLayer() override;
    bool init() override;
    // Builds the board with the battle's generator (retained) and starts the initial drop.
    GameLayer* initWithRandom(CustomerRandom* random);
    void update(float dt) override;
    void chageStatus(int status) { status_ = status; }
    int getStatus() const { return status_; }
    // 0 while the fight goes on, 1 won, -1 lost.
    int getResult() const { return result_; }

    // --- fighters ---
    // The board's fighters (not owned); the round machine sets them to its fighter views.
    void setPlayerFighter(BoardFighter* fighter) { player_ = fighter; }
    void setEnemyFighter(BoardFighter* fighter) { enemy_ = fighter; }
    BoardFighter* playerFighter() const { return player_; }
    BoardFighter* enemyFighter() const { return enemy_; }
    HeroViewController* playerView() const { return playerView_.get(); }
    HeroViewController* enemyView() const { return enemyView_.get(); }

    // Move time left this round, seconds.
    float moveTimeLeft() const { return moveTime_; }
    void setMoveTimeLeft(float seconds) { moveTime_ = seconds; }
    // The move time of a round: the game state's bonus when above 0, else "gameTime".
    float roundMoveTime() const;

    // --- the round machine ---
    void initGame();
    // A new view of the next fighter of that side's team (0 own, 1 enemy), or null past its end.
    HeroViewController* getNextHeroForFight(int side);
    // A fighter's entry has ended.
    void heroActionFinish(HeroViewController* fighter);
    void initAttributeWhenHeroJoin(HeroViewController* fighter);
    void checkTime(float dt);
    bool checkCurFightFinish();
    void curFightEnd();
    void nextInifiFight();
    void showReliveDialog();
    void relive(bool revive);
    void quitBtnCallback(engine::Object* sender);
    // 1 leave, 0 continue, 2 the cave-end dialog's revive.
    void quitDialog(int choice);
    void keyBackClicked() override;
    void recoverAttributeAboutBallMove();
    void recoverAttributeAfterAttack();
    void recordFightInfoBeforeFight();
    void recordFightInfoAfterFight();
    void addOtherDetail(const std::string& text);
    void showBGMusic();
    // Tests and the time-change animation read them.
    int roundCounter() const { return round_; }
    const std::string& roundText() const { return roundText_; }
    // The configuration ids of the skills used this round, joined by ",".
    const std::string& roundSkillList() const { return roundSkills_; }
    void setRoundSkillList(const std::string& list) { roundSkills_ = list; }
    bool joined(int side) const { return side == 0 ? playerJoined_ : enemyJoined_; }
    float idleTime() const { return idleTime_; }
    float opponentWait() const { return oppWait_; }
    bool opponentDataReceived() const { return oppDataCome_; }
    engine::Node* quitDialogShown() const { return quitDialog_.get(); }
    engine::Node* reliveDialogShown() const { return reliveDialog_.get(); }
    // Makes the battle's dialogs; with none set the battle opens none (and logs it).
    using DialogFactory = std::function<engine::Node*(GameLayer* layer, const BattleDialogRequest& request)>;
    static void setDialogFactory(DialogFactory factory);

    // --- online PvP round exchange ---
    void sendMyPKData();
    void oppPkDataCome(std::shared_ptr<model::PlayData> data);
    void oppPkDataCome(const Json::Value& data);
    void oppSkillDataCome(int index);
    void checkOppTimeOut(float dt);

    // --- the attack phase ---
    void generateHeroAttackAction();
    void genereateNpcAttackAction();
    void startHeroAction();
    // 1 when the player's fighter attacks first.
    int checkWhoFirst(HeroViewController* player, HeroViewController* enemy) const;
    void checkHeroBJAndShanBi(CustomerRandom* random);
    HeroShowAction* addSeqPhaseAction(int event, int side, int pass);
    void addComPhaseAction(HeroShowAction* parent, int event, int side, int pass);
    HeroShowAction* addSeqPhaseAction1(int kind, int side, int pass);
    void disPatchGamePhaseEvent(HeroShowAction* node, int event, int side, int pass);
    int getDelayFrameInIngBefore(int event, int side) const;
    // Scales the changes so that their signed sum is `total`.
    void heroHpAdjust(engine::Array* list, int total);
    int hasAttackAction();
    bool getPlayerFirst() const { return playerFirst_; }
    // The seed the last phase drew from.
    uint32_t phaseSeed() const { return phaseSeed_; }
    engine::Array* attackQueue() const { return attackQueue_.get(); }

    // --- BattleContext ---
    HeroViewController* getHeroViewController(int side) override;
    float getValueScale() const override { return valueScale_; }
    int getFightMode() const override;
    bool isFightFinished() const override { return fightFinished_; }
    int getOnlineMatchMode() const override;
    int getTowerFloor() const override;
    QFXMovieClipStage* getEffectStage() const override { return skillStage_; }
    // The round result panel (GameLayerPanel.cpp).
    void jsPlayAddAttack(int percent) override;
    void jsPlayAddDefence(int percent) override;
    void jsPlayAttack(int kind, int value) override;
    void jsPlaySkill(SkillActionView* skill) override;

    // --- geometry and input ---
    static BoardCellIndex getBallPoint(float x, float y);
    void handTouch(const engine::Point& point);
    void handMove(const engine::Point& point);
    void timeUpForBallMove();
    // The end of a move that counts: the board is examined.
    void timeUpForBallMove(bool counts);
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // --- matches, dissolving, refill ---
    void check1();
    // The board as the line rule reads it (findBoardRuns): the kinds of the balls that can take part
    // in runs.
    BoardKinds boardKinds() const;
    void check();
    void xiaoChuAction();
    void checkArround(BallViewController* ball, engine::Array* list, engine::Array* group);
    void addComBom(int amount, int index, int kind, const engine::Point& centre);
    void addAttributeBall(int kind, int count);
    void moveAction();
    BallViewController* getNextNoNullBallInCols(int column, int fromRow);
    int getNextRandom();
    bool allBallDownFinish() const;
    void ballDownLoadFinish();
    bool checkBallInAction(int column, int row, int kind) const;
    void resetBallPosition();
    float getXiaoChuTimeForBall(int kind) const;

    // --- ball changes by skills ---
    // The balls (at most `count`) a skill of the player's fighter changes; null for another fighter.
    engine::Array* changeBall(BoardFighter* fighter, int count, int from, int to);
    // Blocks whose lifetime ran out crumble as the pre-round action; true when one started.
    bool checkHasBallChangeActionBeforRound();
    // True when board input is not allowed this frame.
    bool checkHasBallChangeSkillInHero(float dt);

    // --- balls special skills take (GameLayerSkills.cpp) ---
    // Off the board dictionary and into the refill list (once).
    void takeBallForRefill(BallViewController* ball);
    // The board's balls that can be dissolved, columns 0 to 5, rows 0 to 4 each.
    engine::Array* dissolvableBalls() const;

    // --- show-action queues ---
    int hasXiaoChuAction();
    int hasActionBeforeRound();

    // --- the HUD (GameLayerHud.cpp): bars, skill icons and costs, round and combo numbers ---
    static constexpr const char* kIconStage = "game/skill_icon";
    static constexpr const char* kTextStage = "game/text";
    static constexpr const char* kEffectStage = "game/skill";
    static constexpr int kIconStageZ = 9999;
    static constexpr int kTextStageZ = 10100;
    static constexpr int kEffectStageZ = 10099;
    // The bars, their labels and the icon lists; after the fighters are made.
    void addHudElements();
    void setHpProgress(float oldRatio, float newRatio, int side);
    void setEXProgress(float oldRatio, float newRatio, int side);
    void addHeroSkillIcon(HeroViewController* fighter);
    void updateHeroSkillIcon(HeroViewController* fighter);
    virtual void updateSingleSkillIcon(BoardShapeSkill* skill);
    // op 0 raises, 1 lowers; only the player's SP changes.
    virtual void spChange(int amount, HeroViewController* fighter, int op);
    bool useSkill(int index, bool showMessages);
    void checkSkilAutoRelease();
    bool skillAreaCheck(const engine::Point& point);
    void showRoundAni();
    virtual void showCombomAni(int number, bool doubled, const engine::Point& at);
    // Replays a ball counter of the round result panel (kinds 1 to 5).
    virtual void showNumChangeAni(int kind);
    void showLabelAni(const std::string& text, float duration);
    void showLabelAni(const std::string& text, float duration, const engine::Point& at);
    void removeLabel(engine::Node* label);
    void changeToGray(bool grey);
    // Average column and row of a list of balls, integer-divided.
    static BoardCellIndex caluCenterPoint(engine::Array* balls);
    // A screen shake: strong for a non-zero argument.
    void specEvent1(int strength);
    void speEventFinish();
    // HUD parts, as tests and the round machine read them.
    QFXMovieClipStage* iconStage() const { return skillIconStage_; }
    QFXMovieClipStage* textStage() const { return textStage_; }
    QFXMovieClipStage* effectStage() const { return skillStage_; }
    CustomerProgress* hpBar(int side) const { return hpBar_[side ? 1 : 0]; }
    CustomerProgress* spBar(int side) const { return spBar_[side ? 1 : 0]; }
    // Null for the enemy side unless "showEnermyHp" is 1.
    engine::LabelTTF* hpLabel(int side) const { return hpLabel_[side ? 1 : 0]; }
    engine::LabelAtlas* spLabel() const { return spLabel_; }
    engine::Array* skillIcons(int side) const { return (side ? enemyIcons_ : playerIcons_).get(); }
    engine::Array* spCostLabels() const { return spCostLabels_.get(); }
    void setRoundCounter(int round) { round_ = round; }
    // The time label's pulse when a skill changes the move time.
    void showTimeChangeAni() {}

    // The tutorial's scripted path (GameLayerTuto.cpp): may a drag pick or enter this cell; does the
    // ended drag count (one that does not restores the step's board and ends the drag).
    bool pathAllowsCell(int column, int row, bool picking) const;
    bool pathAcceptsMove();

    // --- panel and hint calls of the round machine ---
    // The round result panel (GameLayerPanel.cpp): built once, opened by the attack phase, closed at
    // the round's end.
    static constexpr const char* kPanelStage = "animation/tools/clearing";
    static constexpr int kPanelZ = 1100;
    static constexpr int kPanelAttackCap = 9999;
    static constexpr int kPanelGainCap = 999;
    virtual void initJSNode();
    virtual void showFightInfoLayer();
    virtual void closeFightInfoLayer();
    void jsPlayAttack1(int value);
    void jsPlayAttack2(int value);
    void jsPlayAttack3(int value);
    void jsPlaySkill(SkillConfig* config);
    // The panel's stage (null without it) and its clips: counters of kinds 1-5, values 1-5 (the three
    // attacks, then the attack and defence gains), the skill light, the skill and the combo.
    QFXMovieClipStage* panelStage() const { return panelStage_; }
    QFXMovieClipInstance* panelCounter(int kind) const;
    QFXMovieClipInstance* panelValue(int index) const;
    QFXMovieClipInstance* panelSkillLight() const { return panelSkillLight_; }
    QFXMovieClipInstance* panelSkill() const { return panelSkill_; }
    QFXMovieClipInstance* panelCombo() const { return panelCombo_; }
    // The move hint (GameLayerTuto.cpp, over MoveHelperLayer).
    void showMoveHint();
    void hideMoveHint();
    bool moveHintShown() const;
    void setMoveHintLayerVisible(bool visible);
    MoveHelperLayer* moveHelperLayer() const { return moveHelper_; }

    // --- the tutorial's hooks (GameLayerTuto.cpp); the overlay calls the first six ---
    // The scripted board, path step and path clip of the tutorial's current step.
    void showTutoMoveAttack();
    void showTimeForTuto();
    void showTutoSkill();
    void showNPCSKillTuto();
    void hideTutoMove();
    // The enemy's first hero healed and brought back; the duel restarts at status 1.
    void startTutoSecondFight();
    // Plays path clip "tutoMove<n>" looping (an earlier one removed, the hint hidden).
    void showTutoMove(int clip);
    // Types 1 to 5 lay the scripted boards; other types change nothing.
    void refreshCurBall(int type);
    // The demonstration drag: started once, then moved every 0.05 s by ballMovetick.
    void showAIMoveBallStart();
    void ballMovetick(float dt);
    void showAIMoveBall() {}
    // Bit column x 5 + row for each black ball on the board.
    int blackBallMaskOfBoard() const;
    // The tutorial's scripted path: its step (0 none) and whether the player has followed it.
    int tutoPathStep = 0;
    bool tutoPathFinished = false;
    int blackBallMask = 0;
    QFXMovieClipInstance* tutoPathClip() const { return tutoPathClip_; }

    // --- the board, as later parts and tests read it ---
    BallViewController* ballAt(int column, int row) const;
    static std::string cellKey(int column, int row);
    engine::Dictionary* ballDictionary() const { return ballDic_.get(); }
    engine::Dictionary* dissolveLists() const { return disLists_.get(); }
    engine::Array* recycledBalls() const { return recycled_.get(); }
    engine::Array* chapterKinds() const { return chapterKinds_.get(); }
    bool hasChapterKinds() const { return hasChapterKinds_; }
    BallViewController* dragBall() const { return dragBall_.get(); }
    BallViewController* selectedBall() const { return selected_; }
    bool isDragging() const { return dragging_; }
    bool boardInputAllowed() const { return inputAllowed_; }
    int comboCounter() const { return combo_; }
    engine::Array* dissolveQueue() const { return disQueue_.get(); }
    HeroShowAction* preRoundAction() const { return preRound_.get(); }
    CustomerRandom* random() const { return random_.get(); }
    // The ball clips' stage (null without "game/game") and the balls' parent.
    QFXMovieClipStage* ballStage() const { return stage_; }
    engine::Node* ballParent() const { return ballParent_; }
    void setBallStageRaised(bool raised);

    // --- the display of the round machine ---
    engine::LabelAtlas* timeLabel() const { return timeLabel_; }
    engine::LabelTTF* waitingLabel() const { return waitingLabel_; }
    engine::Sprite* timeBackdrop(int which) const { return which == 0 ? timeRedBg_ : timeFrame_; }
    engine::Node* quitMenu() const { return quitMenu_; }
    PPLib::PPGroup* weather() const { return weather_.get(); }
    engine::Sprite* tutoDemoBackground() const { return tutoDemoBg_; }

protected:
    GameLayer();

private:
    friend class CustomerLayer;
    // Steps of initWithRandom.
    void addPictures();
    void addStages();
    void addChapterPicture();
    void addWeather();
    void addQuitButton();
    void addFighters();
    void addMoveTimeDisplay();
    void addWaitingLabel();
    QFXMovieClipStage* loadStage(const char* name, int z);
    // A picture or sprite frame added at (x, y); null (logged) when it is missing.
    engine::Sprite* addPicture(const char* file, float x, float y, int z);
    engine::Sprite* addFrame(const char* frame, float x, float y, int z);
    // Makes `view` the fighter of its side, retained, at z 120 (the old one removed and released).
    void takeFighter(int side, HeroViewController* view);
    void joinFighter(HeroViewController* view);
    void removeFighter(int side);
    void drawEnemyRoundSkills();
    void startRound();
    void movePhase(float dt);
    void attackStart();
    void roundEnd();
    void endOfBattle();
    // The record of the opponent's round is applied; the phase starts once it is waited for.
    void applyOpponentRecord(const std::shared_ptr<model::PlayData>& data);
    void startPhaseIfWaiting();
    void detachShowQueues();
    // Polls the running node of a queue and starts the next one when it has finished.
    int pollShowQueue(engine::Retained<HeroShowAction>& current, engine::Array* queue, bool stopAfterDeath);
    engine::Node* openDialog(const BattleDialogRequest& request);
    void closeDialog(engine::Retained<engine::Node>& dialog);
    engine::Dictionary* caveDrops() const;
    // The decision of a phase in which both fighters lived through the passes.
    void decideDuel(HeroShowAction* root, HeroShowAction* const (&playerNodes)[6],
                    HeroShowAction* const (&enemyNodes)[6], int hpBeforePlayer, int hpBeforeEnemy,
                    CustomerRandom* random);
    // The listener list of a side: 0 the player's, 1 the enemy's, 2 all.
    engine::Array* listeners(int side) const;
    void readChapterKinds();
    void buildInitialBoard();
    void setBall(BallViewController* ball, int column, int row);
    // `list` is one of the dissolve lists: the run's balls, each once.
    void addRun(int kind, int column, int row, int dc, int dr, int length);
    void startMoveSkillAction(HeroShowAction* action, bool endsDrag);

    int status_ = kStatusInitialDrop;
    int result_ = 0;
    engine::Retained<CustomerRandom> random_;
    SystemConfig* config_ = nullptr;
    BoardFighter* player_ = nullptr;
    BoardFighter* enemy_ = nullptr;
    engine::Retained<HeroViewController> playerView_;
    engine::Retained<HeroViewController> enemyView_;
    int ownIndex_ = 0;
    int enemyIndex_ = 0;
    bool playerJoined_ = false;
    bool enemyJoined_ = false;
    int round_ = 0;
    bool roundStarted_ = false;
    float moveTime_ = 0;
    float idleTime_ = 0;
    float dropTimer_ = 0;
    float oppWait_ = 0;
    bool oppDataCome_ = false;
    // From the round's start until its attack start: an opponent's record belongs to this round.
    bool roundOpen_ = false;
    bool dialogMissingLogged_ = false;
    // A record that came before this side's round reached its attack start.
    std::shared_ptr<model::PlayData> earlyRecord_;
    bool fightFinished_ = false;
    bool playerFirst_ = true;
    uint32_t phaseSeed_ = 0;
    engine::Retained<engine::Array> allListeners_;
    engine::Retained<engine::Array> playerListeners_;
    engine::Retained<engine::Array> enemyListeners_;
    std::string roundText_;
    std::string roundSkills_;
    int hpBeforePlayer_ = 0;
    int hpBeforeEnemy_ = 0;
    float valueScale_ = 1.0f;
    bool handedOver_ = false;
    engine::Retained<engine::Array> attackQueue_;
    engine::Retained<HeroShowAction> curAttack_;
    engine::Retained<engine::Node> quitDialog_;
    engine::Retained<engine::Node> reliveDialog_;
    engine::Retained<PPLib::PPGroup> weather_;
    QFXMovieClipStage* skillIconStage_ = nullptr;  // children
    QFXMovieClipStage* textStage_ = nullptr;
    QFXMovieClipStage* skillStage_ = nullptr;
    QFXMovieClipStage* newbieStage_ = nullptr;
    engine::LabelAtlas* timeLabel_ = nullptr;
    engine::Sprite* timeRedBg_ = nullptr;
    engine::Sprite* timeFrame_ = nullptr;
    engine::LabelTTF* waitingLabel_ = nullptr;
    engine::Node* quitMenu_ = nullptr;
    engine::Sprite* fightResultBg_ = nullptr;
    engine::Sprite* tutoDemoBg_ = nullptr;
    // The move hint and the tutorial's path clip (children of the layer and of the newbie stage).
    MoveHelperLayer* moveHelper_ = nullptr;
    QFXMovieClipInstance* tutoPathClip_ = nullptr;
    void addMoveHelper();

    engine::Retained<engine::Dictionary> ballDic_;
    engine::Retained<engine::Dictionary> disLists_;
    engine::Retained<engine::Array> recycled_;
    engine::Retained<engine::Array> chapterKinds_;
    bool hasChapterKinds_ = false;
    engine::Retained<BallViewController> dragBall_;
    BallViewController* selected_ = nullptr;
    bool dragging_ = false;
    bool swapped_ = false;
    bool refillPending_ = false;
    int combo_ = 0;
    bool inputAllowed_ = false;

    engine::Retained<engine::Array> disQueue_;
    engine::Retained<HeroShowAction> curDis_;
    engine::Retained<HeroShowAction> preRound_;
    engine::Retained<HeroShowAction> moveSkillAction_;

    QFXMovieClipStage* stage_ = nullptr;  // a child
    engine::Node* ballParent_ = nullptr;  // a child: the ball batch, or a plain node without its picture

    // The HUD (children; null when their pictures are missing).
    CustomerProgress* hpBar_[2] = {nullptr, nullptr};
    CustomerProgress* spBar_[2] = {nullptr, nullptr};
    engine::LabelTTF* hpLabel_[2] = {nullptr, nullptr};
    engine::LabelAtlas* spLabel_ = nullptr;
    engine::Retained<engine::Array> playerIcons_;
    engine::Retained<engine::Array> enemyIcons_;
    engine::Retained<engine::Array> spCostLabels_;

    // The round result panel: the stage is a child, the clips are its instances.
    void panelShowValue(int index, int value, int cap, int fixedFrom);
    QFXMovieClipStage* panelStage_ = nullptr;
    QFXMovieClipInstance* panelCounters_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QFXMovieClipInstance* panelValues_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QFXMovieClipInstance* panelSkillLight_ = nullptr;
    QFXMovieClipInstance* panelSkill_ = nullptr;
    QFXMovieClipInstance* panelCombo_ = nullptr;
};

// The sum of a bracketed rate table ("limit,rate;limit,rate;-1,rate") over a value: each bracket's
// part of the value times its rate. Entries without exactly two parts are skipped; empty gives 0.
float getBaoJiOrSbValue(int value, const std::string& table);
