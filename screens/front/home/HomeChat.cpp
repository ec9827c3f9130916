// The home town's chat client: lines and polls to the chat service over HTTP, and its JSON replies.

#include <json/json.h>

#include <exception>
#include <memory>
#include <vector>

#include "app/GameData.h"
#include "data/Guild.h"
#include "data/Player.h"
#include "engine/base/Log.h"
#include "engine/platform/NotificationCenter.h"
#include "screens/collection/mail/ChatMessage.h"
#include "screens/front/home/HomeViewController.h"
#include "screens/front/home/PageContainer.h"
#include "util/I18nManager.h"
#include "util/Utilities.h"

namespace {

constexpr double kSendWindow = 3.0;
const char* const kWorldRoom = "N_1";
const char* const kGuildRoomPrefix = "A_";
const char* const kChatHeader = "Content-Type: chunked/transfer-encoding";
const char* const kChatTag = "updateDymanic";
const char* const kTooOftenKey = "send:messsage:error";
const char* const kTooOftenText = "请不要频繁发言";
const char* const kNewChat = "HAS_NEW_CHAT";
const char* const kNewActivity = "HAS_NEW_HD_CHAT";
const char* const kNameColon = "：";
// Replies are outside input: deep nesting is refused rather than recursed into.
constexpr int kReplyNestingLimit = 16;

// isInt() alone also accepts a real such as 3.0, so the type is tested too; isInt() then makes
// sure that the number fits an int before asInt() is used.
bool isInteger(const Json::Value& value) {
    return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}

void postNotification(const char* name) {
    engine::NotificationCenter::getInstance().postNotification(name);
}

// Parses a reply body into an object; false for anything else, with no exception escaping.
bool parseReply(const char* data, std::size_t size, Json::Value& root) {
    // JsonCpp throws when the nesting passes stackLimit, while ordinary syntax errors come back as
    // false from parse; both end as a plain refusal here.
    try {
        Json::CharReaderBuilder builder;
        builder["stackLimit"] = kReplyNestingLimit;
        builder["failIfExtra"] = true;
        builder["collectComments"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(data, data + size, &root, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return root.isObject();
}

// The line one element describes; null when the element has the wrong shape.
ChatMessage* readLine(const Json::Value& element) {
    // Must come first: looking up a key in a number or a string is an error in JsonCpp. In an
    // object a missing key reads as null, which then fails the type tests below.
    if (!element.isObject()) return nullptr;
    const Json::Value& type = element["type"];
    const Json::Value& text = element["msg"];
    if (!isInteger(type) || !text.isString()) return nullptr;
    ChatMessage* line = ChatMessage::create();
    line->category = type.asInt();
    line->content = text.asString();
    const Json::Value& name = element["name"];
    if (name.isString()) line->sender = name.asString() + kNameColon;
    const Json::Value& gm = element["gm"];
    line->gm = gm.isBool() && gm.asBool();
    return line;
}

}  // namespace

void HomeViewController::sendChatMessage(int type, const std::string& text) {
    GameData* game = GameData::getInstance();
    const double now = game->now();
    // The window counts from the last real line. After a line at 100, one at 102.5 is refused with
    // a local warning, one at exactly 103 still is, and one at 103.5 goes out; an empty text, as
    // polls carry, is dropped without a warning.
    if (now - lastSendTime_ <= kSendWindow) {
        if (text.empty()) return;
        ChatMessage* warning = ChatMessage::create();
        warning->category = ChatMessage::kSystem;
        warning->content = getLocalizedString(kTooOftenKey, kTooOftenText);
        // Added without trimming; the next reply that brings messages cuts the list back to its
        // limit.
        chatMessages_->addObject(warning);
        postNotification(kNewChat);
        return;
    }

    auto* player = dynamic_cast<orn::Player*>(game->getHostPlayer());
    const std::string room =
        player && player->guild ? std::string(kGuildRoomPrefix) + player->guild->guildName : kWorldRoom;
    const std::string name = game->getHostPlayer() ? game->getHostPlayer()->getPlayerName() : std::string();

    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::POST);
    // Room and name become path segments, so they are encoded. The last part is the id taken from
    // the latest reply, 0 if that had none.
    request->setUrl(game->chatUrl + "/" + urlencode(room) + "/" + urlencode(name) + "/" +
                    std::to_string(lastMessageId_));
    request->setHeaders({kChatHeader});
    request->setTag(kChatTag);
    // The client keeps the town alive until the response is delivered.
    request->setResponseCallback(this, httpresponse_selector(HomeViewController::onHttpRequestCompleted));
    // A poll is a POST without a body and leaves lastSendTime_ alone, so polling never delays a
    // player's own line.
    if (type != kChatPoll) {
        Json::Value body(Json::objectValue);
        body["message"] = text;
        body["type"] = type;
        const std::string written = body.toStyledString();
        request->setRequestData(written.data(), written.size());
        lastSendTime_ = now;
    }
    engine::HttpClient::getInstance()->send(request);
}

void HomeViewController::onHttpRequestCompleted(engine::HttpClient* /*client*/, engine::HttpResponse* response) {
    // A failed request changes nothing, so the last id is kept for the next one.
    if (!response || !response->isSucceed()) return;
    const std::vector<char>& body = response->getResponseData();
    applyChatReply(body.data(), body.size());
}

void HomeViewController::applyChatReply(const char* data, std::size_t size) {
    Json::Value root;
    if (!data || !parseReply(data, size, root)) {
        engine::log(engine::LogLevel::Info, "chat: reply is not a JSON object, ignored");
        return;
    }
    const Json::Value& id = root["curID"];
    // Stored before the messages are looked at, so that a reply without new lines still updates
    // the id.
    lastMessageId_ = isInteger(id) ? id.asInt() : 0;

    const Json::Value& messages = root["messages"];
    if (!messages.isArray() || messages.empty()) return;

    std::vector<engine::Retained<ChatMessage>> lines;
    engine::Retained<engine::Array> activities;
    std::size_t skipped = 0;
    for (const Json::Value& element : messages) {
        ChatMessage* line = readLine(element);
        if (!line) {
            ++skipped;
            continue;
        }
        if (line->category == ChatMessage::kActivity) {
            // Created by an activity line even if its text is empty, though such a line is not
            // added: a lone empty one therefore clears the activity list below.
            if (!activities) activities.reset(engine::Array::create());
            if (!line->content.empty()) activities->addObject(line);
        } else {
            lines.emplace_back(line);
        }
    }
    if (skipped) engine::log(engine::LogLevel::Warning, "chat: %zu malformed lines skipped", skipped);

    // Keeps the newest lines of old and new together, in one pass rather than a removal per line.
    const std::size_t oldCount = chatMessages_->count();
    const std::size_t total = oldCount + lines.size();
    // With a limit of 50, say, 45 old and 10 new lines give 55 and a drop of 5: old lines from
    // index 5 and all new ones stay. With 60 new ones the drop is 55, so no old line stays and the
    // new ones start at index 10.
    const std::size_t drop = total > kChatLinesKept ? total - kChatLinesKept : 0;
    if (drop > 0) {
        // Holds its own references, since removeAllObjects drops those of the array and could
        // otherwise destroy the old lines about to be added back.
        std::vector<engine::Retained<engine::Object>> kept;
        kept.reserve(kChatLinesKept);
        for (std::size_t i = drop; i < oldCount; ++i) kept.emplace_back(chatMessages_->objectAtIndex(i));
        for (std::size_t i = drop > oldCount ? drop - oldCount : 0; i < lines.size(); ++i)
            kept.emplace_back(lines[i].get());
        chatMessages_->removeAllObjects();
        for (auto& line : kept) chatMessages_->addObject(line.get());
    } else {
        for (auto& line : lines) chatMessages_->addObject(line.get());
    }

    postNotification(kNewChat);
    if (activities) {
        // Activities replace the previous set, while chat lines build up.
        activityMessages_->removeAllObjects();
        activityMessages_->addObjectsFromArray(activities.get());
        postNotification(kNewActivity);
    }
}

void HomeViewController::updateDymanic(float /*dt*/) {
    GameData* game = GameData::getInstance();
    if (!game->inBattle && game->chatEnabled) sendChatMessage(kChatPoll, std::string());
}

void HomeViewController::chatViewOpen() {
    pushOnPageContainer("ChatLayer", true);
}
