#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "kits/particles/Pyro.h"

namespace PPLib {

// How nodes step and draw their emitters; new nodes copy the context's default.
struct _PPConfig {
    // Below 1: the emitters' plain render; 1 or more: the render with (this value, 1).
    int renderOption = 0;
    // A running node that has drawn no particle for longer than this (seconds) stops itself.
    float idleStopTime = 0.4f;
    // Simulation step (seconds) of emitters whose name gives none.
    float step = 0.02f;
};

// A loaded effect file.
class PPFile {
public:
    virtual PyroParticles::IPyroFile* getData() = 0;

protected:
    virtual ~PPFile() = default;
};

// The kit library and the device it draws through. The context and every file it loaded share
// them, so a file outlives a destroyed context safely; the last holder shuts the library down,
// destroys it and deletes the device.
struct PPKit {
    PyroParticles::IPyroParticleLibrary* library = nullptr;
    PyroParticles::PyroGraphics::IDevice* device = nullptr;
    PPKit() = default;
    PPKit(const PPKit&) = delete;
    PPKit& operator=(const PPKit&) = delete;
    ~PPKit();
};

class PPFileImpl : public engine::Object, public PPFile {
public:
    PPFileImpl(std::shared_ptr<PPKit> kit, PyroParticles::IPyroFile* data, std::string key);
    // Destroys the effect's textures, then releases the effect.
    ~PPFileImpl() override;

    PyroParticles::IPyroFile* getData() override { return data_; }
    const std::string& getKey() const { return key_; }

    // Gives back a holder's reference without taking the file out of its context's cache: while
    // cached, the reference stays with the file until the context goes (a node's file stays
    // cached for the life of the context); uncached, it is released at once.
    void releaseHeld();
    // The context's side: the entry was made, or is gone (releasing the references held for it).
    void setCached(bool cached);

private:
    std::shared_ptr<PPKit> kit_;
    PyroParticles::IPyroFile* data_;
    std::string key_;
    bool cached_ = false;
    int heldForCache_ = 0;
};

// Reads an effect held in memory.
class PPMemPyroFileIO : public PyroParticles::IPyroFileIO {
public:
    // Over the caller's bytes, which must outlive the reader.
    PPMemPyroFileIO(const unsigned char* bytes, long size);
    // Over a block the reader owns (freed with delete[]).
    PPMemPyroFileIO(std::unique_ptr<unsigned char[]> block, long size);
    ~PPMemPyroFileIO() override;

    long Read(void* destination, long count) override;
    long Write(const void* source, long count) override;
    int Seek(long offset, int origin) override;
    long Tell() override;

private:
    long size_;
    unsigned char* owned_ = nullptr;
    const unsigned char* start_;
    long position_ = 0;  // from start_
};

class PPContext {
public:
    // With a device: a new context over it (the caller owns the context, the context the device).
    // Without: the shared context, built on first use.
    static PPContext* createPPContent(PyroParticles::PyroGraphics::IDevice* device);
    static PPContext* sharedPPContext();
    static void purgeSharedPPContext();

    // The effect file of a path, loaded once and shared; the caller receives one reference. Null,
    // logged and noted as unloadable, for a missing, unreadable or rejected file.
    virtual PPFile* takePPFile(const char* path) = 0;
    // The same for bytes in memory, cached as "Key:" + name; the bytes are read during the call.
    virtual PPFile* takePPFile(void* data, int size, const char* name) = 0;
    // Gives back one reference; the last one takes the file out of the cache.
    virtual void releasePPFile(PPFile* file) = 0;
    // Restores every cached file's textures (after a lost GL context).
    virtual void refreshTextures() = 0;
    virtual const _PPConfig& getDefaultConfig() = 0;
    virtual void setDefaultConfig(const _PPConfig& config) = 0;
    virtual ~PPContext() = default;
};

class PPContextImpl : public PPContext {
public:
    using LibraryFactory = std::function<PyroParticles::IPyroParticleLibrary*(unsigned, unsigned)>;

    explicit PPContextImpl(PyroParticles::PyroGraphics::IDevice* device);
    ~PPContextImpl() override;

    PPFile* takePPFile(const char* path) override;
    PPFile* takePPFile(void* data, int size, const char* name) override;
    void releasePPFile(PPFile* file) override;
    void refreshTextures() override;
    const _PPConfig& getDefaultConfig() override { return config_; }
    void setDefaultConfig(const _PPConfig& config) override { config_ = config; }

    // Whether set-up gave a working library.
    bool isReady() const { return ready_; }
    // Effects parsed so far (a cached take parses nothing).
    int getLoadCount() const { return loadCount_; }
    const std::map<std::string, PPFileImpl*>& cache() const { return cache_; }

    // What contexts built from now on create their library with (empty: CreateParticleLibrary).
    static void setLibraryFactory(LibraryFactory factory);

private:
    PPFile* load(const std::string& key, const std::string& name, PyroParticles::IPyroFileIO& reader);
    bool refuseWhenBroken(const std::string& name);

    std::shared_ptr<PPKit> kit_;
    std::map<std::string, PPFileImpl*> cache_;
    _PPConfig config_;
    bool ready_ = false;
    bool loggedBroken_ = false;
    int loadCount_ = 0;
};

}  // namespace PPLib
