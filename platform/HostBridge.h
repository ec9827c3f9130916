#pragma once

#include <memory>
#include <optional>
#include <string>

// The phone host's Java side, seen from C++: one operation per static method of the host class. The
// host installs an implementation (a device build over JNI, the desktop host's recorder). Every
// operation can report that the method is missing (false or nothing), and the caller then does
// nothing, or answers 0 or "".
class HostBridge {
public:
    virtual ~HostBridge() = default;

    virtual std::optional<std::string> thirdpartOpt(int code, const std::string& text) = 0;
    virtual bool quillfenLogEvent(const std::string& name, const std::string& value) = 0;
    virtual bool onPlayerLoginSucc(const std::string& playerId) = 0;
    virtual bool sendMessageToThirdPart(int type, const std::string& a, const std::string& b,
                                        const std::string& c) = 0;
    virtual bool pushLocalNotify(const std::string& text, int cancel, int id, int seconds) = 0;
    virtual bool closeWeb(int tag) = 0;
    virtual bool updateWebUrl(const std::string& url, int tag) = 0;
    virtual std::optional<int> isWifi() = 0;
    virtual bool showWebUrl(const std::string& url, int x, int y, int width, int height, int tag) = 0;
    virtual bool openExtWebUrl(const std::string& url) = 0;
    virtual bool exitCurGame() = 0;
    virtual bool restartCurGame() = 0;
};

// The host class and its methods as the Java side names them.
namespace host_methods {

struct Method {
    const char* name;
    const char* signature;
};

constexpr const char* kClassName = "com/quillfen/QuillfenJniHelper";

constexpr Method kThirdpartOpt{"thirdpartOpt", "(ILjava/lang/String;)Ljava/lang/String;"};
constexpr Method kQuillfenLogEvent{"quillfenLogEvent", "(Ljava/lang/String;Ljava/lang/String;)V"};
constexpr Method kOnPlayerLoginSucc{"onPlayerLoginSucc", "(Ljava/lang/String;)V"};
constexpr Method kSendMessageToThirdPart{"sendMessageToThirdPart",
                                         "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};
constexpr Method kPushLocalNotify{"pushLocalNotify", "(Ljava/lang/String;III)V"};
constexpr Method kCloseWeb{"closeWeb", "(I)V"};
constexpr Method kUpdateWebUrl{"updateWebUrl", "(Ljava/lang/String;I)V"};
constexpr Method kIsWifi{"isWifi", "()I"};
constexpr Method kShowWebUrl{"showWebUrl", "(Ljava/lang/String;IIIII)V"};
constexpr Method kOpenExtWebUrl{"openExtWebUrl", "(Ljava/lang/String;)V"};
constexpr Method kExitCurGame{"exitCurGame", "()V"};
constexpr Method kRestartCurGame{"restartCurGame", "()V"};

}  // namespace host_methods

// The installed host; with none, every method counts as missing. Install before the game starts.
void installHostBridge(std::shared_ptr<HostBridge> bridge);
std::shared_ptr<HostBridge> hostBridge();

// The bridge functions the game calls. A null text argument goes as "" unless noted.
std::string vorn_thirdpartOpt(int code, const char* text);
void vorn_quillfenLogEvent(const char* name, const char* value);
void vorn_onPlayerLoginSucc(const char* playerId);
void vorn_sendMessageToThirdPart(int type, const char* a, const char* b, const char* c);
// Nothing when the text is null.
void vorn_pushLocalNotify(const char* text, int cancel, int id, int seconds);
void vorn_closeWebView(int tag);
// Nothing when the address is null.
void vorn_updateWebUrl(const char* url, int tag);
int vorn_isWifi();
// Nothing when the address is null.
void vorn_showWebUrl(const char* url, int x, int y, int width, int height, int tag);
void vorn_openExtWebUrl(const char* url);
void vorn_exitCurGame();
void vorn_restartCurGame();
