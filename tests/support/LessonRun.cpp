#include "tests/support/LessonRun.h"

#include <string>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "engine/base/Format.h"
#include "engine/core/Director.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/BoardMoves.h"
#include "tests/support/TouchInjector.h"
#include "ui/kit/CustomerLayer.h"

namespace testing_support {

namespace {

std::string describeScreens() {
    std::string text;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // A std::function rather than a plain lambda, because it has to call itself.
    std::function<void(engine::Node*, int)> visit = [&](engine::Node* node, int depth) {
        for (engine::Node* child : node->getChildren()) {
            auto* screen = dynamic_cast<CustomerLayer*>(child);
            if (screen && screen->isVisible()) {
                // Dereferencing gives the screen's actual class, in the compiler's own spelling of
                // the name.
                const char* name = typeid(*screen).name();
                text += engine::formatString("%s%s", text.empty() ? "" : ", ", name);
            }
            // The search covers four levels below the scene, and goes on beneath screens that are
            // hidden or are not CustomerLayers.
            if (depth < 3) visit(child, depth + 1);
        }
    };
    if (scene) visit(scene, 0);
    return text;
}

}  // namespace

const std::vector<StandInRow>& standInRows() {
    static const std::vector<StandInRow> rows = {
        // The PvP screens: the match's waiting steps, the PvP battle's moves and its result.
        {"pvp", 4, "next", "PvpViewController"},
        {"pvp", 8, "next", "PvpViewController"},
        {"pvp", 10, "next", "GameLayer (online PvP fight)"},
        {"pvp", 12, "next", "PvpResultViewController"},
        // The chest screen after a draw, and the combine result screen.
        {"combine", 6, "TUTO_OPEN_GACHA_SUCC", "GachaViewController"},
        {"combine", 20, "TUTO_ENHANCE_EQUIP_SUCC", "CombineResultViewController"},
        {"combine", 30, "TUTO_ENHANCE_EQUIP_SUCC", "CombineResultViewController"},
        {"once", 5, "TUTO_OPEN_GACHA_SUCC", "GachaViewController"},
        {"once", 13, "TUTO_SAVE_HERO_EQUIP_SUCC", "MyHeroViewController"},
    };
    return rows;
}

bool LessonRun::react(const autoplay::WalkStep& step) {
    for (const StandInRow& row : standInRows()) {
        if (step.lesson != row.lesson || step.index != row.step) continue;
        const std::string action = row.action;
        const std::string used = engine::formatString("%s %d: %s (%s)", row.lesson, row.step, row.action, row.screen);
        // Only the last entry is compared, so repeated attempts at one step are listed once, while
        // coming back to it after another row lists it again.
        if (rowsUsed.empty() || rowsUsed.back() != used) rowsUsed.push_back(used);
        // Later attempts still report the step as handled, but do not act again, which could skip
        // a step or post twice.
        if (step.attempt > 0) return true;  // once per step
        if (action == "next")
            TutoHelper::getInstance()->showNextStep();
        else
            engine::NotificationCenter::getInstance().postNotification(action);
        return true;
    }
    return false;
}

autoplay::WalkResult LessonRun::play(const std::string& lesson, int frameBound) {
    autoplay::WalkerHooks hooks;
    hooks.advance = frames_;
    hooks.down = [this](const engine::Point& at) { return touches_.begin(at); };
    hooks.move = [this](int id, const engine::Point& to) { touches_.move(id, to); };
    hooks.up = [this](int id) { touches_.end(id); };
    hooks.freeMove = [this](GameLayer& battle) {
        std::pair<int, int> from, to;
        // At most one move per round, and only with input open, no drag under way and more than
        // 0.3 seconds left. The board search comes last, as it is needed only when the rest holds,
        // and it fills in both cells.
        if (battle.roundCounter() == lastMoveRound_ || !battle.boardInputAllowed() || battle.isDragging() ||
            battle.moveTimeLeft() <= 0.3f || !findLineSwap(&battle, from, to))
            return false;
        lastMoveRound_ = battle.roundCounter();
        const int id = touches_.begin(boardCellCentre(from.first, from.second));
        // Frames run between press, move and release, so the game sees a drag over time and not
        // three events at once.
        frames_(1);
        touches_.move(id, boardCellCentre(to.first, to.second));
        frames_(10);
        touches_.end(id);
        return true;
    };
    hooks.react = [this](const autoplay::WalkStep& step) { return react(step); };
    hooks.screens = describeScreens;
    return autoplay::walkLesson(lesson, hooks, frameBound);
}

}  // namespace testing_support
