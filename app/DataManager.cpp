/*
 * Answers game-server actions from locally registered handlers and hands each answer back later,
 * through one slot. send() tells the request observer and calls sendForNotNetWork(), where
 * matching entries fill a time-stamped reply that is then parked. tick() empties the slot into
 * deliver(), which handleServiceReply() also uses for replies handed to it directly. deliver()
 * first copies the common fields into GameData, then ends in a callback, a main-scene hook or a
 * notification. Handlers are looked up at send time, so they must be added before their action is
 * sent.
 */
#include "app/DataManager.h"

#include <cstring>
#include <string>

#include "app/GameData.h"
#include "app/MainSceneHooks.h"
#include "data/GameError.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/NotificationCenter.h"

using orn::OrnASObject;

namespace {

void post(const char* name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

// An AMF null counts as missing, just like an absent key.
bool isPresent(const OrnASObject* node) {
    return node && node->getType() != orn::kTypeNull;
}

}  // namespace

DataManager::~DataManager() = default;

cppCallback* DataManager::CallbackRef::get() const {
    // The token is checked before the pointer is touched: an expired one means the callback has gone.
    if (!pointer || token.expired()) return nullptr;
    // The token proves that the object still exists; isValid() then tells whether its owner has
    // switched it off, as the GameData destructor does with its proxies.
    return pointer->isValid() ? pointer : nullptr;
}

void DataManager::addEmulatedAction(const std::string& action, EmulatedAction handler) {
    emulatedActions_.emplace_back(action, std::move(handler));
}

void DataManager::addEmulatedActionFirst(const std::string& action, EmulatedAction handler) {
    // sendForNotNetWork() walks the vector from the front and stops at the first entry that
    // answers, so position decides which handler wins.
    emulatedActions_.emplace(emulatedActions_.begin(), action, std::move(handler));
}

void DataManager::send(const char* action, cppCallback* success, cppCallback* failure, OrnASObject* arguments,
                       bool first, bool showWaiting, bool third) {
    if (requestObserver_) requestObserver_(action ? action : "", arguments, first, showWaiting, third);
    sendForNotNetWork(action, success, failure, arguments, first, showWaiting, third);
}

void DataManager::sendForNotNetWork(const char* action, cppCallback* success, cppCallback* failure,
                                    OrnASObject* arguments, bool, bool showWaiting, bool) {
    const std::string name = action ? action : "";
    OrnASObject* reply = OrnASObject::objectWithoutClassName(4);
    OrnASObject* systime = OrnASObject::objectWithInt(0);
    systime->setValue<double>(engine::Clock::get().wallSeconds(), 0);
    orn::setValueKey(systime, "systime");
    orn::appendAmfArgument(reply, systime);

    // Several entries may share a name. With two for one action, the second runs only when the
    // first returns Passed, and it gets the same reply object, so a passing entry should leave the
    // reply as it found it. A handler must not add entries while it runs, because the vector could
    // reallocate under this loop.
    for (const auto& entry : emulatedActions_) {
        if (entry.first != name) continue;
        const Emulation result = entry.second(arguments, reply);
        if (result == Emulation::Passed) continue;
        // A shortage was already shown to the user; the caller never hears back.
        if (result == Emulation::Refused) return;
        break;
    }
    if (showWaiting) post("NOTIFIC_WAITING");
    parkReply(name, reply, success, failure, showWaiting);
}

void DataManager::parkReply(const std::string& action, OrnASObject* reply, cppCallback* success,
                            cppCallback* failure, bool showWaiting) {
    // Example: request A is parked with its waiting view, then B is sent without one. The flag
    // stays true for B, so the tick that delivers B also cancels the view A opened. A's own
    // callbacks are dropped with its reply.
    bool waitingShown = showWaiting;
    if (pending_.reply) {
        engine::log(engine::LogLevel::Warning, "gateway: the reply to %s is replaced by the reply to %s",
                    pending_.action.c_str(), action.c_str());
        // The replaced request's waiting view still needs its cancel.
        waitingShown = waitingShown || pending_.showWaiting;
    }
    pending_.showWaiting = waitingShown;
    pending_.action = action;
    pending_.reply.reset(reply);
    pending_.success = CallbackRef(success);
    pending_.failure = CallbackRef(failure);
}

void DataManager::tick(float) {
    if (!pending_.reply) return;
    // Take the slot first: a callback that sends again parks its reply for the next tick.
    PendingReply delivered = std::move(pending_);
    // Moving copies plain members such as showWaiting, so the slot is reset explicitly and is
    // empty before any callback can park a new reply.
    pending_ = PendingReply();
    // The cancel goes out before delivery. A callback that sends again with a waiting view posts
    // its own NOTIFIC_WAITING afterwards, and a later cancel here would close that new view.
    if (delivered.showWaiting) post("NOTIFIC_CANCEL_WAITING");
    deliver(delivered.action, delivered.reply.get(), delivered.success, delivered.failure);

    GameData* gameData = GameData::getInstance();
    // Saving comes after delivery, so what the callbacks changed on the player is written in the
    // same tick.
    if (gameData->hasNamedHostPlayer()) gameData->savePlayerInfo();
}

void DataManager::handleServiceReply(const std::string& action, OrnASObject* reply, cppCallback* success,
                                     cppCallback* failure) {
    // Keeps the reply alive through the whole delivery, even if a callback gives up the caller's
    // reference to it.
    engine::Retained<OrnASObject> keep(reply);
    deliver(action, reply, CallbackRef(success), CallbackRef(failure));
}

void DataManager::deliverFailure(const std::string& action, orn::GameError* error,
                                 const CallbackRef& failure) {
    // A callback that has gone or was made invalid is skipped, and the error ends here.
    if (cppCallback* callback = failure.get()) callback->callWithError(error, action);
}

void DataManager::observeReply(const std::string& action, OrnASObject* reply) const {
    if (!replyObserver_) return;
    std::string outcome = "success";
    OrnASObject* object = reply && reply->getType() == orn::kTypeObject ? reply->valueForKey("object") : nullptr;
    const char* className = object && object->getType() == orn::kTypeObject ? object->getClassName() : nullptr;
    // The tests follow the order of deliver(): a reply with both needDownLoad and an error object
    // reports "download", because deliver() stops there before it looks at the object.
    if (!reply || reply->getType() != orn::kTypeObject)
        outcome = "not an object";
    else if (reply->valueForKey("needDownLoad"))
        outcome = "download";
    else if (!isPresent(object))
        outcome = "failure";
    else if (className && std::strcmp(className, orn::GameError::kClassName) == 0)
        outcome = "error " + std::to_string(orn::GameError::generateByAmf(object)->errorCode);
    replyObserver_(action, outcome);
}

void DataManager::deliver(const std::string& action, OrnASObject* reply, const CallbackRef& success,
                          const CallbackRef& failure) {
    // The order of steps below matters. The common fields are applied before "object" is examined,
    // so a reply that ends in an error still updates the clock offset, the flags and the messages.
    observeReply(action, reply);
    if (!reply || reply->getType() != orn::kTypeObject) {
        engine::log(engine::LogLevel::Warning, "gateway: the reply to %s is not an object", action.c_str());
        deliverFailure(action, orn::GameError::create(-1, kUnknownError), failure);
        return;
    }
    GameData* gameData = GameData::getInstance();

    if (OrnASObject* systime = reply->valueForKey("systime"))
        gameData->serverTimeOffset =
            static_cast<float>(systime->getDoubleValue() - engine::Clock::get().wallSeconds());

    if (OrnASObject* hasGHD = reply->valueForKey("hasGHD")) gameData->guildEventFlag = hasGHD->getIntValue();

    // The presence of the key decides, not its value. No callback runs on this path; listeners
    // learn of it from the notification, and the address is stored before the post so they can
    // read it.
    if (reply->valueForKey("needDownLoad")) {
        if (OrnASObject* url = reply->valueForKey("downloadUrl"))
            gameData->clientDownloadUrl = url->getStringValue();
        post("NEED_DOWNLOAD_CLIENT_ERROR");
        return;
    }

    if (OrnASObject* gameConfig = reply->valueForKey("gameConfig")) {
        const int change = gameConfig->getIntValue();
        // A change the main scene has not handled yet is kept.
        if (gameData->configChange == 0) {
            gameData->configChange = change;
            if (OrnASObject* version = reply->valueForKey("gcVersion"))
                gameData->configVersion = version->getIntValue();
        }
    }

    OrnASObject* flash = reply->valueForKey("flash");
    OrnASObject* flashType = reply->valueForKey("flashType");
    // Both fields are needed. A flashType of 0 selects the toast overload with flag 0, and any
    // other number opens a dialog with one OK button.
    if (flash && flashType) {
        if (flashType->getIntValue() != 0)
            gameData->showCommonMessage(flash->getStringValue());
        else
            gameData->showCommonMessage(flash->getStringValue(), 0);
    }

    if (OrnASObject* warnState = reply->valueForKey("warnState")) {
        const int state = warnState->getIntValue();
        // Posts only when the state changes, so replies that repeat the same state do not notify
        // again.
        if (state != gameData->warnState) {
            gameData->warnState = state;
            post("WARN_STATUS_NOTIFY");
        }
    }

    // "gameEvents" is carried by some replies; nothing reads it.

    OrnASObject* object = reply->valueForKey("object");
    // An emulated action without an entry ends here: its reply carries only systime, so the caller
    // gets error -1 through the failure callback.
    if (!isPresent(object)) {
        deliverFailure(action, orn::GameError::create(-1, kUnknownError), failure);
        return;
    }
    const char* className = object->getType() == orn::kTypeObject ? object->getClassName() : nullptr;
    if (className && std::strcmp(className, orn::GameError::kClassName) == 0) {
        orn::GameError* error = orn::GameError::generateByAmf(object);
        MainSceneHooks* mainScene = gameData->mainScene;
        // Codes 64, 66 and 67 concern the whole session and go to the main scene, so neither
        // callback runs for them. Every other code goes to the request's failure callback.
        switch (error->errorCode) {
            case 64:
                if (mainScene) mainScene->sessionTimeOut();
                return;
            case 66:
                engine::log(engine::LogLevel::Info, "用户数据不同步");
                if (mainScene) mainScene->playerDataNeedSync();
                return;
            case 67:
                engine::log(engine::LogLevel::Info, "系统维护中");
                if (mainScene) mainScene->systemMainTainning(error->errorMessage);
                return;
            default:
                deliverFailure(action, error, failure);
                return;
        }
    }
    if (cppCallback* callback = success.get()) callback->callWithPayload(object, action);
}

void DataManager::handleSocketReply(engine::String* text) {
    if (socketReplyHandler_)
        socketReplyHandler_(text);
    else
        engine::log(engine::LogLevel::Debug, "gateway: a socket reply with no PvP controller to take it");
}
