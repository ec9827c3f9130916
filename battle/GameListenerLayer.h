#pragma once

#include "engine/scene/Layer.h"

class HeroShowAction;

// The numbered events of an attack phase that fighters and queued skills answer.
using gamePhase = int;

// Base of everything that answers the attack phase's events with a show node.
class GameListenerLayer : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(GameListenerLayer)
    // Null: nothing to show for that event.
    virtual HeroShowAction* onGamePhase(gamePhase phase, int pass);
};
