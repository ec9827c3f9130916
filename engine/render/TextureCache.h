#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Textures by key: the full path of their file, or the key they were added under. The cache holds
// one reference to each. Main thread only, except the decoding worker of addImageAsync.
class TextureCache {
public:
    static TextureCache& getInstance();
    // Joins the decoding worker and drops every texture and pending request (no completion runs).
    static void destroyInstance();

    // The cached texture or a new one; null (path in the log) when the file is missing or bad.
    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(Image* image, const std::string& key);
    // Decodes on a worker; the texture is made on the main thread, where `selector` is called on
    // `target` with it, or with null when loading failed. Every request completes exactly once,
    // and always later, never inside this call; requests for one path share one decode. The
    // target is retained until its completion.
    void addImageAsync(const std::string& path, Object* target, SEL_CallFuncO selector);

    Texture2D* textureForKey(const std::string& key) const;
    // The key a cached texture is held under; empty for one the cache does not hold.
    std::string keyOf(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t count() const { return textures_.size(); }
    // Requests waiting for their completion.
    size_t pendingAsyncCount() const;
    // Lets a decode under way finish and stops the worker; waiting requests stay pending until a
    // later addImageAsync starts it again. Also run at process exit.
    void stopWorker();
    bool workerRunning() const { return worker_.joinable(); }
    // No decode waiting or under way (completions may still wait on the main thread's queue).
    bool workerIdle() const;

private:
    struct Request {
        Retained<Object> target;
        SEL_CallFuncO selector = nullptr;
    };
    struct Decoded {
        std::string key;
        bool ok = false;
        ImagePixels pixels;
        std::string error;
    };

    TextureCache() = default;
    ~TextureCache();
    std::string keyForPath(const std::string& path) const;
    void startWorker();

    void workerLoop();
    void complete(Decoded decoded);
    static void deliver(std::vector<Request> requests, Texture2D* texture);

    std::map<std::string, Retained<Texture2D>> textures_;
    std::map<std::string, std::vector<Request>> pending_;
    // Async completions of an older instance are dropped.
    unsigned generation_ = 0;

    mutable std::mutex workMutex_;
    std::condition_variable workReady_;
    std::deque<std::string> work_;
    bool stopping_ = false;
    bool decoding_ = false;
    std::thread worker_;
};

}  // namespace engine
