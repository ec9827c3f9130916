#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFXMovieClipStage;

// One vertex of a clip quad as the clip shader reads it: position, multiply colour, add colour,
// texture coordinates (28 bytes, the stride of the stage's vertex buffer).
struct qfxV3F_C4B2_T2F {
    float x = 0, y = 0, z = 0;
    uint8_t mcolor[4] = {255, 255, 255, 255};
    uint8_t acolor[4] = {0, 0, 0, 0};
    float u = 0, v = 0;
};
// Corners in file order: top-left, bottom-left, top-right, bottom-right.
struct qfxV3F_C4B2_T2F_Quad {
    qfxV3F_C4B2_T2F tl, bl, tr, br;
};
static_assert(sizeof(qfxV3F_C4B2_T2F) == 28, "clip vertices are 28 bytes");
static_assert(sizeof(qfxV3F_C4B2_T2F_Quad) == 112, "clip quads are 112 bytes");

// Where an event's object sits on the frame that names it. Without a box (older files, or an event
// narrower than 1) width and height are -1, the centre (0, 0), scale 1 and rotation 0.
struct qfxEventExData {
    float width = -1, height = -1;
    float box[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // x, y of top-left, bottom-left, top-right, bottom-right
    float centerX = 0, centerY = 0;
    float scale = 1;
    float rotation = 0;  // degrees
};

// Fills the placement of an event of the given width and height from its box.
void qfxComputeEventPlacement(qfxEventExData& ex, int eventWidth, int eventHeight);

class QFXMovieEvent {
public:
    std::string name;              // for a continuing event, the name after "EVENT_CONTINUE:"
    std::unique_ptr<char[]> data;  // a copy with a terminating zero, or null without data
    int length = 0;
    int width = -1, height = -1;
    bool continuing = false;
    std::string continueKey;  // name + "@@@@" + the data up to its first blank

    const char* getName() const { return name.c_str(); }
    const char* getData() const { return data.get(); }
    int getLength() const { return length; }
    bool isContinuing() const { return continuing; }
    const std::string& getContinueKey() const { return continueKey; }
};

// Name, data and continuing state of an event from its file record ("EVENT_CONTINUE:" prefix).
void qfxSetEventRecord(QFXMovieEvent& event, const std::string& fileName, const char* data, int length);

// One reference of an event at a frame.
struct QFXEventInfo {
    QFXMovieEvent* event = nullptr;  // owned by the stage
    qfxEventExData exData;
};

class QFXMovieClip {
public:
    QFXMovieClip(std::string name, QFXMovieClipStage* stage) : name_(std::move(name)), stage_(stage) {}

    const std::string& getName() const { return name_; }
    QFXMovieClipStage* getStage() const { return stage_; }
    int getFrameCount() const { return static_cast<int>(itemStart_.empty() ? 0 : itemStart_.size() - 1); }
    int getTotalQuad() const { return static_cast<int>(quads_.size()); }
    const qfxV3F_C4B2_T2F_Quad* getQuads() const { return quads_.data(); }
    // The index of the first quad of a frame; 0 outside 0 to frameCount.
    int getFrameItemStart(int frame) const;
    // 0 outside 0 to frameCount - 1.
    int getItemCount(int frame) const;
    // Null outside the clip.
    const qfxV3F_C4B2_T2F_Quad* getQuad(int frame, int item) const;
    const qfxV3F_C4B2_T2F_Quad* getQuad(int index) const;
    // The frame's references in file order, or null when it has none.
    const std::vector<QFXEventInfo>* getEvent(int frame) const;

private:
    friend class QFXMovieClipStage;

    std::string name_;
    QFXMovieClipStage* stage_;
    std::vector<int> itemStart_;
    std::vector<qfxV3F_C4B2_T2F_Quad> quads_;
    std::vector<std::unique_ptr<std::vector<QFXEventInfo>>> events_;  // per frame, null without events
};
