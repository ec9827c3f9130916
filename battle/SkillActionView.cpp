/*
 * Creates the token whose expiry tells its holders that the view is gone.
 */
#include "battle/SkillActionView.h"

SkillActionView::SkillActionView() : liveness_(std::make_shared<int>(0)) {}

SkillActionView::~SkillActionView() = default;
