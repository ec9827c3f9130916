/*
 * Links the kit's classes to callers that know only engine::Node and class names. KitNavigation
 * takes plain nodes, casts them to the kit type an operation needs and forwards the call.
 * registerKitScreens installs one such object and then registers the screen classes under the
 * names they are asked for by.
 */
#include "ui/kit/KitScreens.h"

#include "app/ScreenFactory.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/kit/CommonInfoDialog.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/LoadingView.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/kit/WindowLayer.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace {

// Keeps no state, so one object serves all callers. A dynamic_cast of null gives null, so a
// missing node is treated like one of the wrong type: the call does nothing and, where it has a
// result, returns false, 0 or null.
class KitNavigation : public ScreenNavigation {
public:
    bool isScreen(engine::Node* node) const override { return dynamic_cast<CustomerLayer*>(node) != nullptr; }

    // Both nodes are checked before anything is pushed, so false means that the container is
    // unchanged.
    bool pushNormalLayer(engine::Node* container, engine::Node* screen, bool animated) override {
        auto* owner = dynamic_cast<CustomerLayer*>(container);
        auto* layer = dynamic_cast<CustomerLayer*>(screen);
        if (!owner || !layer) return false;
        owner->pushNormalLayer(layer, animated);
        return true;
    }

    void closeCurLayer(engine::Node* screen) override {
        if (auto* layer = dynamic_cast<CustomerLayer*>(screen)) layer->closeCurLayer();
    }

    void clearAllChild(engine::Node* screen) override {
        if (auto* layer = dynamic_cast<CustomerLayer*>(screen)) layer->clearAllChild();
    }

    int stackedCount(engine::Node* container) const override {
        auto* layer = dynamic_cast<CustomerLayer*>(container);
        return layer ? static_cast<int>(layer->getLayerStack().size()) : 0;
    }

    engine::Node* addMovieClip(engine::Node* animationLayer, const std::string& clipName,
                               const std::string& packagePath, const engine::Point& position) override {
        auto* layer = dynamic_cast<AnimationLayer*>(animationLayer);
        return layer ? layer->addMovieClip(clipName, packagePath, position) : nullptr;
    }

    // The stage travels as a plain node and needs its own cast; if either cast fails, nothing is
    // added.
    void addStage(engine::Node* animationLayer, engine::Node* stage) override {
        auto* layer = dynamic_cast<AnimationLayer*>(animationLayer);
        auto* clips = dynamic_cast<QFXMovieClipStage*>(stage);
        if (layer && clips) layer->addMovieClip(clips);
    }

    void cleanAll(engine::Node* animationLayer) override {
        if (auto* layer = dynamic_cast<AnimationLayer*>(animationLayer)) layer->cleanAll();
    }
};

}  // namespace

void registerKitScreens() {
    // setScreenNavigation receives only the address, so the object has to outlive this call;
    // static keeps it for the rest of the program.
    static KitNavigation navigation;
    setScreenNavigation(&navigation);
    registerScreenClass<RiLoTopLayer>("RiLoTopLayer");
    registerScreenClass<WindowLayer>("WindowLayer");
    registerScreenClass<DialogLayer>("DialogLayer");
    registerScreenClass<AnimationLayer>("AnimationLayer");
    registerScreenClass<LoadingView>("LoadingView");
    registerScreenClass<CommonInfoDialog>("CommonInfoDialog");
}
