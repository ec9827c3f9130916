/*
 * Keeps one process-wide tutorial state, created on first use.
 */
#include "screens/front/TutoHelper.h"

TutoHelper* TutoHelper::getInstance() {
    static TutoHelper helper;
    return &helper;
}

void TutoHelper::reset() {
    step_ = 0;
    overlay_ = nullptr;
}
