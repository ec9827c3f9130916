#include "app/ServerEmulation.h"

#include <json/json.h>

#include <memory>

#include "app/GameData.h"
#include "data/PlayerModel.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "util/Crypto.h"
#include "util/FileHelpers.h"
#include "util/Keys.h"

using orn::OrnASObject;
using Emulation = DataManager::Emulation;

namespace emulation {

namespace {

OrnASObject* argumentAt(OrnASObject* arguments, int position) {
    engine::Array* children = arguments ? arguments->getChildren() : nullptr;
    if (!children || position < 0) return nullptr;
    return static_cast<OrnASObject*>(children->objectAtIndex(static_cast<std::size_t>(position)));
}

bool fits(const OrnASObject* node, ArgKind kind) {
    if (!node) return false;
    if (kind == ArgKind::Text) return node->getType() == orn::kTypeString;
    return node->getType() == orn::kTypeInteger || node->getType() == orn::kTypeDouble;
}

OrnASObject* keyedArray() {
    return OrnASObject::objectArrayWithCapacity(4);
}

void put(OrnASObject* parent, const char* key, OrnASObject* value) {
    orn::setValueKey(value, key);
    orn::appendAmfArgument(parent, value);
}

OrnASObject* text(const std::string& value) {
    return OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

// The version the start-up screen takes for the configuration's.
constexpr int kConfigVersion = 1100003;

Emulation getConfigVersion(Request& request) {
    request.answer(OrnASObject::objectWithInt(kConfigVersion));
    return Emulation::Answered;
}

Emulation getRandomPlayerName(Request& request) {
    OrnASObject* object = OrnASObject::objectWithoutClassName(1);
    put(object, "name", text("PLAYER"));
    request.answer(object);
    return Emulation::Answered;
}

Emulation autoLogin(Request& request) {
    orn::PlayerModel* saved = GameData::getInstance()->readPlayerInfo();
    if (!saved || saved->getPlayerName().empty()) return Emulation::Answered;
    const std::string credential = request.textAt(0);
    if (!account::verify(saved->getUuid(), credential)) {
        engine::log(engine::LogLevel::Warning, "autoLogin: the credential does not match the account");
        return Emulation::Answered;
    }
    OrnASObject* tree = saved->generateASObject();
    if (!tree) return Emulation::Answered;
    OrnASObject* object = keyedArray();
    put(object, "player", tree);
    put(object, "sessionToken", text(keys::sessionToken()));
    put(object, "password", text(credential));
    request.answer(object);
    return Emulation::Answered;
}

bool readJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

}  // namespace

int Request::intAt(int position) const {
    OrnASObject* node = argumentAt(arguments_, position);
    return node ? node->getIntValue() : 0;
}

std::string Request::textAt(int position) const {
    OrnASObject* node = argumentAt(arguments_, position);
    return node ? node->getStringValue() : std::string();
}

int Request::count() const {
    engine::Array* children = arguments_ ? arguments_->getChildren() : nullptr;
    return children ? static_cast<int>(children->count()) : 0;
}

void Request::answer(OrnASObject* object) {
    put(reply_, "object", object);
}

bool argumentsFit(const Action& action, OrnASObject* arguments) {
    for (const ArgSpec& spec : action.reads)
        if (!fits(argumentAt(arguments, spec.position), spec.kind)) return false;
    if (action.restFrom >= 0) {
        engine::Array* children = arguments ? arguments->getChildren() : nullptr;
        const int count = children ? static_cast<int>(children->count()) : 0;
        for (int i = action.restFrom; i < count; ++i)
            if (!fits(argumentAt(arguments, i), action.restKind)) return false;
    }
    return true;
}

void install(DataManager& gateway) {
    const std::vector<Action> actions = {
        {"GameConfigAction.getConfigVersion", {}, -1, ArgKind::Int, getConfigVersion},
        {"PlayerAction.getRandomPlayerName", {}, -1, ArgKind::Int, getRandomPlayerName},
        {"PlayerAction.autoLogin", {{0, ArgKind::Text}}, -1, ArgKind::Int, autoLogin},
    };
    for (const Action& action : actions) {
        gateway.addEmulatedAction(action.name, [action](OrnASObject* arguments, OrnASObject* reply) {
            // A request the handler cannot read is answered without "object" and changes nothing.
            if (!argumentsFit(action, arguments)) return Emulation::Answered;
            Request request(arguments, reply);
            return action.handler(request);
        });
    }
}

namespace account {

bool create(const std::string& uuid) {
    const std::string salt = randomHex(16);
    if (salt.empty() || uuid.empty()) return false;
    Json::Value record(Json::objectValue);
    record["uuid"] = uuid;
    record["salt"] = salt;
    record["hash"] = sha256Hex(salt + keys::accountCredential());
    return saveBteaFile(kFileName, Json::writeString(Json::StreamWriterBuilder(), record), false);
}

bool verify(const std::string& uuid, const std::string& credential) {
    Json::Value record;
    if (uuid.empty() || !readJson(readBteaFile(kFileName, false), record)) return false;
    if (!record["uuid"].isString() || record["uuid"].asString() != uuid) return false;
    if (!record["salt"].isString() || !record["hash"].isString()) return false;
    return sha256Hex(record["salt"].asString() + credential) == record["hash"].asString();
}

}  // namespace account

}  // namespace emulation
