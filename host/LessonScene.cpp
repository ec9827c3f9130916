#include "host/LessonScene.h"

#include <functional>

#include "app/GameData.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/autoplay/LessonWalker.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/TutoHelper.h"

namespace rilo_host {

namespace {

// Frames between game entry and the lesson, so the entry's own screens have settled.
constexpr long kSettleFrames = 30;
const char* const kNotedPosts[] = {"TUTO_POP_CONTINUE_DIALOG", "SHOW_HOME_VIEW",         "SHOW_AREA_VIEW",
                                   "SHOW_HOME_PK_VIEW",        "SHOW_HOME_COMBINE_VIEW", "SHOW_HOME_SYSTIPS_VIEW",
                                   "TUTO_ENTER_SELECT_HERO"};

SelectHeroView* findHeroChoice(engine::Node* node) {
    if (!node) return nullptr;
    if (auto* choice = dynamic_cast<SelectHeroView*>(node)) return choice;
    for (engine::Node* child : node->getChildren())
        if (SelectHeroView* found = findHeroChoice(child)) return found;
    return nullptr;
}

bool shownWithAncestors(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void tapNode(engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Point at = node->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
    engine::Director* director = engine::Director::getInstance();
    const engine::Point pixels = director->getOpenGLView()->convertToFrame(at);
    director->getTouchDispatcher()->touchesBegan({{1000, pixels}});
    director->getTouchDispatcher()->touchesEnded({{1000, pixels}});
}

}  // namespace

// One noted name: its posts go to the scene's summary.
class LessonScene::Watch : public engine::Object {
public:
    Watch(LessonScene* owner, const char* name) : owner_(owner), name_(name) {
        engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(Watch::seen), name, nullptr);
    }
    ~Watch() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    void seen(engine::Object*) { owner_->note(name_); }

private:
    LessonScene* owner_;
    std::string name_;
};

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
        watch->release();
    }
}

LessonScene::~LessonScene() = default;

void LessonScene::note(const std::string& name) {
    if (startedAt_ < 0) return;
    lines_.push_back(engine::formatString("lesson: posted %s at frame %ld", name.c_str(), frame_ + 1));
}

void LessonScene::afterFrame(long frame) {
    frame_ = frame;
    if (startedAt_ >= 0) return;
    GameData* game = GameData::getInstance();
    if (!game->enteredGame) {
        // A fresh account waits on the starting-hero choice: its Confirm, tapped once.
        engine::Node* scene = engine::Director::getInstance()->getRunningScene();
        SelectHeroView* choice = confirmed_ ? nullptr : findHeroChoice(scene);
        engine::MenuItem* confirm = choice ? choice->getButton(SelectHeroView::kConfirmTag) : nullptr;
        if (confirm && shownWithAncestors(confirm)) {
            tapNode(confirm);
            confirmed_ = true;
        }
        return;
    }
    if (enteredAt_ < 0) enteredAt_ = frame;
    if (frame - enteredAt_ < kSettleFrames) return;
    startedAt_ = frame;
    lines_.push_back(engine::formatString("lesson: %s started at frame %ld", lesson_.c_str(), frame));
    if (!autoplay::startLesson(lesson_))
        lines_.back() = engine::formatString("lesson: %s could not start (no host player)", lesson_.c_str());
}

std::vector<std::string> LessonScene::summary() const {
    std::vector<std::string> lines = lines_;
    const TutoHelper* director = TutoHelper::getInstance();
    const engine::Array* steps = director->getStepList();
    lines.push_back(engine::formatString("lesson: stage %d, step %d of %d", director->stage, director->stepIndex,
                                         steps ? static_cast<int>(steps->count()) : 0));
    return lines;
}

}  // namespace rilo_host
