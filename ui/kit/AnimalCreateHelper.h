#pragma once

#include <string>

#include "engine/scene/Animation.h"

// Builds frame animations from sprite-frame names in the cache ("walk%d.png" with 1 .. n).
class AnimalCreateHelper {
public:
    static AnimalCreateHelper* getInstance();

    // Frames format % i for i = from .. to; a frame missing from the cache is skipped with a log
    // line. `text` is not used. Null when no frame was found.
    engine::Animation* createAnimation(int from, int to, float delay, const std::string& format,
                                       const std::string& text, bool restore);
    // Frames 1 .. count, or count .. 1 when reverse.
    engine::Animation* createAnimation(int count, float delay, const std::string& format,
                                       const std::string& text, bool reverse, bool restore);

private:
    AnimalCreateHelper() = default;
    engine::Animation* build(int first, int last, int step, float delay, const std::string& format,
                             bool restore);
};
