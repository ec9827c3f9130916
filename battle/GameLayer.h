#pragma once

#include <string>

#include "battle/HeroShowAction.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Geometry.h"
#include "ui/kit/CustomerLayer.h"
#include "util/CustomerRandom.h"

class BallViewController;
class BoardFighter;
class CustomerProgress;
class HeroViewController;
namespace engine {
class LabelAtlas;
class LabelTTF;
}  // namespace engine
class BoardShapeSkill;
class QFXMovieClipStage;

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
};

// A board cell: column 0 to 5 from the left, row 0 to 4 from the bottom.
struct BoardCellIndex {
    int column = 0;
    int row = 0;
    bool operator==(const BoardCellIndex& o) const { return column == o.column && row == o.row; }
};

// The running battle. This part holds the 6 x 5 board: its balls and containers, the drag input,
// match detection, dissolving, refill and cascades, and the ball changes made by skills.
class GameLayer : public CustomerLayer {
public:
    // The running battle (the game state keeps it as a plain layer), or null.
    static GameLayer* current();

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

    static GameLayer* create(int priority);
    ~GameLayer() override;
    bool init() override;
    // Builds the board with the battle's generator (retained) and starts the initial drop.
    GameLayer* initWithRandom(CustomerRandom* random);
    void update(float dt) override;
    void chageStatus(int status) { status_ = status; }
    int getStatus() const { return status_; }

    // --- fighters (not owned; the battle's fighter views) ---
    void setPlayerFighter(BoardFighter* fighter) { player_ = fighter; }
    void setEnemyFighter(BoardFighter* fighter) { enemy_ = fighter; }
    BoardFighter* playerFighter() const { return player_; }
    BoardFighter* enemyFighter() const { return enemy_; }

    // Move time left this round, seconds.
    float moveTimeLeft() const { return moveTime_; }
    void setMoveTimeLeft(float seconds) { moveTime_ = seconds; }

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
    // The configuration ids of the skills used this round, joined by ",".
    const std::string& roundSkillList() const { return roundSkills_; }
    void setRoundSkillList(const std::string& list) { roundSkills_ = list; }
    int roundCounter() const { return round_; }
    void setRoundCounter(int round) { round_ = round; }
    // Until the round machine lands: a fighter joins, its entry ends, the move time changes.
    void initAttributeWhenHeroJoin(HeroViewController* fighter);
    void heroActionFinish(HeroViewController* fighter);
    bool joined(int side) const { return side == 0 ? playerJoined_ : enemyJoined_; }
    void showTimeChangeAni() {}

    // The tutorial's scripted path: may a drag pick or enter this cell, and does a move count.
    virtual bool pathAllowsCell(int column, int row, bool picking) {
        (void)column, (void)row, (void)picking;
        return true;
    }
    virtual bool pathAcceptsMove() { return true; }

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

protected:
    GameLayer() = default;

private:
    friend class CustomerLayer;
    void readChapterKinds();
    void buildInitialBoard();
    void setBall(BallViewController* ball, int column, int row);
    // `list` is one of the dissolve lists: the run's balls, each once.
    void addRun(int kind, int column, int row, int dc, int dr, int length);
    void startMoveSkillAction(HeroShowAction* action, bool endsDrag);

    int status_ = kStatusInitialDrop;
    int result_ = 0;
    engine::Retained<CustomerRandom> random_;
    BoardFighter* player_ = nullptr;
    BoardFighter* enemy_ = nullptr;
    float moveTime_ = 0;
    float dropTimer_ = 0;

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

    // The HUD's stages, until the round machine loads them (children; null when missing).
    QFXMovieClipStage* skillIconStage_ = nullptr;
    QFXMovieClipStage* textStage_ = nullptr;
    QFXMovieClipStage* skillStage_ = nullptr;
    QFXMovieClipStage* loadHudStage(const char* name, int z);
    // The HUD (children; null when their pictures are missing).
    CustomerProgress* hpBar_[2] = {nullptr, nullptr};
    CustomerProgress* spBar_[2] = {nullptr, nullptr};
    engine::LabelTTF* hpLabel_[2] = {nullptr, nullptr};
    engine::LabelAtlas* spLabel_ = nullptr;
    engine::Retained<engine::Array> playerIcons_;
    engine::Retained<engine::Array> enemyIcons_;
    engine::Retained<engine::Array> spCostLabels_;
    std::string roundSkills_;
    int round_ = 0;
    bool playerJoined_ = false;
    bool enemyJoined_ = false;
};
