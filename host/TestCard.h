#pragma once

#include "engine/scene/Scene.h"

namespace rilo_host {

// The test card shown by `--scene testcard` until the game boots: colour layers, a sprite, an
// atlas frame as it stands and one stored turned, labels in every mapped font (Latin and Chinese),
// a character-map label, a bitmap-font title and a clipped child. Its pictures are generated into
// the package's "testcard/" folder at build time; an element whose file cannot be loaded is left
// out (the file shows in the host's summary).
engine::Scene* createTestCardScene();

}  // namespace rilo_host
