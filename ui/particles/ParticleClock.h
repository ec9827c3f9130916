#pragma once

namespace PPLib {

// Seconds of the particle clock: (whole seconds now - whole seconds of the first reading) +
// microseconds now / 1e6, from the engine's wall clock. Held in double: after a day a float no
// longer resolves a 20 ms step. The first reading is process-wide.
double particleClock();
// Forgets the first reading (tests that install a new clock).
void resetParticleClock();

}  // namespace PPLib
