#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/GL.h"
#include "kits/particles/Pyro.h"
#include "pvp/codec/CodecBuffer.h"
#include "ui/particles/PdFormat.h"
#include "util/QFTimer.h"

// A texture the kit made, kept as RGBA pixels (rows top first) to be saved as a frame image.
struct QFCreatorImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A texture of the recording device: the index of its captured image.
class QFCreatorTexture : public PyroParticles::PyroGraphics::ITexture {
public:
    explicit QFCreatorTexture(int index) : index_(index) {}
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int getIndex() const { return index_; }

private:
    int index_;
};

// The device the pre-renderer hands the kit: it draws nothing, captures every texture and records
// every render as ".pd" draws of the current frame. Plain C++: it serves the worker thread.
class QFCreatorGraphics : public PyroParticles::PyroGraphics::IDevice {
public:
    // The frame that renders are recorded on.
    int frame = 0;

    const std::vector<QFCreatorImage>& getImages() const { return images_; }
    const std::vector<t_draw_key>& getDraws() const { return draws_; }
    const CodecOutputBuffer& getVertices() const { return vertices_; }
    // Renders dropped for want of a texture.
    int getUntexturedRenders() const { return untextured_; }

    int SetRenderState(int state, int value) override;
    int SetBlendFunc(EBlend src, EBlend dst) override;
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** out, int vertexCount, int vertexSize,
                           unsigned format, unsigned flags) override;
    int CreateVertexBuffer2(PyroParticles::PyroGraphics::IVertexBuffer2** out, int vertexCount, int vertexSize,
                            unsigned format, unsigned flags) override;
    int CreateIndexBuffer(PyroParticles::PyroGraphics::IIndexBuffer** out, unsigned format, int count,
                          unsigned flags) override;
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** out, PyroParticles::PyroGraphics::CBitmap* bitmap,
                      unsigned flags) override;
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** out, unsigned char* pixels, int width, int height,
                     unsigned format) override;
    int SetWorldMatrix(const float matrix[4][4]) override;
    int SetTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    int RenderQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, int firstQuad, int quadCount,
                    unsigned flags) override;
    int RenderQuads2(PyroParticles::PyroGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount,
                     unsigned flags) override;
    bool IsRGBA() override { return true; }

private:
    GLenum blendSrc_ = GL_SRC_ALPHA;
    GLenum blendDst_ = GL_ONE_MINUS_SRC_ALPHA;
    int texture_ = -1;
    int untextured_ = 0;
    std::vector<QFCreatorImage> images_;
    std::vector<t_draw_key> draws_;
    CodecOutputBuffer vertices_;
};

// An 8-bit RGBA PNG of `pixels` (width x 4 bytes a row, top row first), written atomically. False
// for a null buffer, a size that is not positive or does not fit, or a failed encode or write.
bool savePngImage(const char* path, const char* pixels, int width, int height);

// Turns a ".pyro" effect into a ".pd" sequence and its frame images "%03d.png": the kit runs the
// effect's emitters frame by frame into a recording device. The shared creator converts on a
// worker thread and reports each finished conversion on the main thread on its 0.1 s tick; a
// standalone one converts when its owner calls handle().
class QFPPCreator : public QFTimer {
public:
    using PositionFunction = std::function<engine::Point(float)>;
    using Completion = std::function<void(const std::string&)>;

    struct t_task {
        std::string effectPath;
        std::string output;  // prefix of every file written
        PositionFunction position;
        Completion completion;
        float frameInterval = 0.0f;
    };

    static constexpr float kDefaultRecordingCap = 10.0f;

    // Null, logged, while the game has no data directory (before launch); else the instance, with
    // "<data directory>/pyro/" made, its worker running and deliveries on its own tick.
    static QFPPCreator* sharedCreator();
    // Wakes and joins the worker (after the task it is converting) and drops the instance.
    static void destroyInstance();
    // A creator of its own, for tools and tests: no worker; handle() converts, and deliver() reports
    // (or, with `deliverOnTick`, its own 0.1 s tick does, as the shared one's).
    static QFPPCreator* createStandalone(bool deliverOnTick = false);

    ~QFPPCreator() override;

    // Queues a conversion. An output starting with "/" is used as it is, any other lies under
    // "<data directory>/pyro/" (refused, logged, false, without a data directory). A conversion of
    // the same effect to the same output that already succeeded and was reported calls
    // `completion` at once instead. A frame interval of 0 or less is the director's.
    bool convert(const std::string& effectPath, const std::string& output, PositionFunction position,
                 Completion completion, float frameInterval);
    // Converts every queued task, in order. Failed tasks are logged, counted and never reported.
    void handle();
    // Reports the tasks converted since the last report, while the lock is free.
    void deliver();

    // Longest a task records (seconds): a looping emitter never goes idle.
    void setRecordingCap(float seconds) { recordingCap_ = seconds; }
    std::size_t getTaskCount() const;
    int getDoneCount() const;
    int getDeliveredCount() const;
    int getFailedCount() const;

private:
    struct Entry {
        t_task task;
        std::string effectFile;  // full path, resolved on the main thread
        bool failed = false;
    };

    QFPPCreator() = default;
    bool init() { return QFTimer::init(0.1f); }
    bool convertTask(const Entry& entry) const;
    void deliverOnTick();
    void startWorker();
    void stopWorker();
    void workerLoop();

    mutable std::mutex mutex_;
    std::mutex passMutex_;
    std::condition_variable wake_;
    std::vector<Entry> tasks_;
    int done_ = 0;
    int delivered_ = 0;
    int failed_ = 0;
    bool running_ = false;
    bool woken_ = false;
    std::thread worker_;
    std::atomic<float> recordingCap_{kDefaultRecordingCap};
};
