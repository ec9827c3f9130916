/*
 * Turns each movie-clip callback into a stored ClipFiring, copying the text, data and placement so
 * that tests can inspect them after the callback has returned.
 */
#include "tests/support/MovieClipEvents.h"

namespace testing_support {

// The pool takes over the creating reference, so a recorder needed after the pool drains must be
// retained.
ClipEventRecorder* ClipEventRecorder::create() {
    auto* recorder = new ClipEventRecorder();
    recorder->autorelease();
    return recorder;
}

bool ClipEventRecorder::onEvent(QFXMovieClipInstance* instance, const char* name, const char* data,
                                int length, qfxEventExData* placement, _qfxContinueEventState state,
                                void* event) {
    ClipFiring firing;
    firing.name = name ? name : "";
    firing.hasData = data != nullptr;
    // Built from the length, so zero bytes inside the data are kept.
    if (data) firing.data = std::string(data, static_cast<std::size_t>(length));
    firing.length = length;
    firing.state = state;
    firing.hasPlacement = placement != nullptr;
    if (placement) firing.placement = *placement;
    firing.frame = instance->getCurrentFrame();
    firing.instance = instance;
    firing.event = event;
    // Stored before react runs, so the list already holds this firing when react acts on the
    // instance.
    firings.push_back(firing);
    return react ? react(firings.back()) : answer;
}

void ClipEventRecorder::listen(QFXMovieClipInstance* instance, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        instance->addEventListener(name, qfxevent_selector(ClipEventRecorder::onEvent), this);
}

std::vector<std::string> ClipEventRecorder::names() const {
    std::vector<std::string> out;
    // A firing of "hit" gives "hit" in state 0 and "hit:2" in state 2.
    for (const ClipFiring& f : firings)
        out.push_back(f.state ? f.name + ":" + std::to_string(f.state) : f.name);
    return out;
}

}  // namespace testing_support
