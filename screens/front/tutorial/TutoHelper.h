#pragma once

#include "app/ScreenRoles.h"
#include "battle/BattleTutorial.h"
#include "engine/base/Object.h"
#include "screens/front/tutorial/TutoLessons.h"

namespace engine {
class Array;
class Node;
}  // namespace engine
namespace orn {
class Player;
}
class Equipment;
class PlayerHero;
class TutoOverlay;

// The one tutorial director: the step list of the lesson in progress, the stage the battle and the
// screens test, the six lesson builders, and the sandbox data the lessons play with in place of the
// player's own. Created by the first getInstance and never destroyed. Main thread only.
class TutoHelper : public TutorialRole, public BattleTutorial {
public:
    // The stage of no tutorial.
    static constexpr int kFinishedStep = 9999;

    static TutoHelper* getInstance();

    // True while the stage is not 9999, so also before game entry (stage 0).
    bool isInTuto() const override;
    // The combine lesson: 4000 <= stage <= 4998.
    bool isShowCombine() const;
    // The once-only lesson: 7000 <= stage <= 9998.
    bool isOnceTuto() const;

    // The next step on the overlay, or the end of the list (overlay hidden, stage kept). Nothing
    // without a list.
    void showNextStep() override;
    // A new empty step list and the overlay made visible.
    void initTutoLayer();

    // The lesson builders: each makes its list and shows its first step.
    void showTutoFight();
    void showPVEFight();
    void showPVPFight();
    void showCombineTuto();
    void showRewardTuto();
    void showOnceTuto();

    // Game entry: ends the tutorial for a finished player, else resumes the once-only lesson.
    void checkTutoStage() override;
    // Ends the lesson in progress (stage 9999) and makes the parked real player the host again.
    void cleanTutoStatus();

    // The sandbox player (autoreleased, marked as sandbox) from SystemConfig "tutoPlayerInfo".
    orn::Player* createPlayerTuto();
    // A new autoreleased level-1 hero of that kind with the maximum HP and SP of its row.
    PlayerHero* createPlayerHeroForTuto(int heroConfigId);
    // The PvP lesson's opponent (autoreleased) from SystemConfig "tutoPVPEnermyInfo"; its name goes
    // into GameData::pvpOpponentName.
    PlayerHero* createPVPEnermyPlayerHero();
    // The combine lesson's chest result: nine new cards, also appended to the host player's bag.
    engine::Array* getEquipmentForOpenGacha();
    // The id of the card the combine lesson evolves.
    int getEvolutaionMate();
    // The evolved card, also appended to the host player's bag.
    Equipment* getEvolutionResult();
    // The five evolution material ids (engine integers).
    engine::Array* getEvolutionMate();

    // The overlay the main scene made; one that is not a TutoOverlay counts as none.
    void setTutoLayer(engine::Node* overlay) override;
    engine::Node* getTutoLayer() const { return layer; }
    // The current lesson's steps (TutoConfig), or null.
    engine::Array* getStepList() const { return steps_.get(); }

    // What the battle reads.
    bool inTutorial() const override { return isInTuto(); }
    int step() const override { return stage; }
    bool timerPaused() const override { return freezeMoveTimer; }
    bool demonstration() const override { return aiMoveRunning; }
    void endDemonstration() override { aiMoveRunning = false; }

    // Back to the initial values, no list and no overlay (tests).
    void reset();

    engine::Node* layer = nullptr;  // the overlay, held by the main scene
    int stepIndex = 0;              // steps of the list shown so far; the one on screen, from 1
    int stepLogBase = 0;            // added to stepIndex in "TUTORIAL_STEP_%d"
    int stage = 0;                  // 9999: no tutorial
    bool freezeMoveTimer = false;   // the battle's move timer stands still
    bool aiMoveRunning = false;     // the battle plays a demonstration drag
    bool logFinish = false;         // running out of steps logs "PLAYER_FINISH_TUTORIAL"

private:
    TutoHelper() = default;
    ~TutoHelper() override = default;
    TutoHelper(const TutoHelper&) = delete;
    TutoHelper& operator=(const TutoHelper&) = delete;

    // The builders' common start, and the list made and its first step shown.
    void beginLesson(TutoLessonKind lesson);
    void playLesson(TutoLessonKind lesson);

    TutoOverlay* overlay_ = nullptr;  // the layer, when it is an overlay
    bool missingOverlayLogged_ = false;
    engine::Retained<engine::Array> steps_;
};
