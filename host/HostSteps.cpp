/*
 * Plays a script against the running scene graph and reads from the same graph what is on screen.
 * ScriptRunner::advance takes the events in order and hands the current one to attempt, which
 * finds its target with the shown-node helpers and taps it through the touch dispatcher, or calls
 * one of the Actions the runner was given. A step whose target is not there yet is tried again on
 * the next call, until it works or its frame bound is reached.
 */
#include "host/HostSteps.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/AreaConfig.h"
#include "engine/base/Array.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "platform/DeviceQueries.h"
#include "screens/front/adventure/AreaViewController.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "screens/front/home/BottomView.h"
#include "ui/kit/CustomerLayer.h"

namespace rilo_host {

namespace {

bool shown(const engine::Node* node) {
    return node && node->isRunning() && node->isVisibleWithAncestors();
}

// Children in drawing order: by z, ties in child order.
std::vector<engine::Node*> drawOrder(const engine::Node* node) {
    std::vector<engine::Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](const engine::Node* a, const engine::Node* b) {
        return a->getZOrder() < b->getZOrder();
    });
    return children;
}

// Every shown node below root in drawing order.
void collectShown(engine::Node* root, std::vector<engine::Node*>& out) {
    // The root is neither tested nor added. A hidden child is skipped with its whole subtree, so a
    // visible node under a hidden parent stays out of the list.
    for (engine::Node* child : drawOrder(root)) {
        if (!child->isVisible()) continue;
        out.push_back(child);
        collectShown(child, out);
    }
}

// The topmost shown node of that class.
engine::Node* findShown(const std::string& name) {
    const std::vector<engine::Node*> nodes = shownNodes();
    // Drawing order puts the topmost node last, hence the backward walk. The name must equal the
    // whole demangled name of the node's own class: a subclass does not match, and a namespace is
    // part of the name.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (classNameOf(*it) == name) return *it;
    return nullptr;
}

engine::Point worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
}

std::string labelText(const engine::Node* node) {
    if (auto* ttf = dynamic_cast<const engine::LabelTTF*>(node)) return ttf->getString();
    if (auto* quad = dynamic_cast<const engine::QuadLabel*>(node)) return quad->getString();
    return std::string();
}

// The shown node below root tagged `tag`, menu items first.
engine::Node* shownTagged(engine::Node* root, int tag) {
    std::vector<engine::Node*> below;
    collectShown(root, below);
    engine::Node* other = nullptr;
    for (engine::Node* node : below) {
        if (node->getTag() != tag) continue;
        // An enabled menu item wins at once, even over a plain node met earlier. A disabled one is
        // ignored and not kept as the fallback, so if it alone carries the tag the result is null
        // and the step waits.
        if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
            if (item->isEnabled()) return item;
        } else if (!other) {
            other = node;
        }
    }
    return other;
}

}  // namespace

std::vector<engine::Node*> shownNodes() {
    std::vector<engine::Node*> out;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // collectShown does not look at its root, so the scene's own visibility is tested here. No
    // running scene gives an empty list.
    if (scene && scene->isVisible()) collectShown(scene, out);
    return out;
}

const engine::Node* nearestScreen(const engine::Node* node) {
    for (const engine::Node* at = node->getParent(); at; at = at->getParent())
        if (dynamic_cast<const CustomerLayer*>(at)) return at;
    return nullptr;
}

std::string classNameOf(const engine::Node* node) {
    int status = 0;
    // typeid on the dereferenced node yields its most derived class, so node must not be null. The
    // demangled text is allocated with malloc and has to be freed here; on failure the raw name is
    // used and free gets a null pointer, which it accepts.
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*node).name();
    std::free(name);
    return text;
}

std::vector<ShownScreen> shownScreens() {
    const std::vector<engine::Node*> nodes = shownNodes();
    std::vector<ShownScreen> screens;
    std::vector<const engine::Node*> owners;
    for (engine::Node* node : nodes) {
        if (auto* screen = dynamic_cast<CustomerLayer*>(node)) {
            ShownScreen entry;
            entry.className = classNameOf(screen);
            entry.priority = screen->getTouchPriority();
            entry.zOrder = screen->getZOrder();
            entry.node = screen;
            screens.push_back(entry);
            owners.push_back(screen);
        }
    }
    // owners[i] and screens[i] are the same screen, so labels go in by index and the reversal has
    // to wait until after this loop. A label outside all screens has a null owner, matches no
    // entry and is dropped.
    for (engine::Node* node : nodes) {
        const std::string text = labelText(node);
        if (text.empty()) continue;
        const engine::Node* owner = nearestScreen(node);
        for (std::size_t i = 0; i < owners.size(); ++i)
            if (owners[i] == owner) screens[i].labels.push_back(text);
    }
    std::reverse(screens.begin(), screens.end());
    return screens;
}

std::string describeScreens(const std::vector<ShownScreen>& screens) {
    std::string text;
    for (const ShownScreen& screen : screens)
        text += (text.empty() ? "" : ", ") + screen.className + " (priority " +
                std::to_string(screen.priority) + ", z " + std::to_string(screen.zOrder) + ")";
    return text.empty() ? "none" : text;
}

void tapAt(float x, float y) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point pixels = director->getOpenGLView()->convertToFrame(engine::Point(x, y));
    static int nextId = 1;
    // Each tap gets an id of its own, shared by its began and ended touch. Both are sent within
    // this call at one point, with no frame between them.
    const int id = nextId++;
    director->getTouchDispatcher()->touchesBegan({{id, pixels}});
    director->getTouchDispatcher()->touchesEnded({{id, pixels}});
}

ScriptRunner::ScriptRunner(std::vector<ScriptEvent> events, Actions actions)
    : events_(std::move(events)), actions_(std::move(actions)) {}

bool ScriptRunner::hasSteps() const {
    return std::any_of(events_.begin(), events_.end(), [](const ScriptEvent& e) { return !e.timed; });
}

ScriptRunner::Result ScriptRunner::advance(double now, long frame) {
    // Goes through as many events as finish in this frame, so three taps in a row happen in one
    // call. A step that has to wait, ran frames itself or is missed ends the loop.
    while (next_ < events_.size()) {
        const ScriptEvent& event = events_[next_];
        // Set only when the event first comes up; retries keep it, so the frame bound and a wait's
        // seconds are measured from that point.
        if (!started_) {
            started_ = true;
            startFrame_ = frame;
            startTime_ = now;
        }
        if (event.timed && now < event.at - 1e-9) return Result::Running;
        framesRun_ = 0;
        if (attempt(event, now, frame)) {
            if (actions_.note)
                actions_.note("script: " + event.text + " at frame " + std::to_string(frame + framesRun_));
            ++next_;
            started_ = false;
            // The frames it ran moved the clock: the next step starts with the next frame.
            if (framesRun_ > 0) return Result::Running;
            continue;
        }
        // failure_ means that trying again is pointless, so the miss is reported at once and not
        // after the bound. A lesson begun at frame 100 that ran 40 frames is reported at frame
        // 140.
        if (!failure_.empty()) {
            missReport_ = "line " + std::to_string(event.line) + ": \"" + event.text + "\" failed: " + failure_ +
                          " (frame " + std::to_string(frame + framesRun_) +
                          "); screens shown: " + describeScreens(shownScreens());
            return Result::Missed;
        }
        const long bound = event.frames > 0 ? event.frames
                           : event.kind == ScriptEvent::Kind::Battle ? kBattleBound
                                                                     : kDefaultBound;
        // Tested after the attempt, so the last frame allowed still gets its try: a step first
        // tried at frame 10 with a bound of 600 is tried up to frame 610 and missed there if that
        // fails too.
        if (frame - startFrame_ >= bound) {
            missReport_ = "line " + std::to_string(event.line) + ": \"" + event.text + "\" not done within " +
                          std::to_string(bound) + " frames (frame " + std::to_string(frame) +
                          "); screens shown: " + describeScreens(shownScreens());
            return Result::Missed;
        }
        return Result::Running;
    }
    return Result::Finished;
}

bool ScriptRunner::attempt(const ScriptEvent& event, double now, long frame) {
    using Kind = ScriptEvent::Kind;
    engine::Director* director = engine::Director::getInstance();
    // False asks for another try on the next frame, unless failure_ is set. For background,
    // foreground, notify and stage an absent action counts as done, so the script runs on without
    // it.
    switch (event.kind) {
        case Kind::Tap:
            tapAt(event.x, event.y);
            return true;
        case Kind::Back:
            director->getKeypadDispatcher()->dispatchBackClicked();
            return true;
        case Kind::Background:
            if (actions_.background) actions_.background();
            return true;
        case Kind::Foreground:
            if (actions_.foreground) actions_.foreground();
            return true;
        case Kind::Await:
            return findShown(event.name) != nullptr;
        case Kind::Wait:
            return now - startTime_ >= event.seconds - 1e-9;
        case Kind::Tab: {
            auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene);
            if (!scene || !shown(scene->getBottomView())) return false;
            const engine::Point at = BottomView::tabCentre(event.number);
            tapAt(at.x, at.y);
            return true;
        }
        case Kind::TapItem: {
            engine::Node* screen = findShown(event.name);
            engine::Node* item = screen ? shownTagged(screen, event.number) : nullptr;
            if (!item) return false;
            const engine::Point at = worldCentre(item);
            tapAt(at.x, at.y);
            return true;
        }
        case Kind::TapCell: {
            engine::Node* screen = findShown(event.name);
            std::vector<engine::Node*> below;
            if (screen) collectShown(screen, below);
            for (engine::Node* node : below) {
                auto* table = dynamic_cast<engine::TableView*>(node);
                engine::TableViewCell* cell =
                    table ? table->cellAtIndex(static_cast<unsigned>(event.number)) : nullptr;
                if (!cell) continue;
                // Cells are laid out by the table's cell size; their own size is often left empty.
                engine::Size size = cell->getContentSize();
                // One empty side is enough to take the table's size. For a cell without a size in
                // a table of 320 by 60 cells, the tap goes to local (160, 30).
                if ((size.width <= 0 || size.height <= 0) && table->getDataSource())
                    size = table->getDataSource()->cellSizeForTable(table);
                const engine::Point at = cell->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
                tapAt(at.x, at.y);
                return true;
            }
            return false;
        }
        case Kind::TapArea: {
            auto* map = dynamic_cast<AreaViewController*>(findShown("AreaViewController"));
            engine::Point at;
            if (!map || !map->pointOfArea(event.number, at)) return false;
            tapAt(at.x, at.y);
            return true;
        }
        case Kind::TapChapter: {
            auto* chapters = dynamic_cast<ChapterViewController*>(findShown("ChapterViewController"));
            engine::Array* list = chapters ? chapters->getChapters() : nullptr;
            auto* chapter = list ? dynamic_cast<ChapterConfig*>(list->objectAtIndex(event.number)) : nullptr;
            if (!chapter) return false;
            const engine::Point at = chapter->getRect(isIphone5() ? 1 : 0).origin;
            tapAt(at.x, at.y);
            return true;
        }
        case Kind::Notify:
            if (actions_.notify) actions_.notify(event.name);
            return true;
        case Kind::Stage:
            if (actions_.stage) actions_.stage(event.name);
            return true;
        case Kind::Lesson: {
            std::string error;
            if (!actions_.lesson) {
                failure_ = "no lesson player";
                return false;
            }
            // The lesson counts the frames it runs into framesRun_, from which advance sees that
            // the clock has moved. Its false is final: failure_ is filled even when no reason is
            // given.
            if (actions_.lesson(event.number, framesRun_, error)) return true;
            failure_ = error.empty() ? "the lesson did not end" : error;
            return false;
        }
        case Kind::Battle:
            // Called once per frame until the fight's result is shown; with no battle action the
            // step never finishes and runs into its bound.
            return actions_.battle && actions_.battle(frame);
    }
    return false;
}

}  // namespace rilo_host
