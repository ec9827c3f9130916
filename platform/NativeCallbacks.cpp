/*
 * Turns calls from the host into notifications posted on the main thread. Each posting entry point
 * copies its C strings at once and wraps the values in a closure, which post() puts on the
 * main-thread queue. The engine object is built only when the main thread runs that closure. Calls
 * with several values carry them as a vector of Field, which postDictionary() turns into a
 * dictionary at that point.
 */
#include "platform/NativeCallbacks.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/NotificationCenter.h"

namespace {

// The copy lets the closure outlive the host's buffer, and the null test is needed because a
// std::string must not be built from a null pointer.
std::string text(const char* value) {
    return value ? value : "";
}

// Only plain values cross threads; engine objects are made on the main thread.
struct Field {
    std::string key;
    // Selects which of number and text makeDictionary() reads; the other holds a filler.
    bool isNumber;
    int number;
    std::string text;
};

Field numberField(const char* key, int value) {
    return Field{key, true, value, std::string()};
}
Field textField(const char* key, const char* value) {
    return Field{key, false, 0, text(value)};
}

engine::Dictionary* makeDictionary(const std::vector<Field>& fields) {
    engine::Dictionary* dictionary = engine::Dictionary::create();
    for (const Field& field : fields) {
        if (field.isNumber) {
            dictionary->setObject(engine::Integer::create(field.number), field.key);
        } else {
            dictionary->setObject(engine::String::create(field.text), field.key);
        }
    }
    return dictionary;
}

// An empty makeObject posts the notification with a null object, as naviteNotifyEvent() does.
void post(std::string name, std::function<engine::Object*()> makeObject) {
    engine::MainThreadQueue::shared().post([name = std::move(name), makeObject = std::move(makeObject)] {
        engine::NotificationCenter::getInstance().postNotification(name, makeObject ? makeObject() : nullptr);
    });
}

// The fields move into the closure, so makeDictionary() runs on the main thread and not in the
// caller.
void postDictionary(const char* name, std::vector<Field> fields) {
    post(name, [fields = std::move(fields)]() -> engine::Object* { return makeDictionary(fields); });
}

}  // namespace

void nativeGetProductPriceSucc(const char* prices) {
    post("nativeGetProductPriceSucc",
         [prices = text(prices)]() -> engine::Object* { return engine::String::create(prices); });
}

void nativeGetFreeGoldSucc(int num, const char* info) {
    postDictionary("nativeGetFreeGoldSucc", {numberField("num", num), textField("info", info)});
}

void nativeCallBuyGold(int type, const char* pId, const char* purchaseData, const char* dataSignature) {
    postDictionary("nativeCallBuyGold",
                   {numberField("type", type), textField("pId", pId), textField("purchaseData", purchaseData),
                    textField("dataSignature", dataSignature)});
}

void naviteNotifyEvent(const char* name) {
    post(text(name), nullptr);
}

void naviteNotifyEventWithObject(const char* name, int value) {
    post(text(name), [value]() -> engine::Object* { return engine::Integer::create(value); });
}

void naviteNotifyEventWithString(const char* event, const char* value) {
    // The event name travels as a field under one fixed notification name, so a single observer
    // can receive all such events.
    postDictionary("thirdPartyNotifyEventStringValue",
                   {textField("event", event), textField("value", value)});
}

void nativeReEnterGame() {
    engine::log("nativeReEnterGame------------------------------------------");
}
