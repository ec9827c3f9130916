#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

namespace testing_support {

// Replies of the chat service for LoopbackHttpServer: a JSON object with "curID" and "messages".
struct ChatLine {
    int type = 1;
    std::string msg;
    std::optional<std::string> name;  // absent: null
    bool gm = false;
};

// The reply body as JSON text.
std::string chatReplyBody(int curId, const std::vector<ChatLine>& lines);
// 200 with that body.
LoopbackHttpServer::Reply chatReply(int curId, const std::vector<ChatLine>& lines);
// 200 with these bytes as they stand (malformed bodies).
LoopbackHttpServer::Reply chatRawReply(std::string bytes);
// `reply`, answered only after `seconds`.
LoopbackHttpServer::Reply heldReply(LoopbackHttpServer::Reply reply, double seconds);

}  // namespace testing_support
