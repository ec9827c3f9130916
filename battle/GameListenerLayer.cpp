/*
 * Gives the default answer to a phase event: no show node.
 */
#include "battle/GameListenerLayer.h"

HeroShowAction* GameListenerLayer::onGamePhase(gamePhase, int) {
    return nullptr;
}
