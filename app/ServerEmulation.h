#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/DataManager.h"

namespace orn {
class OrnASObject;
}

// The game server played in-process: each emulated action is one handler that declares the arguments
// it reads. They are checked before the handler runs, so a request missing one is answered without
// "object" (error -1 at the caller) and changes nothing; the handler itself checks before it applies.
namespace emulation {

enum class ArgKind {
    Int,   // an AMF integer or double
    Text,  // an AMF string
    IntOrText,  // either; a text is read as a decimal integer
};

struct ArgRead {
    int position;
    ArgKind kind;
};

// What a handler reads and writes of one request.
class Request {
public:
    Request(orn::OrnASObject* arguments, orn::OrnASObject* reply) : arguments_(arguments), reply_(reply) {}

    int intAt(int position) const;
    std::string textAt(int position) const;
    // Arguments present after the declared ones (lists of gids).
    int count() const;
    // Appends "object" to the reply.
    void answer(orn::OrnASObject* object);

private:
    orn::OrnASObject* arguments_;
    orn::OrnASObject* reply_;
};

using Handler = std::function<DataManager::Emulation(Request& request)>;

struct Action {
    std::string name;
    std::vector<ArgRead> reads;
    // From this position on, every argument present must be of `restKind` (-1: none are read).
    int restFrom = -1;
    ArgKind restKind = ArgKind::Int;
    Handler handler;
};

// True when every declared argument is present with its kind.
bool argumentsFit(const Action& action, orn::OrnASObject* arguments);

// Forgets the last fight start (its area, chapter and outstanding key), as at launch.
void resetState();

// Registers the emulated actions in the gateway's table, in the order the server answers them.
void install(DataManager& gateway);

// The emulated account, kept beside the save: the uuid of the player it belongs to and a salted
// SHA-256 of its credential, never the credential itself.
namespace account {
constexpr const char* kFileName = "var/emulatedaccount.json";
// Binds the credential setting's current value to the player; false when it cannot be stored.
bool create(const std::string& uuid);
// True only for the credential of that player's account.
bool verify(const std::string& uuid, const std::string& credential);
}  // namespace account

}  // namespace emulation
