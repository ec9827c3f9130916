// The overlay's handlers that call into the running battle. Their names can also arrive from the
// host's bridge at any moment, so each acts only while a battle layer is up.
#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "engine/base/Log.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"

// The cast gives null both when no layer is set and when the layer is of another class, so callers
// need this one check before they touch the battle.
GameLayer* TutoLayer::currentBattle(const char* notification) const {
    auto* battle = dynamic_cast<GameLayer*>(GameData::getInstance()->battleLayer);
    if (!battle)
        engine::log(engine::LogLevel::Info, "tutorial overlay: %s with no battle running, ignored", notification);
    return battle;
}

void TutoLayer::showGameTime(engine::Object*) {
    if (GameLayer* battle = currentBattle("TUTO_SHOW_GAME_TIME")) battle->showTimeForTuto();
}

void TutoLayer::showMoveAttack1(engine::Object*) {
    if (GameLayer* battle = currentBattle("TUTO_FIGHT_MOVE_ATTACK1")) battle->showTutoMoveAttack();
}

void TutoLayer::showUseSkill(engine::Object*) {
    GameLayer* battle = currentBattle("TUTO_FIGHT_USE_SKILL");
    if (!battle) return;
    // The picture is removed only after the battle check, so an ignored notification leaves the
    // overlay as it was.
    removePicture();
    battle->showTutoSkill();
}

void TutoLayer::showNpcUseSkill(engine::Object*) {
    GameLayer* battle = currentBattle("TUTO_FIGHT_NPC_USE_SKILL");
    if (!battle) return;
    // The move-and-attack call is the one showMoveAttack1 makes, so this step repeats that one and
    // then adds the NPC's skill.
    battle->showTutoMoveAttack();
    battle->showNPCSKillTuto();
}

void TutoLayer::playerMove(engine::Object*) {
    GameLayer* battle = currentBattle("TUTO_FIGHT_PLAYER_MOVE");
    if (!battle) return;
    // Undoes the freeze that showSecondFight sets.
    TutoHelper::getInstance()->freezeMoveTimer = false;
    battle->hideTutoMove();
}

void TutoLayer::showSecondFight() {
    // The text only fills the log line, as no notification leads here.
    GameLayer* battle = currentBattle("the second fight");
    if (!battle) return;
    battle->startTutoSecondFight();
    TutoHelper::getInstance()->freezeMoveTimer = true;
}
