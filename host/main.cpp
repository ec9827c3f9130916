#include <cstdio>

#include "engine/base/Log.h"

int main() {
    engine::log("rilo-host: engine core not wired yet");
    return 0;
}
