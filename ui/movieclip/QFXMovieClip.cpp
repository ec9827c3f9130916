/*
 * Works out an event's placement and record, and gives checked access to a clip's frames. The
 * quads of all frames lie in one array, and itemStart_ marks where each frame begins, with one
 * more entry for the end. Quad lookups turn a frame and item into an offset in that array, and an
 * index out of range gives null.
 */
#include "ui/movieclip/QFXMovieClip.h"

#include <cmath>
#include <cstring>

void qfxComputeEventPlacement(qfxEventExData& ex, int eventWidth, int eventHeight) {
    if (eventWidth < 1) {
        ex.width = ex.height = -1.0f;
        ex.centerX = ex.centerY = 0;
        ex.scale = 1;
        ex.rotation = 0;
        return;
    }
    ex.width = static_cast<float>(eventWidth);
    ex.height = static_cast<float>(eventHeight);
    const float* b = ex.box;
    // Halfway along the diagonal from top-left to bottom-right.
    ex.centerX = (b[0] + b[6]) / 2;
    ex.centerY = (b[1] + b[7]) / 2;
    // The top edge, cut to whole units as the clip tools store it.
    int dx = static_cast<int>(b[4] - b[0]);
    int dy = static_cast<int>(b[5] - b[1]);
    // With a width of 50 and an edge of (30, 40), the length is 50 and the scale 1. The angle is
    // taken from 360, giving about 306.87 degrees; a level edge running right gives 360, not 0.
    ex.scale =
        static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) / ex.width);
    ex.rotation = static_cast<float>(360.0 - std::atan2(static_cast<double>(dy), static_cast<double>(dx)) *
                                                 180.0 / M_PI);
}

void qfxSetEventRecord(QFXMovieEvent& event, const std::string& fileName, const char* data, int length) {
    static const std::string kPrefix = "EVENT_CONTINUE:";
    event.length = length > 0 && data ? length : 0;
    event.data.reset();
    if (event.length > 0) {
        event.data.reset(new char[static_cast<std::size_t>(event.length) + 1]);
        std::memcpy(event.data.get(), data, static_cast<std::size_t>(event.length));
        event.data[static_cast<std::size_t>(event.length)] = 0;
    }
    event.continuing = fileName.compare(0, kPrefix.size(), kPrefix) == 0;
    event.name = event.continuing ? fileName.substr(kPrefix.size()) : fileName;
    event.continueKey.clear();
    if (event.continuing) {
        std::string first =
            event.length > 0 ? std::string(event.data.get(), static_cast<std::size_t>(event.length)) : "";
        // "EVENT_CONTINUE:fire" with data "a 1" gets the key "fire@@@@a"; without a blank the
        // whole data goes in.
        event.continueKey = event.name + "@@@@" + first.substr(0, first.find(' '));
    }
}

int QFXMovieClip::getFrameItemStart(int frame) const {
    if (frame < 0 || frame > getFrameCount()) return 0;
    return itemStart_[static_cast<size_t>(frame)];
}

int QFXMovieClip::getItemCount(int frame) const {
    if (frame < 0 || frame >= getFrameCount()) return 0;
    // With starts 0, 3 and 5, frame 1 has 5 - 3 = 2 quads.
    return itemStart_[static_cast<size_t>(frame) + 1] - itemStart_[static_cast<size_t>(frame)];
}

const qfxV3F_C4B2_T2F_Quad* QFXMovieClip::getQuad(int frame, int item) const {
    // A frame out of range has a count of 0, so this check covers it too.
    if (item < 0 || item >= getItemCount(frame)) return nullptr;
    return getQuad(itemStart_[static_cast<size_t>(frame)] + item);
}

const qfxV3F_C4B2_T2F_Quad* QFXMovieClip::getQuad(int index) const {
    if (index < 0 || index >= getTotalQuad()) return nullptr;
    return &quads_[static_cast<size_t>(index)];
}

const std::vector<QFXEventInfo>* QFXMovieClip::getEvent(int frame) const {
    if (frame < 0 || frame >= static_cast<int>(events_.size())) return nullptr;
    return events_[static_cast<size_t>(frame)].get();
}
