#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

// A ball counter of the round result panel: when its clip fires "CHANGE" it shows, on that clip,
// the player's round count of its kind (1 to 5) as digit layers; any other kind shows 0.
class NumberChangeAction : public engine::Object {
public:
    static constexpr const char* kEvent = "CHANGE";
    static NumberChangeAction* create(int kind);

    // Hundreds, tens + 10, units + 20, and the fixed layer 30 (the count read as 0 to 999).
    static std::vector<int> digitLayers(int count);
    bool onChange(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                  qfxEventExData* ex, _qfxContinueEventState state, void* event);

    int kind = 0;
};
