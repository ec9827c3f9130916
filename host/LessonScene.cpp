/*
 * Starts a lesson once the game has entered, and plays a running lesson by sending touches. The
 * two halves are separate. afterFrame, called after each frame, waits for game entry, confirms the
 * starting hero if that choice is shown, lets the screens settle and calls autoplay::startLesson.
 * playRunningLesson gives the lesson walker hooks that turn its points into touch events and run
 * frames through the caller's callback. Both rely on the TutoHelper singleton, so a lesson must
 * already be in progress before it can be played. Meanwhile the Watch objects turn notification
 * posts into lines for summary.
 */
#include "host/LessonScene.h"

#include <functional>
#include <map>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/MoveHelperLayer.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/HostSteps.h"
#include "host/autoplay/LessonWalker.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/TutoHelper.h"

namespace rilo_host {

namespace {

// Frames between game entry and the lesson, so the entry's own screens have settled.
constexpr long kSettleFrames = 30;
// The constructor makes one Watch for each name, so a name added here is reported without any
// other change.
const char* const kNotedPosts[] = {"TUTO_POP_CONTINUE_DIALOG", "SHOW_HOME_VIEW",         "SHOW_AREA_VIEW",
                                   "SHOW_HOME_PK_VIEW",        "SHOW_HOME_COMBINE_VIEW", "SHOW_HOME_SYSTIPS_VIEW",
                                   "TUTO_ENTER_SELECT_HERO"};

// Searches depth first and returns the first match in child order. A null node, as when no scene
// is running, gives null.
SelectHeroView* findHeroChoice(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* choice = dynamic_cast<SelectHeroView*>(node)) return choice;
    for (engine::Node* child : node->getChildren())
        if (SelectHeroView* found = findHeroChoice(child)) return found;
    return nullptr;
}

// A node can be visible itself while a hidden parent keeps it off the screen, so the whole parent
// chain is checked. Null counts as shown, which is why the caller tests the node first.
bool shownWithAncestors(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Takes the centre of the node's content box through world space to frame pixels. The press and
// the lift are sent with no frame between them, under an id well below the walker's, which start
// at 200001.
void tapNode(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Point at = node->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
    engine::Director* director = engine::Director::getInstance();
    const engine::Point pixels = director->getOpenGLView()->convertToFrame(at);
    director->getTouchDispatcher()->touchesBegan({{1000, pixels}});
    director->getTouchDispatcher()->touchesEnded({{1000, pixels}});
}

engine::Point toFrame(const engine::Point& design) {
    return engine::Director::getInstance()->getOpenGLView()->convertToFrame(design);
}

}  // namespace

// The hooks capture locals of this function by reference, so they are valid only while walkLesson
// runs below.
bool playRunningLesson(int untilStage, const std::function<void(int)>& frames, long& framesRun, std::string& error) {
    // The walker's fingers stay clear of the script's taps and the fight player's drags.
    static int nextTouch = 200000;
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    TutoHelper* director = TutoHelper::getInstance();
    framesRun = 0;
    // Round in which the move hint was last followed; it limits freeMove to one drag a round.
    int lastMoveRound = -1;
    autoplay::WalkerHooks hooks;
    hooks.advance = [&](int n) {
        frames(n);
        framesRun += n;
    };
    // Each finger's last point, where it lifts.
    std::map<int, engine::Point> fingers;
    // Each press gets a new id, and its point is stored because the up hook receives only the id
    // and still has to send a position.
    hooks.down = [touches, &fingers](const engine::Point& at) {
        const int id = ++nextTouch;
        fingers[id] = toFrame(at);
        touches->touchesBegan({{id, fingers[id]}});
        return id;
    };
    hooks.move = [touches, &fingers](int id, const engine::Point& to) {
        fingers[id] = toFrame(to);
        touches->touchesMoved({{id, fingers[id]}});
    };
    hooks.up = [touches, &fingers](int id) {
        touches->touchesEnded({{id, fingers[id]}});
        fingers.erase(id);
    };
    // Follows the battle's hint from its first cell to its last. It declines, leaving the walker
    // to ask again on a later pass, until input is open, no drag is running and the hint has at
    // least two cells. A hint of four cells takes 1 + 3 * 8 = 25 frames.
    hooks.freeMove = [&](GameLayer& battle) {
        MoveHelperLayer* hint = battle.moveHelperLayer();
        if (battle.roundCounter() == lastMoveRound || !battle.boardInputAllowed() || battle.isDragging() || !hint ||
            !battle.moveHintShown() || hint->pathColumns().size() < 2)
            return false;
        // Stored before the drag runs any frames, since the round counter may move on while they
        // run.
        lastMoveRound = battle.roundCounter();
        const std::vector<int>& columns = hint->pathColumns();
        const std::vector<int>& rows = hint->pathRows();
        const int id = hooks.down(BallViewController::cellCentre(columns[0], rows[0]));
        hooks.advance(1);
        for (std::size_t i = 1; i < columns.size(); ++i) {
            hooks.move(id, BallViewController::cellCentre(columns[i], rows[i]));
            hooks.advance(8);
        }
        hooks.up(id);
        return true;
    };
    hooks.screens = [] { return describeScreens(shownScreens()); };
    hooks.stop = [director, untilStage] { return untilStage > 0 && director->stage >= untilStage; };
    const autoplay::WalkResult walk = autoplay::walkLesson("in progress", hooks);
    if (!walk.ended) {
        error = walk.error;
        return false;
    }
    // When a stage was asked for, only the stop hook's ending counts as success; reaching the
    // dialog or the end of the list first is reported as an error.
    if (untilStage > 0 && walk.endedBy != "stop") {
        error = engine::formatString("the lesson ended (%s) at stage %d before stage %d", walk.endedBy.c_str(),
                                     director->stage, untilStage);
        return false;
    }
    return true;
}

// One noted name: its posts go to the scene's summary.
class LessonScene::Watch : public engine::Object {
public:
    Watch(LessonScene* owner, const char* name) : owner_(owner), name_(name) {
        engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(Watch::seen), name, nullptr);
    }
    // Unregisters first, so that no later post reaches a destroyed observer.
    ~Watch() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    void seen(engine::Object*) { owner_->note(name_); }

private:
    LessonScene* owner_;
    std::string name_;
};

// "lesson:pvp" gives "pvp"; a scene without the prefix, or with a name the walker does not know,
// gives an empty string.
std::string LessonScene::lessonOf(const std::string& scene) {
    static const std::string prefix = "lesson:";
    if (scene.rfind(prefix, 0) != 0) return std::string();
    const std::string name = scene.substr(prefix.size());
    return autoplay::isLessonName(name) ? name : std::string();
}

LessonScene::LessonScene(std::string lesson) : lesson_(std::move(lesson)) {
    for (const char* name : kNotedPosts) {
        auto* watch = new Watch(this, name);
        watches_.emplace_back(watch);
        // Drops the reference that came with new, leaving the one held by watches_.
        watch->release();
    }
}

// Defined here because the header only declares Watch, while destroying watches_ involves the
// complete type.
LessonScene::~LessonScene() = default;

void LessonScene::note(const std::string& name) {
    // Posts made before the lesson starts belong to the game's own entry and are dropped.
    if (startedAt_ < 0) return;
    // frame_ is the last finished frame, so a post arriving after afterFrame(120) is put down to
    // frame 121.
    lines_.push_back(engine::formatString("lesson: posted %s at frame %ld", name.c_str(), frame_ + 1));
}

void LessonScene::afterFrame(long frame) {
    frame_ = frame;
    if (startedAt_ >= 0) return;
    GameData* game = GameData::getInstance();
    if (!game->enteredGame) {
        // A fresh account waits on the starting-hero choice: its Confirm, tapped once.
        engine::Node* scene = engine::Director::getInstance()->getRunningScene();
        // Once Confirm has been tapped the tree is no longer searched, so a choice view that stays
        // up for some frames is not tapped again.
        SelectHeroView* choice = confirmed_ ? nullptr : findHeroChoice(scene);
        engine::MenuItem* confirm = choice ? choice->getButton(SelectHeroView::kConfirmTag) : nullptr;
        if (confirm && shownWithAncestors(confirm)) {
            tapNode(confirm);
            confirmed_ = true;
        }
        return;
    }
    // The wait counts from the first frame on which entry is seen: entry seen at frame 100 starts
    // the lesson at frame 130.
    if (enteredAt_ < 0) enteredAt_ = frame;
    if (frame - enteredAt_ < kSettleFrames) return;
    // Set before startLesson so that posts made while the lesson starts pass the check in note. It
    // also keeps later frames from starting the lesson again.
    startedAt_ = frame;
    lines_.push_back(engine::formatString("lesson: %s started at frame %ld", lesson_.c_str(), frame));
    if (!autoplay::startLesson(lesson_))
        lines_.back() = engine::formatString("lesson: %s could not start (no host player)", lesson_.c_str());
}

// Works on a copy of the lines, so it can be called repeatedly; the last line gives the director's
// position at the time of the call.
std::vector<std::string> LessonScene::summary() const {
    std::vector<std::string> lines = lines_;
    const TutoHelper* director = TutoHelper::getInstance();
    const engine::Array* steps = director->getStepList();
    lines.push_back(engine::formatString("lesson: stage %d, step %d of %d", director->stage, director->stepIndex,
                                         steps ? static_cast<int>(steps->count()) : 0));
    return lines;
}

}  // namespace rilo_host
