/*
 * Loads particle effects through the kit library and shares them by key between callers. A context
 * builds a PPKit holding the library and its device; each take looks in cache_, and on a miss
 * wraps the bytes in a PPMemPyroFileIO that load passes to the kit. The cache stores plain
 * pointers without a reference of its own, so an entry has to be erased before the file's last
 * reference goes. Files hold the kit by shared pointer, which keeps the library alive for them
 * after the context is destroyed.
 */
#include "ui/particles/PPContext.h"

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "ui/particles/PPGraphics.h"

namespace PPLib {

namespace {

// Built by the first createPPContent call without a device; after a purge, the next such call
// builds a new one.
PPContext* g_shared = nullptr;

// A function-local static is constructed on first use, so a factory can be installed even during
// the start-up of other static objects.
PPContextImpl::LibraryFactory& libraryFactory() {
    static PPContextImpl::LibraryFactory factory;
    return factory;
}

void logRefused(const std::string& name, const std::string& reason) {
    engine::logLine(engine::LogLevel::Error, "particle file \"" + name + "\": " + reason);
    engine::FileUtils::getInstance().noteUnloadableFile(name, reason);
}

}  // namespace

PPKit::~PPKit() {
    if (library) {
        // An exception leaving a destructor would end the program, so it is caught and the library
        // is still destroyed afterwards. The device goes last because the library was initialised
        // with it.
        try {
            library->Done();
        } catch (const std::exception& e) {
            engine::logLine(engine::LogLevel::Error,
                            std::string("particle kit: shut-down failed: ") + e.what());
        }
        PyroParticles::DestroyParticleLibrary(library);
    }
    delete device;
}

// --- files ---

PPFileImpl::PPFileImpl(std::shared_ptr<PPKit> kit, PyroParticles::IPyroFile* data, std::string key)
    : kit_(std::move(kit)), data_(data), key_(std::move(key)) {}

// The effect is released in the body, while kit_ is still a live member; the library can therefore
// not be destroyed before the effect is.
PPFileImpl::~PPFileImpl() {
    if (!data_) return;
    try {
        data_->DestroyTextures();
    } catch (const std::exception& e) {
        engine::logLine(engine::LogLevel::Error, "particle file \"" + key_ + "\": " + e.what());
    }
    data_->Release();
}

void PPFileImpl::releaseHeld() {
    if (cached_) {
        ++heldForCache_;
        return;
    }
    release();
}

void PPFileImpl::setCached(bool cached) {
    cached_ = cached;
    if (cached) return;
    // The count is copied and cleared first because the last release may delete this object; the
    // loop then touches no member after that.
    const int held = heldForCache_;
    heldForCache_ = 0;
    for (int i = 0; i < held; ++i) release();  // the last may delete this
}

// --- reader ---

PPMemPyroFileIO::PPMemPyroFileIO(const unsigned char* bytes, long size)
    : size_(bytes && size > 0 ? size : 0), start_(bytes) {}

// Depends on the declaration order in the class: size_ tests block before release() empties it,
// and start_ copies owned_ once that is set. Reordering the members would break this.
PPMemPyroFileIO::PPMemPyroFileIO(std::unique_ptr<unsigned char[]> block, long size)
    : size_(block && size > 0 ? size : 0), owned_(block.release()), start_(owned_) {}

PPMemPyroFileIO::~PPMemPyroFileIO() {
    delete[] owned_;
}

long PPMemPyroFileIO::Read(void* destination, long count) {
    if (!destination || count <= 0) return 0;
    const long left = size_ - position_;
    // A read near the end is shortened, not refused: with 10 bytes, position 8 and count 4, it
    // copies 2 and returns 2.
    const long n = count < left ? count : left;
    if (n <= 0) return 0;
    std::memcpy(destination, start_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

long PPMemPyroFileIO::Write(const void* /*source*/, long /*count*/) {
    return 0;
}

int PPMemPyroFileIO::Seek(long offset, int origin) {
    long base = 0;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = position_;
            break;
        case 2:
            base = size_;
            break;
        default:
            return -1;
    }
    long target = 0;
    // The sum is checked for overflow before the range test, since a wrapped value could look
    // valid. The offset is added for origin 2 as well, so 4 bytes before the end of 100 is
    // Seek(-4, 2), giving 96.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > size_) return -1;
    position_ = target;
    return 0;
}

long PPMemPyroFileIO::Tell() {
    return position_;
}

// --- context ---

PPContext* PPContext::createPPContent(PyroParticles::PyroGraphics::IDevice* device) {
    if (device) return new PPContextImpl(device);
    if (!g_shared) g_shared = new PPContextImpl(nullptr);
    return g_shared;
}

PPContext* PPContext::sharedPPContext() {
    return createPPContent(nullptr);
}

void PPContext::purgeSharedPPContext() {
    PPContext* shared = g_shared;
    // Cleared before the delete, so that nothing reached from the destructor can be handed the
    // dying context.
    g_shared = nullptr;
    delete shared;
}

void PPContextImpl::setLibraryFactory(LibraryFactory factory) {
    libraryFactory() = std::move(factory);
}

PPContextImpl::PPContextImpl(PyroParticles::PyroGraphics::IDevice* device) : kit_(std::make_shared<PPKit>()) {
    // Stored before anything can throw, so the kit deletes the device even when set-up fails.
    kit_->device = device;
    try {
        const LibraryFactory& factory = libraryFactory();
        kit_->library = factory ? factory(PyroParticles::PYRO_SDK_VERSION, 0)
                                : PyroParticles::CreateParticleLibrary(PyroParticles::PYRO_SDK_VERSION, 0);
        if (!kit_->library) throw PyroParticles::CPyroException("no library");
        if (!device) {
            const int quads = kit_->library->GetMaxRenderQuads();
            auto* graphics = new PPGraphics();
            // Handed to the kit before the index buffer is built; if that fails, the throw leaves
            // the graphics object owned.
            kit_->device = graphics;
            if (!graphics->buildQuadIndexBuffer(quads))
                throw PyroParticles::CPyroException("the device refused the quad index buffer");
        }
        kit_->library->Init(kit_->device, 0);
        ready_ = true;
    } catch (const std::exception& e) {
        // A context without a working library answers null to every take.
        engine::logLine(engine::LogLevel::Error, std::string("particle context: set-up failed: ") + e.what());
    }
}

PPContextImpl::~PPContextImpl() {
    // The entries are moved aside before any file can be deleted. setCached(false) drops the
    // references parked by releaseHeld; a file that someone still holds lives on.
    std::map<std::string, PPFileImpl*> entries;
    entries.swap(cache_);
    for (auto& [key, file] : entries) file->setCached(false);
}

bool PPContextImpl::refuseWhenBroken(const std::string& name) {
    if (ready_) return false;
    // The general message is logged once per context, while each refused name is still noted.
    if (!loggedBroken_) {
        loggedBroken_ = true;
        engine::logLine(engine::LogLevel::Error, "particle context: no working library, no effect loads");
    }
    engine::FileUtils::getInstance().noteUnloadableFile(name, "no working particle library");
    return true;
}

PPFile* PPContextImpl::takePPFile(const char* path) {
    const std::string name = path ? path : "";
    if (refuseWhenBroken(name)) return nullptr;
    if (name.empty()) {
        logRefused(name, "no path");
        return nullptr;
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The resolved path is the key, so different names that lead to the same file share one entry.
    const std::string key = files.fullPathForFilename(name);
    if (key.empty()) {
        logRefused(name, "not found");
        return nullptr;
    }
    if (auto found = cache_.find(key); found != cache_.end()) {
        found->second->retain();
        return found->second;
    }
    std::optional<std::vector<unsigned char>> bytes = files.getFileData(key);
    if (!bytes) {
        logRefused(name, "cannot be read");
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> block(new unsigned char[bytes->size() + 1]);
    if (!bytes->empty()) std::memcpy(block.get(), bytes->data(), bytes->size());
    PPMemPyroFileIO reader(std::move(block), static_cast<long>(bytes->size()));
    return load(key, name, reader);
}

PPFile* PPContextImpl::takePPFile(void* data, int size, const char* name) {
    const std::string key = std::string("Key:") + (name ? name : "");
    if (refuseWhenBroken(key)) return nullptr;
    // The null-name check comes after the key is built, which gives the log a text even then. A
    // size of 0 passes and is left to the kit to judge.
    if (!data || size < 0 || !name) {
        logRefused(key, "no data");
        return nullptr;
    }
    if (auto found = cache_.find(key); found != cache_.end()) {
        found->second->retain();
        return found->second;
    }
    PPMemPyroFileIO reader(static_cast<const unsigned char*>(data), size);
    return load(key, key, reader);
}

PPFile* PPContextImpl::load(const std::string& key, const std::string& name,
                            PyroParticles::IPyroFileIO& reader) {
    PyroParticles::IPyroFile* data = nullptr;
    try {
        data = kit_->library->LoadPyroFile(&reader);
        if (!data) throw PyroParticles::CPyroException("the kit gave no effect");
        data->CreateTextures();
    } catch (const std::exception& e) {
        // data is null when the load itself failed, and set when CreateTextures threw; in that
        // case the effect has to be given back here.
        if (data) data->Release();
        logRefused(name, e.what());
        return nullptr;
    }
    ++loadCount_;
    auto* file = new PPFileImpl(kit_, data, key);
    // The map takes no reference; the one the new file starts with goes to the caller.
    cache_[key] = file;
    file->setCached(true);
    return file;
}

void PPContextImpl::releasePPFile(PPFile* file) {
    auto* impl = dynamic_cast<PPFileImpl*>(file);
    if (!impl) return;
    // This is the last reference, so the entry is removed first and cache_ never keeps a dangling
    // pointer. References parked by releaseHeld count as well, which keeps files given back that
    // way cached.
    if (impl->retainCount() == 1) {
        auto found = cache_.find(impl->getKey());
        // The pointer is compared too, because a file from another context can have the same key
        // as an entry here.
        if (found != cache_.end() && found->second == impl) {
            cache_.erase(found);
            impl->setCached(false);
        }
    }
    impl->release();
}

void PPContextImpl::refreshTextures() {
    for (auto& [key, file] : cache_) {
        // The try is inside the loop so that one failing file does not keep the rest from being
        // restored.
        try {
            file->getData()->RestoreTextures();
        } catch (const std::exception& e) {
            engine::logLine(engine::LogLevel::Error, "particle file \"" + key + "\": " + e.what());
        }
    }
}

}  // namespace PPLib
