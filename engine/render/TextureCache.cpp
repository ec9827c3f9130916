/*
 * Keeps textures by key and loads missing ones either in place or through a single worker thread.
 * An asynchronous request is filed in pending_ and its key queued in work_; the worker reads and
 * decodes the file, then posts the result to the main thread's queue, where complete() makes the
 * texture and answers the waiting requests. textures_ and pending_ belong to the main thread,
 * while workMutex_ guards what both threads share. Posted tasks carry the generation of their
 * cache, so they do nothing once that cache is gone.
 */
#include "engine/render/TextureCache.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
TextureCache* g_instance = nullptr;
// Numbers the instances: a task posted by cache 1 finds generation 2 after a destroy and a new
// getInstance(), and gives up.
std::atomic<unsigned> g_generation{0};

// A decode still under way when the process exits would post to the main-thread queue after its
// static destructor ran. Registered once the queue and the file utilities exist, this runs before
// their destructors: it lets the decode finish and stops the worker.
void stopWorkerAtExit() {
    if (g_instance) g_instance->stopWorker();
}

}  // namespace

TextureCache& TextureCache::getInstance() {
    if (!g_instance) {
        g_instance = new TextureCache();
        g_instance->generation_ = ++g_generation;
    }
    return *g_instance;
}

void TextureCache::destroyInstance() {
    TextureCache* instance = g_instance;
    // Cleared before the delete, so code that runs during destruction cannot reach the dying cache
    // through g_instance.
    g_instance = nullptr;
    delete instance;
}

TextureCache::~TextureCache() {
    // The worker uses the mutex, the condition and the queue of this object, so it must be joined
    // before they are destroyed.
    stopWorker();
    pending_.clear();
    textures_.clear();
}

std::string TextureCache::keyForPath(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    // An unresolved path serves as its own key, so the failure shows up when loading, with the
    // name the caller gave.
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (!checkMainThread("TextureCache::addImage")) return nullptr;
    std::string key = keyForPath(path);
    auto found = textures_.find(key);
    // The pointer is borrowed: a caller that keeps it past a removal from the cache must retain
    // it.
    if (found != textures_.end()) return found->second.get();
    Image* image = Image::createWithImageFile(key);
    Texture2D* texture = image ? Texture2D::createWithImage(image) : nullptr;
    if (!texture) {
        logLine(LogLevel::Error, "texture cache: cannot load \"" + path + "\"");
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!checkMainThread("TextureCache::addImage") || !image) return nullptr;
    // A key already in use wins: the existing texture is returned and the image passed in is
    // ignored.
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) {
        logLine(LogLevel::Error, "texture cache: cannot make a texture for \"" + key + "\"");
        return nullptr;
    }
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Object* target, SEL_CallFuncO selector) {
    if (!checkMainThread("TextureCache::addImageAsync")) return;
    std::string key = keyForPath(path);
    Request request{Retained<Object>(target), selector};
    auto cached = textures_.find(key);
    if (cached != textures_.end()) {
        // Retained by the task, so removing the texture from the cache before the task runs does
        // not free it.
        Retained<Texture2D> texture = cached->second;
        unsigned generation = generation_;
        // The lambda sees its captures as const; going through a shared_ptr lets it still move the
        // requests out.
        auto requests = std::make_shared<std::vector<Request>>(1, std::move(request));
        MainThreadQueue::shared().post([generation, texture, requests] {
            if (!g_instance || g_instance->generation_ != generation) return;
            deliver(std::move(*requests), texture.get());
        });
        return;
    }
    auto& waiting = pending_[key];
    waiting.push_back(std::move(request));
    if (waiting.size() > 1) return;  // the decode under way serves this request too
    startWorker();
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        work_.push_back(key);
    }
    // A notification sent before the worker starts waiting is not lost, because the wait checks
    // the queue first.
    workReady_.notify_one();
}

void TextureCache::startWorker() {
    if (worker_.joinable()) return;
    static std::once_flag registered;
    // Exit handlers and static destructors run in reverse order of registration and construction,
    // so both singletons are touched before the handler is registered. Once per process is enough,
    // since the handler looks up the current instance.
    std::call_once(registered, [] {
        MainThreadQueue::shared();
        FileUtils::getInstance();
        std::atexit(stopWorkerAtExit);
    });
    // Needs no lock: no worker exists at this point, and the new thread sees writes made before
    // its start.
    stopping_ = false;
    worker_ = std::thread([this] { workerLoop(); });
}

void TextureCache::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        // Set under the lock; otherwise the worker could test the flag, miss the notification and
        // sleep on while join() waits for it.
        stopping_ = true;
        work_.clear();
    }
    workReady_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void TextureCache::workerLoop() {
    const unsigned generation = generation_;
    for (;;) {
        std::string key;
        {
            std::unique_lock<std::mutex> lock(workMutex_);
            workReady_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            if (stopping_) return;
            key = std::move(work_.front());
            work_.pop_front();
            // Set under the same lock as the pop, so workerIdle() cannot find an empty queue while
            // the key just taken is still to be decoded.
            decoding_ = true;
        }
        // Only bytes are touched here; engine objects are made on the main thread.
        auto decoded = std::make_shared<Decoded>();
        decoded->key = key;
        auto bytes = FileUtils::getInstance().getFileData(key);
        if (!bytes)
            decoded->error = "cannot read the file";
        else
            decoded->ok =
                decodeImage(bytes->data(), bytes->size(), ImageFormat::Auto, decoded->pixels, decoded->error);
        // Posted before decoding_ is cleared: once workerIdle() returns true, the completion is
        // already on the main thread's queue.
        MainThreadQueue::shared().post([generation, decoded] {
            if (!g_instance || g_instance->generation_ != generation) return;
            g_instance->complete(std::move(*decoded));
        });
        std::lock_guard<std::mutex> lock(workMutex_);
        decoding_ = false;
    }
}

bool TextureCache::workerIdle() const {
    std::lock_guard<std::mutex> lock(workMutex_);
    return work_.empty() && !decoding_;
}

void TextureCache::complete(Decoded decoded) {
    auto found = pending_.find(decoded.key);
    if (found == pending_.end()) return;
    // Taken out before any completion runs. After a failure, a callback that asks for the same
    // path again therefore opens a new entry and a new decode.
    std::vector<Request> requests = std::move(found->second);
    pending_.erase(found);
    Retained<Texture2D> texture;
    auto cached = textures_.find(decoded.key);
    if (cached != textures_.end()) {
        texture = cached->second;  // loaded synchronously in the meantime
    } else if (decoded.ok) {
        texture = Texture2D::createWithPixels(decoded.pixels);
        if (texture) textures_[decoded.key] = texture;
    } else {
        logLine(LogLevel::Error, "texture cache: cannot load \"" + decoded.key + "\": " + decoded.error);
        FileUtils::getInstance().noteUnloadableFile(decoded.key, decoded.error);
    }
    // The local reference keeps the texture alive through the calls, even if one of them empties
    // the cache.
    deliver(std::move(requests), texture.get());
}

// Owns its list and uses no cache state, so a completion may add requests or remove textures
// without disturbing the loop.
void TextureCache::deliver(std::vector<Request> requests, Texture2D* texture) {
    for (Request& request : requests) {
        if (request.target && request.selector) (request.target.get()->*request.selector)(texture);
    }
    // The targets are released here, after their completions.
}

std::string TextureCache::keyOf(const Texture2D* texture) const {
    if (!texture) return std::string();
    for (const auto& entry : textures_)
        if (entry.second.get() == texture) return entry.first;
    return std::string();
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    // The key is tried as given first, which finds textures added under a name of their own; only
    // then is it resolved as a file path.
    if (found == textures_.end()) found = textures_.find(keyForPath(key));
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) == 0) textures_.erase(keyForPath(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A texture held by a completion posted from
        // addImageAsync() has a further one and stays.
        if (it->second->retainCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

// Textures retained elsewhere live on outside the cache. Pending requests are untouched, so a
// decode under way can still add its texture afterwards.
void TextureCache::removeAllTextures() {
    textures_.clear();
}

// Requests for textures that were already cached bypass pending_ and are not counted.
size_t TextureCache::pendingAsyncCount() const {
    size_t total = 0;
    for (const auto& entry : pending_) total += entry.second.size();
    return total;
}

}  // namespace engine
