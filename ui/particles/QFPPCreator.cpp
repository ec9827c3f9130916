/*
 * Turns particle effects into prerecorded sequences: convert queues a task, handle runs it, and
 * deliver calls its completion. convertTask plays the effect through a QFCreatorGraphics device
 * that records draws and bitmaps instead of rendering, then writes numbered PNG files and one .pd
 * file. The queue is a growing vector with two cursors, delivered_ <= done_ <= tasks_.size(),
 * guarded by mutex_; passMutex_ keeps passes from overlapping and is taken before mutex_.
 * Completions run on the thread that calls deliver, or convert for a repeated request, while
 * position functions run inside handle, which the shared creator calls on its worker.
 */
#include "ui/particles/QFPPCreator.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/GameData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "ui/particles/PPContext.h"
#include "ui/particles/PPGraphics.h"
#include "ui/particles/EmitterProp.h"

using namespace PyroParticles;
using namespace PyroParticles::PyroGraphics;

namespace {

constexpr int kDeliveryTimerId = 1;
constexpr float kIdleStopTime = 0.4f;
constexpr float kDefaultStep = 0.02f;

// IDevice::EBlend in table order.
constexpr GLenum kBlendFactors[] = {GL_ZERO,      GL_ONE,       GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};

QFPPCreator*& sharedInstance() {
    static QFPPCreator* instance = nullptr;
    return instance;
}

std::string dataDirectory() {
    return GameData::getInstance()->dataDirectory;
}

std::string pyroDirectory() {
    return dataDirectory() + "/pyro/";
}

// The whole file, read without the engine's file cache (the worker calls this).
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string numbered(const std::string& prefix, int index) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%03d.png", index);
    return prefix + suffix;
}

// The fields of one vertex of a kit buffer, walked in the order of its format word.
struct VertexLayout {
    int position = -1, colour = -1, texCoord = -1;
    // Fields lie in a fixed order and absent ones take no room. Position, diffuse and texture
    // coordinate give offsets 0, 12 and 16; adding a normal moves the last two to 24 and 28. An
    // offset of -1 marks an absent field.
    explicit VertexLayout(unsigned format) {
        int at = 0;
        if (format & VF_POSITION) position = at, at += 12;
        if (format & VF_RHW) at += 4;
        if (format & VF_NORMAL) at += 12;
        if (format & VF_DIFFUSE) colour = at, at += 4;
        if (format & VF_TEXCOORD) texCoord = at;
    }
    // Copies floats with memcpy, so the source needs no alignment. A missing position or texture
    // coordinate reads as (0, 0) and a missing colour as opaque white; the buffer's z is dropped,
    // since the .pd form has no place for it.
    t_one_draw::Vertex read(const std::uint8_t* v) const {
        t_one_draw::Vertex out;
        float f[3] = {0, 0, 0};
        if (position >= 0) std::memcpy(f, v + position, sizeof f);
        out.x = f[0];
        out.y = f[1];
        if (colour >= 0) {
            out.r = v[colour], out.g = v[colour + 1], out.b = v[colour + 2], out.a = v[colour + 3];
        } else {
            out.r = out.g = out.b = out.a = 255;
        }
        if (texCoord >= 0) {
            float uv[2];
            std::memcpy(uv, v + texCoord, sizeof uv);
            out.u = uv[0];
            out.v = uv[1];
        }
        return out;
    }
};

}  // namespace

// ---- recording device ----

int QFCreatorGraphics::SetRenderState(int, int) {
    return 0;
}

// Arguments are indices into kBlendFactors: 4 and 5 select GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA. An index out of range is logged and leaves that side's earlier factor in
// place, and the call still returns 0.
int QFCreatorGraphics::SetBlendFunc(EBlend src, EBlend dst) {
    const int count = static_cast<int>(sizeof kBlendFactors / sizeof kBlendFactors[0]);
    if (src >= 0 && src < count) {
        blendSrc_ = kBlendFactors[src];
    } else {
        engine::log(engine::LogLevel::Error, "ERROR ");
    }
    if (dst >= 0 && dst < count) {
        blendDst_ = kBlendFactors[dst];
    } else {
        engine::log(engine::LogLevel::Error, "ERROR ");
    }
    return 0;
}

int QFCreatorGraphics::CreateVertexBuffer(IVertexBuffer**, int, int, unsigned, unsigned) {
    return -1;
}

int QFCreatorGraphics::CreateVertexBuffer2(IVertexBuffer2** out, int vertexCount, int vertexSize, unsigned format,
                                           unsigned) {
    if (!out || vertexCount < 0 || vertexSize <= 0) return -1;
    *out = new PPLib::PPVertexBuffer(vertexCount, vertexSize, format);
    return 0;
}

// Reports success with a null buffer: RenderQuads2 reads vertices four at a time and needs no
// indices.
int QFCreatorGraphics::CreateIndexBuffer(IIndexBuffer** out, unsigned, int, unsigned) {
    if (out) *out = nullptr;
    return 0;
}

// Copies the pixels into images_ and gives the texture its position there. That number becomes
// both the draw's textureIndex and the number in the PNG's name, so images_ must keep its order.
int QFCreatorGraphics::CreateTexture(ITexture** out, CBitmap* bitmap, unsigned) {
    if (!out || !bitmap || !bitmap->GetPixels() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return -1;
    const long long bytes = 4LL * bitmap->GetWidth() * bitmap->GetHeight();
    if (bytes > INT_MAX) return -1;
    QFCreatorImage image;
    image.width = bitmap->GetWidth();
    image.height = bitmap->GetHeight();
    image.pixels.assign(bitmap->GetPixels(), bitmap->GetPixels() + bytes);
    images_.push_back(std::move(image));
    *out = new QFCreatorTexture(static_cast<int>(images_.size()) - 1);
    return 0;
}

int QFCreatorGraphics::CreateBitmap(CBitmap** out, unsigned char* pixels, int width, int height, unsigned format) {
    if (!out) return -1;
    *out = new CBitmap(pixels, width, height, format);
    return 0;
}

int QFCreatorGraphics::SetWorldMatrix(const float[4][4]) {
    return 0;
}

// A null texture, or one of another class, gives -1, which makes RenderQuads2 skip the draw.
int QFCreatorGraphics::SetTexture(int, ITexture* texture) {
    const auto* ours = dynamic_cast<QFCreatorTexture*>(texture);
    texture_ = ours ? ours->getIndex() : -1;
    return 0;
}

int QFCreatorGraphics::RenderQuads(IVertexBuffer*, int, int, unsigned) {
    return -1;
}

// Extends the current draw while frame, blend and texture stay the same, and opens a new one when
// any differs. Three renders of 2 quads in one frame with one texture become a single header with
// quadCount 6. Headers and vertices_ grow in step, which lets the reader split the vertex bytes by
// count.
int QFCreatorGraphics::RenderQuads2(IVertexBuffer2* buffer, int firstQuad, int quadCount, unsigned) {
    const auto* vb = dynamic_cast<PPLib::PPVertexBuffer*>(buffer);
    if (!vb || firstQuad < 0 || quadCount < 0) return -1;
    // First quad 2 with 3 quads needs 20 vertices. The sum is widened so that large ints cannot
    // wrap.
    if ((static_cast<long long>(firstQuad) + quadCount) * 4 > vb->vertexCount()) return -1;
    if (texture_ < 0) {
        // A sequence's draw needs a frame image.
        if (untextured_++ == 0) engine::log(engine::LogLevel::Warning, "QFPPCreator: a render without a texture is not recorded");
        return 0;
    }
    const t_draw_key key{frame, static_cast<int>(blendSrc_), static_cast<int>(blendDst_), texture_, 0};
    if (draws_.empty()) {
        draws_.push_back(key);
    } else {
        const t_draw_key& last = draws_.back();
        if (last.frame != key.frame || last.blendSrc != key.blendSrc || last.blendDst != key.blendDst ||
            last.textureIndex != key.textureIndex) {
            // A header left by a render of zero quads has no vertices, so dropping it keeps the
            // streams in step. The reference last must not be read after this.
            if (last.quadCount == 0) draws_.pop_back();
            draws_.push_back(key);
        }
    }
    draws_.back().quadCount += quadCount;

    const VertexLayout layout(vb->format());
    const std::uint8_t* base = vb->data() + static_cast<std::size_t>(firstQuad) * 4 * vb->vertexSize();
    for (int q = 0; q < quadCount; ++q) {
        t_one_draw::Vertex quad[4];
        for (int j = 0; j < 4; ++j)
            quad[j] = layout.read(base + (static_cast<std::size_t>(q) * 4 + j) * vb->vertexSize());
        pd::writeQuad(vertices_, quad);
    }
    return 0;
}

// ---- images ----

bool savePngImage(const char* path, const char* pixels, int width, int height) {
    if (!path || !pixels || width <= 0 || height <= 0) return false;
    if (static_cast<long long>(width) * height * 4 > INT_MAX) return false;
    std::vector<std::uint8_t> png;
    std::string error;
    if (!engine::encodePng(reinterpret_cast<const std::uint8_t*>(pixels), width, height, png, error)) {
        engine::logLine(engine::LogLevel::Error, std::string("savePngImage: ") + path + ": " + error);
        return false;
    }
    return engine::FileUtils::writeFileAtomically(path, png.data(), png.size());
}

// ---- creator ----

QFPPCreator* QFPPCreator::sharedCreator() {
    QFPPCreator*& instance = sharedInstance();
    if (instance) return instance;
    // Returning before instance is set lets a later call try again once the directory is known;
    // callers must expect null.
    if (dataDirectory().empty()) {
        engine::log(engine::LogLevel::Error, "QFPPCreator: no data directory yet");
        return nullptr;
    }
    if (::mkdir(pyroDirectory().c_str(), 0755) != 0 && errno != EEXIST)
        engine::logLine(engine::LogLevel::Error, "QFPPCreator: cannot make " + pyroDirectory());
    instance = new QFPPCreator();
    instance->init();
    instance->deliverOnTick();
    instance->startWorker();
    return instance;
}

void QFPPCreator::deliverOnTick() {
    timer([this] { deliver(); }, 1, 0, kDeliveryTimerId);
    start();
}

void QFPPCreator::destroyInstance() {
    QFPPCreator*& instance = sharedInstance();
    if (!instance) return;
    // Joined before the release below, since the worker's thread uses this object.
    instance->stopWorker();
    // The scheduler holds the timer while it is started.
    instance->stop();
    instance->release();
    instance = nullptr;
}

// Gives an instance without a worker: queued tasks run when the caller calls handle, and
// completions come from the tick or from the caller's own deliver. The result is autoreleased, so
// the caller must retain it to keep it.
QFPPCreator* QFPPCreator::createStandalone(bool deliverOnTick) {
    auto* creator = new QFPPCreator();
    creator->init();
    if (deliverOnTick) creator->deliverOnTick();
    creator->autorelease();
    return creator;
}

QFPPCreator::~QFPPCreator() {
    stopWorker();
}

void QFPPCreator::startWorker() {
    // Held while the thread is made, so workerLoop, which begins by taking this lock, sees
    // running_ set. No earlier thread may still be joinable, as assigning over one terminates the
    // program.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    worker_ = std::thread([this] { workerLoop(); });
}

// Can be repeated, as when the destructor follows destroyInstance: the second call finds no
// joinable thread. handle does not look at running_, so the join lasts until the queued tasks are
// finished.
void QFPPCreator::stopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        woken_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Runs a pass before the first wait. The lock is let go during handle, which takes mutex_ itself;
// a task added meanwhile leaves woken_ true, so the wait returns at once instead of missing the
// notification.
void QFPPCreator::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_) {
        lock.unlock();
        handle();
        lock.lock();
        // Woken by a new task or by shutdown; otherwise one more pass a second.
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return woken_ || !running_; });
        woken_ = false;
    }
}

// True means accepted, not converted. The output is a prefix without extension: one starting with
// / is used as it stands, while "fire" gives fire.pd and fire000.png in the pyro directory.
bool QFPPCreator::convert(const std::string& effectPath, const std::string& output, PositionFunction position,
                          Completion completion, float frameInterval) {
    std::string resolved = output;
    if (output.empty() || output[0] != '/') {
        if (dataDirectory().empty()) {
            engine::logLine(engine::LogLevel::Error, "QFPPCreator: no data directory for " + output);
            return false;
        }
        resolved = pyroDirectory() + output;
    }
    {
        // A result already delivered for the same effect and output is answered inside this call;
        // position and interval are not compared. A task still awaiting delivery does not match,
        // so the request is queued again. The lock is released first because the completion may
        // call convert itself.
        std::unique_lock<std::mutex> lock(mutex_);
        for (int i = 0; i < delivered_; ++i) {
            const Entry& e = tasks_[static_cast<std::size_t>(i)];
            if (!e.failed && completion && e.task.effectPath == effectPath && e.task.output == resolved) {
                lock.unlock();
                completion(resolved);
                return true;
            }
        }
    }
    // The negated test also catches NaN. simulate needs a positive interval, since with zero its
    // time would never move.
    if (!(frameInterval > 0.0f))
        frameInterval = static_cast<float>(engine::Director::getInstance()->getAnimationInterval());
    Entry entry;
    entry.task = t_task{effectPath, resolved, std::move(position), std::move(completion), frameInterval};
    entry.effectFile = engine::FileUtils::getInstance().fullPathForFilename(effectPath);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(entry));
        woken_ = true;
    }
    wake_.notify_all();
    return true;
}

void QFPPCreator::handle() {
    // One pass at a time: the worker's and a caller's never take the same task.
    std::lock_guard<std::mutex> pass(passMutex_);
    for (;;) {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (static_cast<std::size_t>(done_) >= tasks_.size()) return;
            // A copy, since push_back in convert may move the elements while the conversion runs
            // unlocked.
            entry = tasks_[static_cast<std::size_t>(done_)];
        }
        const bool ok = convertTask(entry);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ok) {
            tasks_[static_cast<std::size_t>(done_)].failed = true;
            ++failed_;
        }
        // Counts failures too, or the loop would take the same task again: three tasks with one
        // failing end at done_ 3 and failed_ 1.
        ++done_;
    }
}

void QFPPCreator::deliver() {
    for (;;) {
        // A failed try_to_lock ends this call, and a later one picks up the rest. The cursor moves
        // and the lock is released before the completion runs, so a completion may call convert or
        // deliver without a deadlock or a second report.
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || delivered_ >= done_) return;
        const Entry entry = tasks_[static_cast<std::size_t>(delivered_++)];
        lock.unlock();
        // A failed task is never reported: a call would read as success.
        if (!entry.failed && entry.task.completion) entry.task.completion(entry.task.output);
    }
}

std::size_t QFPPCreator::getTaskCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}
int QFPPCreator::getDoneCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}
// Includes failed tasks, which deliver passes over without a callback.
int QFPPCreator::getDeliveredCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}
int QFPPCreator::getFailedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

namespace {

// One emitter instance with the properties its name carries.
struct RunningEmitter {
    IPyroParticleEmitter* emitter = nullptr;
    std::unique_ptr<PPLib::t_emitterProp> props;
};

// Runs the emitters frame by frame into the device, until they have been idle for a while or the
// recording cap is reached.
void simulate(std::vector<RunningEmitter>& emitters, const QFPPCreator::t_task& task, QFCreatorGraphics& device,
              float cap) {
    float t = 0.0f;
    float lastActive = 0.0f;
    device.frame = 0;
    for (;;) {
        for (RunningEmitter& run : emitters) {
            const auto* p = run.props.get();
            const float delay = p ? p->delay : 0.0f;
            const float step = p && p->step > 0.0f ? p->step : kDefaultStep;
            // Waiting counts as activity; otherwise a lone emitter with a delay of 2 s would be
            // cut off by the idle limit before it began.
            if (delay > t) {
                lastActive = t;
                continue;
            }
            // Steps through the frame's span: an interval of 0.04 with the default step gives two
            // advances in frame 0, at 0 and 0.02. local counts from the end of the delay, and the
            // task's position, the path and the fixed offset add up.
            for (float tau = t; tau < t + task.frameInterval; tau += step) {
                const float local = tau - delay;
                engine::Point at = task.position ? task.position(local) : engine::Point();
                if (p) {
                    if (p->path) at = at + p->path(local);
                    at = at + engine::Point(p->x, p->y);
                }
                run.emitter->Advance(local, step);
                run.emitter->Place(local, step, at.x, at.y, 0.0f, true);
            }
            if (run.emitter->HasParticles()) {
                run.emitter->Render();
                lastActive = t;
            }
        }
        t += task.frameInterval;
        // Leaves time for an emitter to show particles again. With an interval of 0.15, two idle
        // frames after the last active one bring the gap to 0.45 and end the recording.
        if (t - lastActive > kIdleStopTime) return;
        // kMaxFrame is also the limit in readDraws, so no recorded frame number exceeds what the
        // reader accepts. Reaching the cap is no failure: the draws so far are kept.
        if (t >= cap || device.frame >= pd::kMaxFrame) {
            engine::logLine(engine::LogLevel::Warning,
                            "QFPPCreator: " + task.effectPath + " still running after the recording cap: stopped");
            return;
        }
        ++device.frame;
    }
}

}  // namespace

bool QFPPCreator::convertTask(const Entry& entry) const {
    const t_task& task = entry.task;
    std::vector<unsigned char> bytes;
    if (!readWholeFile(entry.effectFile, bytes)) {
        engine::log(engine::LogLevel::Error, "------------- error 192----------------");
        return false;
    }
    QFCreatorGraphics device;
    IPyroParticleLibrary* library = nullptr;
    IPyroFile* file = nullptr;
    std::vector<RunningEmitter> emitters;
    bool ok = true;
    try {
        library = CreateParticleLibrary(PYRO_SDK_VERSION, 0);
        library->Init(&device, 0);
        PPLib::PPMemPyroFileIO reader(bytes.data(), static_cast<long>(bytes.size()));
        file = library->LoadPyroFile(&reader);
        if (!file) {
            engine::log(engine::LogLevel::Error, "------------- error 201----------------");
            ok = false;
        } else {
            file->CreateTextures();
            for (int i = 0; i < file->GetNumEmitters(); ++i) {
                const IPyroParticleEmitter* prototype = file->GetEmitter(i);
                if (!prototype) continue;
                RunningEmitter run;
                run.props = PPLib::getProp(prototype->GetName());
                run.emitter = file->CreateEmitter(prototype->GetName());
                if (run.emitter) emitters.push_back(std::move(run));
            }
            simulate(emitters, task, device, recordingCap_);
        }
    } catch (const CPyroException& e) {
        engine::logLine(engine::LogLevel::Error, "QFPPCreator: " + task.effectPath + ": " + e.what());
        ok = false;
    }
    // Reached after a CPyroException too, with whatever was created by then. Emitters go before
    // their file and the file before its library; the device is declared first and outlives them.
    for (RunningEmitter& run : emitters) run.emitter->Release();
    if (file) {
        file->DestroyTextures();
        file->Release();
    }
    if (library) {
        library->Done();
        DestroyParticleLibrary(library);
    }
    if (!ok) return false;
    // Renders without a texture are not recorded, so an effect made only of those also fails here.
    if (device.getDraws().empty()) {
        engine::logLine(engine::LogLevel::Error, "QFPPCreator: " + task.effectPath + " drew nothing");
        return false;
    }

    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(task.output).parent_path(), ignored);
    // The images first, so that no reader finds a sequence without them.
    const std::vector<QFCreatorImage>& images = device.getImages();
    for (std::size_t k = 0; k < images.size(); ++k) {
        const QFCreatorImage& image = images[k];
        const std::string path = numbered(task.output, static_cast<int>(k));
        if (!savePngImage(path.c_str(), reinterpret_cast<const char*>(image.pixels.data()), image.width,
                          image.height)) {
            engine::logLine(engine::LogLevel::Error, "QFPPCreator: cannot write " + path);
            return false;
        }
    }
    const std::string sequence = pd::writeFile(device.getDraws(), device.getVertices());
    if (!engine::FileUtils::writeFileAtomically(task.output + ".pd", sequence)) {
        engine::logLine(engine::LogLevel::Error, "QFPPCreator: cannot write " + task.output + ".pd");
        return false;
    }
    return true;
}
