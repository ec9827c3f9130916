/*
 * Plays a chapter fight without a person, a little on every frame. afterFrame moves through stages
 * kept in members: confirm a starting hero, let the town settle, start the fight, then hand the
 * frame to playBattle, which reads the round log, looks for the result screen and otherwise lets
 * play advance one drag. A drag lasts many frames, so its touch id, path and next cell outlive the
 * call, and the frame numbers passed in must rise. Once resultFrame_ is above zero, neither entry
 * point plays on.
 */
#include "host/FightScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/GameData.h"
#include "app/ScreenRoles.h"
#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "battle/MoveHelperLayer.h"
#include "data/GameConfig.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "host/autoplay/BoardPlanner.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/startup/SelectHeroView.h"

namespace rilo_host {

namespace {

constexpr const char* kCompletionAction = "FightAction.fightCompleted";
// Frames between entering the game and starting the fight (the home town settles), and between two
// cells of a drag (the swapped balls fly for 0.1 s).
constexpr long kFramesBeforeFight = 30;
// Eight frames at 60 per second take about 0.133 s, longer than the 0.1 s flight, so a swap has
// ended before the touch enters the next cell.
constexpr long kFramesPerCell = 8;
// Steps of a planned drag at most (each costs kFramesPerCell of the move time), and the frames before
// a board that offers no line is looked at again.
constexpr int kMaxDragSteps = 4;
constexpr long kFramesBetweenPlans = 30;
// Turns frame counts into move time in chooseDrag, whose estimate therefore holds for runs at 60
// frames per second.
constexpr double kFrameSeconds = 1.0 / 60.0;
// The revive dialog's refusal.
constexpr int kReviveCancelTag = 0;

// A visible node under a hidden ancestor does not count as shown, hence the walk to the root.
// Position is not looked at, and null counts as shown.
bool shownOnScreen(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Depth first, the first node `match` accepts.
engine::Node* findNode(engine::Node* root, const std::function<bool(engine::Node*)>& match) {
    // Lets callers pass the running scene without a null check.
    if (!root) return nullptr;
    if (match(root)) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNode(child, match)) return found;
    return nullptr;
}

// Nodes and cells are placed in design points, while the touches here are sent in frame
// coordinates.
engine::Point toFrame(const engine::Point& design) {
    return engine::Director::getInstance()->getOpenGLView()->convertToFrame(design);
}

engine::TouchDispatcher* touches() {
    return engine::Director::getInstance()->getTouchDispatcher();
}

// The host's script taps count from 1; the scene's touches stay clear of them.
int newTouchId() {
    // The first id is 100001. It must not be 0, which play uses for "no drag in progress".
    static int next = 100000;
    return ++next;
}

void tapNode(const engine::Node* node) {
    // A node's position is in its parent's space, so the parent converts it; a root's position is
    // used as it stands.
    const engine::Point at = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                               : node->getPosition();
    const int id = newTouchId();
    touches()->touchesBegan({{id, toFrame(at)}});
    touches()->touchesEnded({{id, toFrame(at)}});
}

// Arrays and objects recurse into their children and print alike, without keys: the integer 3
// followed by true gives [3, true].
std::string describe(const orn::OrnASObject* value) {
    if (!value) return "null";
    switch (value->getType()) {
        case orn::kTypeString: return "\"" + value->getStringValue() + "\"";
        case orn::kTypeInteger: return std::to_string(value->getIntValue());
        case orn::kTypeDouble: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", value->getDoubleValue());
            return text;
        }
        case orn::kTypeTrue: return "true";
        case orn::kTypeFalse: return "false";
        case orn::kTypeArray:
        case orn::kTypeObject: {
            std::string text = "[";
            if (engine::Array* children = value->getChildren())
                for (std::size_t i = 0; i < children->count(); ++i)
                    text += (i ? ", " : "") + describe(children->at<orn::OrnASObject>(i));
            return text + "]";
        }
        default: return "null";
    }
}

int firstAreaId() {
    // "First" is the dictionary's own iteration order, and the key's text becomes the id. A
    // missing or empty config gives -1.
    engine::Dictionary* areas = GameConfig::getConfig("AreaConfig");
    if (!areas || areas->begin() == areas->end()) return -1;
    return std::atoi(areas->begin()->first.c_str());
}

}  // namespace

void FightScene::print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed per line so that the output is already visible if the run stops abruptly.
    std::fflush(stdout);
    lines_.push_back(line);
}

void FightScene::onRequest(const std::string& action, orn::OrnASObject* arguments) {
    if (action == kCompletionAction) print("fight: completion " + describe(arguments));
}

void FightScene::afterFrame(long frame) {
    GameData* game = GameData::getInstance();
    if (resultFrame_ > 0) {
        // A result seen at frame 900 makes this true from frame 901, which leaves one more frame
        // with the result screen open.
        finished_ = frame > resultFrame_;
        return;
    }
    if (!game->enteredGame) {
        if (!heroConfirmed_) confirmStartingHero();
        return;
    }
    if (!fightStarted_) {
        // Zero means "not noted yet", so frames must count from 1. Entering at frame 200 starts
        // the fight at frame 230.
        if (enteredFrame_ == 0) enteredFrame_ = frame;
        if (frame - enteredFrame_ >= kFramesBeforeFight) startFight();
        return;
    }
    playBattle(frame);
}

bool FightScene::playBattle(long frame) {
    if (resultFrame_ > 0) return true;
    // Read before the result check, so the last round is printed ahead of the result line.
    readRounds();
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (findNode(scene, [](engine::Node* n) { return dynamic_cast<FightResultScreenRole*>(n) != nullptr; })) {
        resultFrame_ = frame;
        print("fight: result " + std::to_string(GameData::getInstance()->fightResult) + ", result screen at frame " +
              std::to_string(frame));
        return true;
    }
    play(frame);
    return false;
}

void FightScene::confirmStartingHero() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    auto* choice = dynamic_cast<SelectHeroView*>(
        findNode(scene, [](engine::Node* n) { return dynamic_cast<SelectHeroView*>(n) && shownOnScreen(n); }));
    engine::MenuItem* confirm = choice ? choice->getButton(SelectHeroView::kConfirmTag) : nullptr;
    // The button may not be ready yet; returning without setting heroConfirmed_ makes the next
    // frame try again.
    if (!confirm || !confirm->isEnabled() || !shownOnScreen(confirm)) return;
    print("fight: no player here; confirming the starting hero");
    tapNode(confirm);
    heroConfirmed_ = true;
}

void FightScene::startFight() {
    fightStarted_ = true;
    // A chosen area from 0 up wins; the constructor's -1 falls back to the config, which may
    // itself give -1.
    const int area = areaId_ >= 0 ? areaId_ : firstAreaId();
    print("fight: area " + std::to_string(area) + ", chapter " + std::to_string(chapterIndex_));
    // A lesson in progress changes the battle (no hint before its step 500, its own end).
    BattleTutorial* tutorial = BattleTutorial::current();
    if (tutorial->inTutorial()) print("fight: the tutorial is at step " + std::to_string(tutorial->step()));
    GameData::getInstance()->startFight(area, chapterIndex_);
}

void FightScene::readRounds() {
    // logRead_ is the length already printed. With 40 characters read and a log of 65, the 25 new
    // ones are printed as one round, however many updates they came from.
    const std::string& log = GameData::getInstance()->fightLog;
    // The battle clears the log when it starts.
    if (log.size() < logRead_) logRead_ = 0;
    if (log.size() == logRead_) return;
    print("fight: round " + std::to_string(++rounds_) + " " + log.substr(logRead_));
    logRead_ = log.size();
}

std::vector<std::pair<int, int>> FightScene::chooseDrag(const GameLayer& battle) {
    autoplay::KindCounts round{};
    if (const BoardFighter* player = battle.playerFighter())
        for (int kind = 1; kind <= 5; ++kind) round[static_cast<std::size_t>(kind)] = player->ballNum(kind);
    // A drag the move time cannot finish would end where the time runs out.
    const int reach = static_cast<int>((battle.moveTimeLeft() - 0.25) / (kFramesPerCell * kFrameSeconds));
    // With 0.5 s left, 0.25 s remains after the reserve; divided by 0.133 s a cell that is 1.875,
    // so one step. With 1 s left the quotient is 5.625 and the cap of four applies.
    const int steps = std::min(kMaxDragSteps, reach);
    if (steps >= 1) {
        autoplay::PlannedDrag drag = autoplay::planDrag(autoplay::readBoard(battle), round, steps);
        if (!drag.cells.empty()) return drag.cells;
    }
    std::vector<std::pair<int, int>> path;
    const MoveHelperLayer* hint = battle.moveHelperLayer();
    // The hint's columns and rows are parallel lists, read up to the shorter one. This path is not
    // cut to the step limit above.
    if (hint && battle.moveHintShown())
        for (std::size_t i = 0; i < hint->pathColumns().size() && i < hint->pathRows().size(); ++i)
            path.emplace_back(hint->pathColumns()[i], hint->pathRows()[i]);
    return path;
}

void FightScene::play(long frame) {
    GameLayer* battle = GameLayer::current();
    if (!battle) {
        // The battle that received the touch is gone, so the touch is forgotten without an end
        // event.
        touchId_ = 0;
        return;
    }
    if (engine::Node* dialog = battle->reliveDialogShown()) {
        auto* cancel = dynamic_cast<engine::MenuItem*>(findNode(dialog, [](engine::Node* n) {
            auto* item = dynamic_cast<engine::MenuItem*>(n);
            return item && item->getTag() == kReviveCancelTag && item->isEnabled();
        }));
        // The dialog may stay up for some frames after the tap; the flag keeps it from being
        // tapped again. Until it closes, the return below holds back every move.
        if (cancel && !reviveRefused_) {
            print("fight: the revive is refused");
            reviveRefused_ = true;
            tapNode(cancel);
        }
        return;
    }
    if (touchId_ != 0) {
        if (frame < nextStepFrame_) return;
        // The drag goes on under either status. When the battle leaves both or reports no drag,
        // the touch is ended even if cells are left.
        const bool moving = battle->getStatus() == kStatusMove || battle->getStatus() == kStatusDragSwapped;
        if (moving && battle->isDragging() && nextCell_ < path_.size()) {
            const auto& cell = path_[nextCell_++];
            touches()->touchesMoved({{touchId_, toFrame(BallViewController::cellCentre(cell.first, cell.second))}});
            nextStepFrame_ = frame + kFramesPerCell;
            return;
        }
        // The index is valid because nextCell_ starts at 1 on a path of at least two cells. Three
        // cells begun at frame 100 are entered at 108 and 116 and released at 124.
        const auto& last = path_[nextCell_ - 1];
        touches()->touchesEnded({{touchId_, toFrame(BallViewController::cellCentre(last.first, last.second))}});
        touchId_ = 0;
        return;
    }
    if (battle->getStatus() != kStatusMove || !battle->boardInputAllowed() || battle->isDragging() ||
        frame < nextPlanFrame_)
        return;
    path_ = chooseDrag(*battle);
    if (path_.size() < 2) {
        // Nothing within reach makes a line: look again a little later (the hint may know a longer way).
        nextPlanFrame_ = frame + kFramesBetweenPlans;
        return;
    }
    touchId_ = newTouchId();
    touches()->touchesBegan({{touchId_, toFrame(BallViewController::cellCentre(path_[0].first, path_[0].second))}});
    // Cell 0 was entered by the touch's beginning, so the first move goes to cell 1.
    nextCell_ = 1;
    nextStepFrame_ = frame + kFramesPerCell;
    ++drags_;
}

}  // namespace rilo_host
