#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

namespace testing_support {

// One call of a movie-clip listener.
struct ClipFiring {
    std::string name;
    std::string data;  // empty for null data
    bool hasData = false;
    int length = 0;
    int state = 0;
    bool hasPlacement = false;
    qfxEventExData placement;
    int frame = 0;  // the instance's current frame when it fired
    QFXMovieClipInstance* instance = nullptr;
    void* event = nullptr;
};

// Records every firing of the names it listens to; answers `answer` (or what `react` returns,
// which may also act on the instance: remove it, jump, add listeners).
class ClipEventRecorder : public engine::Object {
public:
    static ClipEventRecorder* create();

    bool onEvent(QFXMovieClipInstance* instance, const char* name, const char* data, int length,
                 qfxEventExData* placement, _qfxContinueEventState state, void* event);
    void listen(QFXMovieClipInstance* instance, const std::vector<std::string>& names);

    // "name" or "name:state" for continuing states other than 0, in firing order.
    std::vector<std::string> names() const;
    void clear() { firings.clear(); }

    std::vector<ClipFiring> firings;
    bool answer = true;
    std::function<bool(const ClipFiring&)> react;
};

}  // namespace testing_support
