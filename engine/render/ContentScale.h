#pragma once

namespace engine {

// TODO(core): read the director's content scale factor once it lands, and drop this.
float contentScaleFactor();
void setContentScaleFactor(float scale);

}  // namespace engine
