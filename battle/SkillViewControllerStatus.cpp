// The status effect a special skill leaves behind.
#include "battle/HeroStatusLayer.h"
#include "battle/SkillViewController.h"

// Creates a status layer, links it to this controller and the target, then fills in its time and
// parameters; callers must handle null, returned when creation fails.
engine::Object* SkillViewController::makeStatusLayer(HeroViewController* target, float seconds, int param1,
                                                     int param2, engine::Array* data) {
    HeroStatusLayer* status = HeroStatusLayer::create(HeroStatusLayer::kTouchPriority);
    if (!status) return nullptr;
    status->setSkillView(this);
    status->setTarget(target);
    status->timeLeft = seconds;
    status->param1 = param1;
    status->param2 = param2;
    // Null data leaves effectData as create() set it.
    if (data) status->effectData.reset(data);
    return status;
}
