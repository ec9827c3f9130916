/*
 * Builds chat service replies for the loopback HTTP server: the lines become a JSON tree, the tree
 * becomes text, and the text is wrapped in an OK reply that can then be delayed.
 */
#include "tests/support/ChatReplies.h"

#include <json/json.h>

#include <utility>

namespace testing_support {

std::string chatReplyBody(int curId, const std::vector<ChatLine>& lines) {
    Json::Value root(Json::objectValue);
    root["curID"] = curId;
    // Starting from an array value makes an empty list of lines come out as [] and not as null.
    Json::Value messages(Json::arrayValue);
    for (const ChatLine& line : lines) {
        Json::Value element(Json::objectValue);
        element["type"] = line.type;
        element["msg"] = line.msg;
        element["name"] = line.name ? Json::Value(*line.name) : Json::Value(Json::nullValue);
        element["gm"] = line.gm;
        messages.append(element);
    }
    root["messages"] = messages;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}

LoopbackHttpServer::Reply chatReply(int curId, const std::vector<ChatLine>& lines) {
    return LoopbackHttpServer::Reply::ok(chatReplyBody(curId, lines));
}

LoopbackHttpServer::Reply chatRawReply(std::string bytes) {
    return LoopbackHttpServer::Reply::ok(std::move(bytes));
}

LoopbackHttpServer::Reply heldReply(LoopbackHttpServer::Reply reply, double seconds) {
    // The parameter is a copy, so the caller's own reply keeps its delay.
    reply.delaySeconds = seconds;
    return reply;
}

}  // namespace testing_support
