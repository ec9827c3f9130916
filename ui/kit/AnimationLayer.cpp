/*
 * Shows movie clips from animation packages, loading a package's stage on first use and keeping it
 * by path for later clips. Clip instances come from that stage, which is a child of this layer. A
 * clip's name doubles as its tag, and that tag together with the package path is what removes it
 * again.
 */
#include "ui/kit/AnimationLayer.h"

#include "engine/base/Log.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {
constexpr float kNormalSpeed = 1.0f;
constexpr int kForever = -1;
}  // namespace

AnimationLayer::AnimationLayer() = default;
AnimationLayer::~AnimationLayer() = default;

bool AnimationLayer::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    return true;
}

QFXMovieClipStage* AnimationLayer::stageFor(const std::string& packagePath) const {
    auto it = stages_.find(packagePath);
    return it == stages_.end() ? nullptr : it->second.get();
}

// Only a successful load is remembered, so a path that failed is tried again on the next call.
QFXMovieClipInstance* AnimationLayer::getMovieClip(const std::string& clipName,
                                                   const std::string& packagePath) {
    QFXMovieClipStage* stage = stageFor(packagePath);
    if (!stage) {
        engine::Node* loaded = QFResourceCenter::sharedInstance()->loadTaxAniNode(packagePath, false);
        // The cast gives null both when nothing was loaded and when the node is of another type.
        stage = dynamic_cast<QFXMovieClipStage*>(loaded);
        if (!stage) {
            engine::log(engine::LogLevel::Warning, "animation layer: no movie clips in %s",
                        packagePath.c_str());
            return nullptr;
        }
        stages_[packagePath] = stage;
        addChild(stage);
    }
    return stage->createMovieClipInstanceByName(clipName);
}

QFXMovieClipInstance* AnimationLayer::addMovieClip(const std::string& clipName,
                                                   const std::string& packagePath,
                                                   const engine::Point& position) {
    QFXMovieClipInstance* instance = getMovieClip(clipName, packagePath);
    if (!instance) return nullptr;
    instance->setRepeat(kForever);
    instance->setAccelerate(kNormalSpeed);
    instance->setPosition(position);
    // removeMovieClip finds the clip by this tag, so clips added twice under one name share it.
    instance->setTag(clipName);
    return instance;
}

// A stage added this way is not entered in stages_, so removeMovieClip cannot reach it by path,
// but cleanAll still removes it.
void AnimationLayer::addMovieClip(QFXMovieClipStage* stage) {
    if (stage) addChild(stage);
}

void AnimationLayer::removeMovieClip(const std::string& packagePath, const std::string& tag) {
    // A package that was never loaded is left alone rather than loaded.
    if (QFXMovieClipStage* stage = stageFor(packagePath)) stage->removeMovieClipInstanceByTag(tag);
}

void AnimationLayer::cleanAll() {
    removeAllChildrenWithCleanup(true);
    // Forgetting the stages makes the next request load its package afresh instead of using a
    // stage that is no longer a child.
    stages_.clear();
}
