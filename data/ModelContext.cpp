#include "data/ModelContext.h"

namespace {
ModelContext* g_context = nullptr;
}

ModelContext::~ModelContext() {
    if (g_context == this) g_context = nullptr;
}

ModelContext* ModelContext::current() {
    return g_context;
}

void ModelContext::install(ModelContext* context) {
    g_context = context;
}
