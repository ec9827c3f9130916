/*
 * Holds one shared scale, initially 2, which only positive values replace.
 */
#include "engine/render/ContentScale.h"

namespace engine {

namespace {
float g_scale = 2.0f;
}

float contentScaleFactor() { return g_scale; }
void setContentScaleFactor(float scale) {
    if (scale > 0) g_scale = scale;
}

}  // namespace engine
