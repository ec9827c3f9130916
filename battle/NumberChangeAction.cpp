#include "battle/NumberChangeAction.h"

#include <algorithm>

#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "ui/movieclip/QFXMovieClipStage.h"

NumberChangeAction* NumberChangeAction::create(int kind) {
    auto* action = new NumberChangeAction();
    action->kind = kind;
    action->autorelease();
    return action;
}

std::vector<int> NumberChangeAction::digitLayers(int count) {
    // Three places: a count past 999 would spill into the next place's layers.
    const int n = std::clamp(count, 0, 999);
    return {n / 100, n / 10 % 10 + 10, n % 10 + 20, 30};
}

bool NumberChangeAction::onChange(QFXMovieClipInstance* instance, const char*, const char*, int,
                                  qfxEventExData*, _qfxContinueEventState, void*) {
    if (!instance) return true;
    // The counter's stage belongs to the battle layer whose player it counts.
    QFXMovieClipStage* stage = instance->getStage();
    auto* battle = stage ? dynamic_cast<GameLayer*>(stage->getParent()) : nullptr;
    HeroViewController* player = battle ? battle->playerView() : nullptr;
    const int count = player && kind >= 1 && kind <= 5 ? player->ballNum(kind) : 0;
    instance->setShowLayersByArray(digitLayers(count));
    return true;
}
