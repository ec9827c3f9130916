#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "engine/base/Object.h"

// Keeps the game's resource files and hands screens the files they ask for.
class QFResourceCenter : public engine::Object {
public:
    // (full path, error: 0 for success, updated: a newer copy was just fetched)
    using LoadCallback = std::function<void(const std::string& path, int error, bool updated)>;

    static QFResourceCenter* sharedInstance();

    // Answers at once, before returning, with the path the engine's file search gives for the name
    // ("" when it finds none), error 0 and updated false. Mode and owner have no effect.
    void loadResource(const std::string& name, int mode, const LoadCallback& callback, engine::Object* owner);

private:
    QFResourceCenter() = default;

    // Always taken in this order: B (waiting loads), then A (manifest and digests).
    std::mutex lockA_;
    std::mutex lockB_;
};
