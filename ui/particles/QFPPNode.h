#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/render/Texture2D.h"
#include "ui/particles/PdFormat.h"
#include "util/QFNotificationCenter.h"

class QFPPCreator;
class QFPPLayer;

// One pre-rendered particle sequence being played: recorded draws (shared with every sequence of
// the same source) and their frame images. A QFPPLayer plays it; main thread only.
//
// Events on its own centre: "PPNODE_ENTERFRAME_%d" (int frame) for every frame reached, and
// "PPNODE_COMPLETE" once the last draw's frame is reached.
class QFPPNode {
public:
    static constexpr const char* kCompleteEvent = "PPNODE_COMPLETE";
    // "PPNODE_ENTERFRAME_%d" of the frame.
    static std::string enterFrameEventName(int frame);

    // Frame images "%s%03d.png" (prefix, index) for every index up to the highest used. Empty, with
    // "QFPPNode::createWithANIFileAndTextureFile is null" and the reason in the log, when the data
    // is missing, truncated or refused or an image is missing; never throws.
    static std::shared_ptr<QFPPNode> createWithANIFileAndTextureFile(const std::string& dataPath,
                                                                     const std::string& imagePrefix);
    // A zip holding "particle" and "image%03d.png"; textures keyed zipPath + ":image%03d.png".
    static std::shared_ptr<QFPPNode> createWithANIZipFile(const std::string& zipPath);

    // Sequences come from files only.
    bool initWithQFPPCreator(QFPPCreator* creator);

    // Calls `observer(index, frame)` when the frame is reached, once per play. A frame after the
    // last draw's is observed at that last frame, a negative one at 0, so it is always reached.
    void addEnterFrameEvent(int frame, std::function<void(int, int)> observer);
    void addCompleteEvent(std::function<void(int)> observer);
    // Plays `count` more times after completing (negative: for ever; 0 stops repeating).
    void setRepeat(int count);
    int getRepeat() const { return repeat_; }
    // Restarts on the next draw.
    void reset();

    void setPosition(const engine::Point& position) { position_ = position; }
    const engine::Point& getPosition() const { return position_; }
    // Mirrors x about the position.
    void setMirror(bool mirror) { mirror_ = mirror; }
    bool isMirror() const { return mirror_; }

    const PdDraws& getDraws() const { return *draws_; }
    // The frame of the last draw: the sequence completes there.
    int getLastFrame() const { return lastFrame_; }
    std::size_t getTextureCount() const { return textures_.size(); }
    engine::Texture2D* getTexture(int index) const;
    QFNotificationCenter& getNotificationCenter() { return notifications_; }

private:
    friend class QFPPLayer;
    using SharedDraws = std::shared_ptr<const PdDraws>;

    explicit QFPPNode(SharedDraws draws);
    // Draws of a file, parsed once per path as the caller names it; null when unreadable or refused
    // (and then not cached, so a repaired file is read).
    static SharedDraws drawsForFile(const std::string& dataPath, std::string& error);
    static std::map<std::string, SharedDraws>& aniBuffers();
    int textureCountNeeded() const;

    SharedDraws draws_;
    std::vector<engine::Retained<engine::Texture2D>> textures_;
    int lastFrame_ = 0;
    unsigned scanIndex_ = 0;
    bool started_ = false;
    float startTime_ = 0.0f;
    engine::Point position_;
    bool mirror_ = false;
    int lastFramePosted_ = -1;
    int repeat_ = 0;
    int repeatObserver_ = -1;
    QFNotificationCenter notifications_;
};
