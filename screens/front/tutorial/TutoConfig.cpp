/*
 * Turns tutorial steps into TutoConfig records, either from arguments given in code or from a
 * decoded AMF object. The three create functions form a chain: createTuto fills in an empty click
 * event, createTuto1 repeats the touch rectangle for the tall screen, and createTuto2 does the
 * copying. generateByAmf reads the fields by key and parses positions and rectangles from
 * comma-separated text with the two helpers. Each record comes back autoreleased, so a caller that
 * keeps it must retain it or put it in an array.
 */
#include "screens/front/tutorial/TutoConfig.h"

#include <vector>

#include "data/RecordFields.h"
#include "engine/base/Value.h"
#include "util/Utilities.h"

namespace {

// "x,y": two pieces, each a decimal integer; anything else is (0, 0).
engine::Point readPosition(const std::string& text) {
    const std::vector<std::string> pieces = quillfen_split(text, ",");
    // "120,45" gives the point (120, 45), while "120" or "120,45,7" has the wrong number of pieces
    // and gives (0, 0).
    if (pieces.size() != 2) return engine::Point();
    return engine::Point(static_cast<float>(engine::parseLeadingInt(pieces[0].c_str())),
                         static_cast<float>(engine::parseLeadingInt(pieces[1].c_str())));
}

// "x,y,w,h": four pieces, each a decimal number; anything else is the zero rectangle.
engine::Rect readRect(const std::string& text) {
    const std::vector<std::string> pieces = quillfen_split(text, ",");
    // The count is checked before the loop, which reads exactly four pieces. "10,20,100,50"
    // becomes origin (10, 20) and size 100 by 50.
    if (pieces.size() != 4) return engine::Rect();
    float values[4];
    for (int i = 0; i < 4; ++i) values[i] = engine::parseLeadingFloat(pieces[i].c_str());
    return engine::Rect(values[0], values[1], values[2], values[3]);
}

}  // namespace

TutoConfig* TutoConfig::createTuto2(const std::string& name, const std::string& desc,
                                    const std::string& headName, const std::string& eventName,
                                    const std::string& clickEventName, int headType, int hotType,
                                    int handType, const engine::Point& talkPosition,
                                    const engine::Rect& hotRect, const engine::Rect& hotRect5,
                                    int clientStage, int showSkip) {
    auto* step = new TutoConfig();
    step->autorelease();
    step->name = name;
    step->desc = desc;
    step->headName = headName;
    step->eventName = eventName;
    step->clickEventName = clickEventName;
    step->headType = headType;
    step->hotType = hotType;
    step->handType = handType;
    step->talkPosition = talkPosition;
    step->hotRect = hotRect;
    step->hotRect5 = hotRect5;
    step->clientStage = clientStage;
    step->showSkip = showSkip;
    return step;
}

TutoConfig* TutoConfig::createTuto1(const std::string& name, const std::string& desc,
                                    const std::string& headName, const std::string& eventName,
                                    const std::string& clickEventName, int headType, int hotType,
                                    int handType, const engine::Point& talkPosition,
                                    const engine::Rect& hotRect, int clientStage, int showSkip) {
    // The same rectangle goes in twice because TutoHelper reads hotRect5 instead of hotRect on a
    // tall screen; a zero hotRect5 would leave that screen without the touch area.
    return createTuto2(name, desc, headName, eventName, clickEventName, headType, hotType, handType,
                       talkPosition, hotRect, hotRect, clientStage, showSkip);
}

TutoConfig* TutoConfig::createTuto(const std::string& name, const std::string& desc,
                                   const std::string& headName, const std::string& eventName, int headType,
                                   int hotType, int handType, const engine::Point& talkPosition,
                                   const engine::Rect& hotRect, int clientStage, int showSkip) {
    return createTuto1(name, desc, headName, eventName, std::string(), headType, hotType, handType,
                       talkPosition, hotRect, clientStage, showSkip);
}

TutoConfig* TutoConfig::generateByAmf(const orn::OrnASObject* object) {
    // Checked before the allocation, so a missing object costs nothing and the caller must be
    // ready for a null result.
    if (record_fields::isMissing(object)) return nullptr;
    auto* step = new TutoConfig();
    step->autorelease();
    using record_fields::readInt;
    using record_fields::readText;
    // This buffer is shared by the four texts below, and reading an absent key leaves it as it
    // was. Each read is therefore guarded by valueForKey: without the guards, a record with
    // neither talkPosition5 nor hotRect5 would parse the hotRect text again as its hotRect5.
    std::string text;
    readInt(object, "gid", step->gid);
    readText(object, "name", step->name);
    readText(object, "desc", step->desc);
    readText(object, "eventName", step->eventName);
    readInt(object, "headType", step->headType);
    readInt(object, "hotType", step->hotType);
    readInt(object, "handType", step->handType);
    if (object->valueForKey("talkPosition")) {
        readText(object, "talkPosition", text);
        step->talkPosition = readPosition(text);
    }
    if (object->valueForKey("hotRect")) {
        readText(object, "hotRect", text);
        step->hotRect = readRect(text);
    }
    if (object->valueForKey("talkPosition5")) {
        readText(object, "talkPosition5", text);
        step->talkPosition5 = readPosition(text);
    }
    // Unlike createTuto1, nothing copies hotRect here: a record without this key keeps the zero
    // rectangle for the tall screen.
    if (object->valueForKey("hotRect5")) {
        readText(object, "hotRect5", text);
        step->hotRect5 = readRect(text);
    }
    readText(object, "headName", step->headName);
    readText(object, "clickEventName", step->clickEventName);
    readInt(object, "showSkip", step->showSkip);
    readInt(object, "clientStage", step->clientStage);
    return step;
}
