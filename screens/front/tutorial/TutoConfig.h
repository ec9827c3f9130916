#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// One step of a tutorial lesson: what the overlay shows, where the player must touch, the hand, the
// notifications of the step and the tutorial stage it enters.
class TutoConfig : public engine::Object {
public:
    // A new autoreleased record; gid 0 and talkPosition5 (0, 0).
    static TutoConfig* createTuto2(const std::string& name, const std::string& desc,
                                   const std::string& headName, const std::string& eventName,
                                   const std::string& clickEventName, int headType, int hotType, int handType,
                                   const engine::Point& talkPosition, const engine::Rect& hotRect,
                                   const engine::Rect& hotRect5, int clientStage, int showSkip);
    // The same, with hotRect5 = hotRect.
    static TutoConfig* createTuto1(const std::string& name, const std::string& desc,
                                   const std::string& headName, const std::string& eventName,
                                   const std::string& clickEventName, int headType, int hotType, int handType,
                                   const engine::Point& talkPosition, const engine::Rect& hotRect,
                                   int clientStage, int showSkip);
    // The same, with no click event.
    static TutoConfig* createTuto(const std::string& name, const std::string& desc,
                                  const std::string& headName, const std::string& eventName, int headType,
                                  int hotType, int handType, const engine::Point& talkPosition,
                                  const engine::Rect& hotRect, int clientStage, int showSkip);
    // No record for a null pointer or an AMF null; an absent key keeps the default. Positions are
    // "x,y" (two decimal integers), rectangles "x,y,w,h" (four decimal numbers); any other count of
    // pieces reads as zero.
    static TutoConfig* generateByAmf(const orn::OrnASObject* object);

    int gid = 0;
    int headType = 0;
    int hotType = 0;
    int handType = 0;
    int showSkip = 0;
    std::string eventName;
    std::string clickEventName;
    std::string name;
    std::string desc;
    std::string headName;
    engine::Point talkPosition;
    engine::Point talkPosition5;  // read from AMF only; nothing uses it
    engine::Rect hotRect;
    engine::Rect hotRect5;  // the tall screen's
    int clientStage = 0;
};
