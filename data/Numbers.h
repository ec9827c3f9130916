#pragma once

#include <cfloat>

// Stat formulas must give the same bits on every machine and on both peers of a fight.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not run in extended precision");

// The one float-to-int conversion of the data model: truncates toward zero like a cast, but
// saturates at the int32 bounds and gives 0 for NaN instead of being undefined.
int truncateToInt(double value);
