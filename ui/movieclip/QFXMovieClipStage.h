#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/GL.h"
#include "engine/render/QuadRenderer.h"
#include "engine/scene/Node.h"
#include "ui/movieclip/QFXMemFile.h"
#include "ui/movieclip/QFXMovieClip.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXStreamData.h"

namespace engine {
class Image;
class Sprite;
class Texture2D;
}  // namespace engine

// A loaded ANI package of movie clips: its events, named clips, embedded files and atlas. Add it to
// a scene; it advances its instances by the monotonic clock every frame, fires their events and
// draws all visible ones in one batched call with its own shader.
//
// A package that fails to load (cut, corrupt, counts beyond the data) gives no stage: the factories
// answer null, the log names the field and the file is noted as unloadable.
class QFXMovieClipStage : public engine::Node {
public:
    static constexpr const char* kZipAnimationName = "animation.ani";
    static constexpr const char* kZipTextureName = "texture.png";
    // 16-bit indices: one draw call covers at most this many quads.
    static constexpr int kMaxQuadsPerDraw = static_cast<int>(engine::kMaxQuadsPer16BitDraw);

    // The texture must be embedded.
    static QFXMovieClipStage* createWithANIFile(const std::string& file);
    static QFXMovieClipStage* createWithANIFileAndTextureFile(const std::string& aniFile,
                                                              const std::string& textureFile);
    // A zip with "animation.ani" and "texture.png" (or a texture cached under the zip's path).
    static QFXMovieClipStage* createWithZipFile(const std::string& zipFile);
    // A null texture reads the embedded one; `key` names the package in the caches and the log.
    static QFXMovieClipStage* createWithANIAndTexture(QFXStreamData* stream, engine::Texture2D* texture,
                                                      bool textureShared, const std::string& key);

    QFXMovieClipStage();
    ~QFXMovieClipStage() override;
    bool init() override { return engine::Node::init(); }
    virtual bool initWithANIFile(const std::string& file);
    virtual bool initWithANIFileAndTextureFile(const std::string& aniFile, const std::string& textureFile);
    virtual bool initWithZipFile(const std::string& zipFile);
    virtual bool initWithANIAndTexture(QFXStreamData* stream, engine::Texture2D* texture, bool textureShared,
                                       const std::string& key);

    // --- the package ---
    QFXMovieEvent* getEvent(int index) const;
    int getEventCount() const { return static_cast<int>(events_.size()); }
    int getVersion() const { return version_; }
    int getFrameRate() const { return frameRate_; }
    QFXMovieClip* getMovieClipByName(const std::string& name) const;
    std::vector<std::string> getMovieClipNames() const;
    QFXMemFile* getMemFile(const std::string& name) const;
    std::vector<std::string> getMemFileNames() const;
    engine::Texture2D* getTexture() const { return texture_; }
    bool isTextureShared() const { return textureShared_; }
    bool isTextureFromCache() const { return textureFromCache_; }
    const std::string& getKey() const { return key_; }

    // --- re-skinning a one-frame, one-item clip's atlas region (every user of it changes) ---
    void replaceMovieClip(const std::string& name, engine::Image* image);
    void replaceMovieClip(const std::string& name, const std::string& imageFile);
    void replaceMovieClip(const std::string& name, engine::Sprite* sprite);
    void replaceMovieClip(const std::string& name, const std::string& text, const std::string& font,
                          float size, const engine::Color3B& colour);

    // --- instances ---
    // Null (logged) for an absent clip or one without frames.
    QFXMovieClipInstance* createMovieClipInstanceByName(const std::string& name);
    void removeMovieClipInstance(QFXMovieClipInstance* instance);
    void removeMovieClipInstanceByTag(const std::string& tag);
    void removeMovieClipInstanceByName(const std::string& name);
    QFXMovieClipInstance* getMovieClipInstanceByTag(const std::string& tag) const;
    const std::vector<QFXMovieClipInstance*>& getMovieClipInstances() const { return instances_; }
    // Observers are told in the order they were registered.
    void addMovieClipInstanceLifeOb(QFXMovieClipInstanceLifeOb* observer);
    void removeMovieClipInstanceLifeOb(QFXMovieClipInstanceLifeOb* observer);
    const std::vector<QFXMovieClipInstanceLifeOb*>& getLifeObservers() const { return observers_; }

    // A grey factor whose components add up to more than 0 draws red, green and blue as the dot
    // product of the colour with it; (0, 0, 0) draws in colour.
    void setGrey(float r, float g, float b);
    void setZorderDirty() { zorderDirty_ = true; }
    void setBatchDirty() { batchDirty_ = true; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void draw() override;

    // Quads in the last batch, vertex-buffer uploads so far, draw calls of the last draw.
    int getBatchQuadCount() const { return quadCount_; }
    const QFXDataBuffer& getBatchBuffer() const { return batch_; }
    long getUploadCount() const { return uploads_; }
    // The process-wide index buffer: its GL name and the quads it covers (it only grows).
    static GLuint sharedIndexBuffer();
    static int sharedIndexBufferQuads();
    // The indices of `quads` quads (at most 16,384): 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1.
    static std::vector<uint16_t> quadIndices(int quads);

private:
    friend class QFXMovieClipInstance;

    bool loadClip(QFXStreamData& stream, const std::string& key, bool textureGiven);
    void deleteGlObjects();
    void releaseTexture();
    void rebuildBatch();
    bool ensureGlObjects();
    // The texture as a private copy before it is written into.
    bool makeTexturePrivate();
    void writeRegion(const qfxV3F_C4B2_T2F_Quad& quad, engine::Image* image);
    void notifyCreated(QFXMovieClipInstance* instance);
    void notifyDestroying(QFXMovieClipInstance* instance);
    void deleteDeadInstances();

    int version_ = -1;
    int frameRate_ = -1;
    std::string key_;
    std::vector<std::unique_ptr<QFXMovieEvent>> events_;
    std::map<std::string, std::unique_ptr<QFXMovieClip>> clips_;
    std::map<std::string, QFXMemFile*> files_;
    engine::Texture2D* texture_ = nullptr;  // one reference
    bool textureShared_ = false;
    bool textureFromCache_ = false;

    std::vector<QFXMovieClipInstance*> instances_;  // one reference each
    std::vector<QFXMovieClipInstanceLifeOb*> observers_;
    bool zorderDirty_ = false;
    bool batchDirty_ = true;
    QFXDataBuffer batch_;
    int quadCount_ = 0;
    long uploads_ = 0;
    bool uploadPending_ = false;
    GLuint vertexBuffer_ = 0;
    float grey_[3] = {0, 0, 0};
};
