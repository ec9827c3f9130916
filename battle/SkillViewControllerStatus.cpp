// The status effect a special skill leaves behind.
#include "battle/SkillViewController.h"

engine::Object* SkillViewController::makeStatusLayer(HeroViewController* target, float seconds, int param1,
                                                     int param2, engine::Array* data) {
    (void)target, (void)seconds, (void)param1, (void)param2, (void)data;
    return nullptr;
}
