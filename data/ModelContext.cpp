/*
 * Keeps one process-wide, unowned pointer to the installed context.
 */
#include "data/ModelContext.h"

#include "data/Player.h"

namespace {
ModelContext* g_context = nullptr;
}

ModelContext::~ModelContext() {
    // Destroying a context that was already replaced must leave its successor installed.
    if (g_context == this) g_context = nullptr;
}

ModelContext* ModelContext::current() {
    return g_context;
}

void ModelContext::install(ModelContext* context) {
    g_context = context;
}

orn::Player* ModelContext::hostPlayer() {
    return g_context ? dynamic_cast<orn::Player*>(g_context->getHostPlayer()) : nullptr;
}
