#pragma once

#include <map>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "ui/kit/CustomerLayer.h"

class QFXMovieClipInstance;
class QFXMovieClipStage;

// The root layer of movie clips played over the screens (under the dialogs). It keeps one stage per
// package, loaded on first use; touch off. A package that cannot be loaded is not kept: the calls
// that need it answer null, and callers go on without the clip.
class AnimationLayer : public CustomerLayer {
public:
    // Its place in the main scene.
    static constexpr int kTouchPriority = -2201000;
    static constexpr int kZOrder = 2199000;

    CUSTOMER_LAYER_CREATE(AnimationLayer)
    AnimationLayer();
    ~AnimationLayer() override;
    bool init() override;

    // A new instance of the clip from the package's stage (loaded and added once); null when the
    // package or the clip is missing.
    QFXMovieClipInstance* getMovieClip(const std::string& clipName, const std::string& packagePath);
    // The same, repeating for ever at normal speed at `position`, tagged with the clip name.
    QFXMovieClipInstance* addMovieClip(const std::string& clipName, const std::string& packagePath,
                                       const engine::Point& position);
    // An already loaded stage, as a child.
    void addMovieClip(QFXMovieClipStage* stage);
    // The package's instances with that tag; nothing when the package is not loaded.
    void removeMovieClip(const std::string& packagePath, const std::string& tag);
    // Every child and every stage.
    void cleanAll();

    QFXMovieClipStage* stageFor(const std::string& packagePath) const;

private:
    std::map<std::string, engine::Retained<QFXMovieClipStage>> stages_;
};
