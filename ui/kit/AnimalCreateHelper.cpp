/*
 * Builds animations by formatting a run of numbers into sprite-frame names and looking each one up
 * in the shared frame cache. Both public overloads only choose a range and direction for one
 * common builder. The frames must be in the cache beforehand, since nothing is loaded here.
 */
#include "ui/kit/AnimalCreateHelper.h"

#include <vector>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"

AnimalCreateHelper* AnimalCreateHelper::getInstance() {
    static AnimalCreateHelper instance;
    return &instance;
}

engine::Animation* AnimalCreateHelper::build(int first, int last, int step, float delay,
                                             const std::string& format, bool restore) {
    std::vector<engine::SpriteFrame*> frames;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // The end test follows the sign of step, so last is included in both directions. step must not
    // be 0, or i would never move.
    for (int i = first; step > 0 ? i <= last : i >= last; i += step) {
        const std::string name = engine::formatString(format.c_str(), i);
        if (engine::SpriteFrame* frame = cache.spriteFrameByName(name))
            frames.push_back(frame);
        else
            engine::log(engine::LogLevel::Warning, "AnimalCreateHelper: no sprite frame %s; skipped",
                        name.c_str());
    }
    // A range that is empty from the start, such as a count of 0, also ends here.
    if (frames.empty()) return nullptr;
    engine::Animation* animation = engine::Animation::create(frames, delay);
    if (animation) animation->setRestoreOriginalFrame(restore);
    return animation;
}

engine::Animation* AnimalCreateHelper::createAnimation(int from, int to, float delay,
                                                       const std::string& format, const std::string&,
                                                       bool restore) {
    return build(from, to, 1, delay, format, restore);
}

engine::Animation* AnimalCreateHelper::createAnimation(int count, float delay, const std::string& format,
                                                       const std::string&, bool reverse, bool restore) {
    // A count of 3 plays 1, 2, 3, or 3, 2, 1 in reverse.
    return reverse ? build(count, 1, -1, delay, format, restore) : build(1, count, 1, delay, format, restore);
}
