/*
 * Holds the one installed host bridge and forwards the game's calls to it. Each call takes its own
 * shared pointer through hostBridge(), so the mutex guards only the pointer and is free again
 * while the host method runs.
 */
#include "platform/HostBridge.h"

#include <mutex>

namespace {

std::mutex g_bridgeMutex;
std::shared_ptr<HostBridge> g_bridge;

// Building a std::string from a null pointer is undefined, so nulls are turned into "" here.
std::string text(const char* value) {
    return value ? value : "";
}

}  // namespace

// A call in progress keeps the previous bridge alive through its own pointer. Otherwise the old
// bridge can be destroyed here under the lock, so its destructor must not call hostBridge().
void installHostBridge(std::shared_ptr<HostBridge> bridge) {
    std::lock_guard<std::mutex> lock(g_bridgeMutex);
    g_bridge = std::move(bridge);
}

std::shared_ptr<HostBridge> hostBridge() {
    std::lock_guard<std::mutex> lock(g_bridgeMutex);
    return g_bridge;
}

std::string vorn_thirdpartOpt(int code, const char* value) {
    auto bridge = hostBridge();
    if (!bridge) return "";
    return bridge->thirdpartOpt(code, text(value)).value_or("");
}

void vorn_quillfenLogEvent(const char* name, const char* value) {
    if (auto bridge = hostBridge()) bridge->quillfenLogEvent(text(name), text(value));
}

void vorn_onPlayerLoginSucc(const char* playerId) {
    if (auto bridge = hostBridge()) bridge->onPlayerLoginSucc(text(playerId));
}

void vorn_sendMessageToThirdPart(int type, const char* a, const char* b, const char* c) {
    if (auto bridge = hostBridge()) bridge->sendMessageToThirdPart(type, text(a), text(b), text(c));
}

void vorn_pushLocalNotify(const char* value, int cancel, int id, int seconds) {
    // Tested before text() could turn null into "", so the host gets no empty notification.
    if (!value) return;
    if (auto bridge = hostBridge()) bridge->pushLocalNotify(value, cancel, id, seconds);
}

void vorn_closeWebView(int tag) {
    if (auto bridge = hostBridge()) bridge->closeWeb(tag);
}

void vorn_updateWebUrl(const char* url, int tag) {
    if (!url) return;
    if (auto bridge = hostBridge()) bridge->updateWebUrl(url, tag);
}

int vorn_isWifi() {
    auto bridge = hostBridge();
    if (!bridge) return 0;
    return bridge->isWifi().value_or(0);
}

void vorn_showWebUrl(const char* url, int x, int y, int width, int height, int tag) {
    if (!url) return;
    if (auto bridge = hostBridge()) bridge->showWebUrl(url, x, y, width, height, tag);
}

void vorn_openExtWebUrl(const char* url) {
    if (auto bridge = hostBridge()) bridge->openExtWebUrl(text(url));
}

void vorn_exitCurGame() {
    if (auto bridge = hostBridge()) bridge->exitCurGame();
}

void vorn_restartCurGame() {
    if (auto bridge = hostBridge()) bridge->restartCurGame();
}
