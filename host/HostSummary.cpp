#include "host/HostSummary.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ProtectedCredential.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "host/HostSteps.h"
#include "host/bridge/FakeHostBridge.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/movieclip/QFXMovieClip.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace fs = std::filesystem;

namespace rilo_host {

namespace {

// Requests whose text arguments are credentials.
const std::set<std::string> kCredentialActions = {"PlayerAction.autoLogin", "PlayerAction.login",
                                                  "PlayerAction.changePassword"};

Json::Value valueOf(orn::OrnASObject* node, bool mask) {
    if (!node) return Json::Value();
    if (engine::Array* children = node->getChildren()) {
        const bool keyed = node->getType() == orn::kTypeObject;
        Json::Value out(keyed ? Json::objectValue : Json::arrayValue);
        for (engine::Object* child : *children) {
            auto* item = dynamic_cast<orn::OrnASObject*>(child);
            if (!item) continue;
            const char* key = item->getMemberName();
            if (keyed && key)
                out[key] = valueOf(item, mask);
            else
                out.append(valueOf(item, mask));
        }
        return out;
    }
    switch (node->getType()) {
        case orn::kTypeFalse:
            return Json::Value(false);
        case orn::kTypeTrue:
            return Json::Value(true);
        case orn::kTypeInteger:
            return Json::Value(node->getIntValue());
        case orn::kTypeDouble:
            return Json::Value(node->getDoubleValue());
        case orn::kTypeString:
            return mask ? Json::Value("***") : Json::Value(node->getStringValue());
        default:
            return Json::Value();
    }
}

Json::Value playerOf(orn::Player* player) {
    if (!player) return Json::Value();
    Json::Value out;
    out["name"] = player->name;
    out["uuid"] = player->uuid;
    out["money"] = player->money;
    out["gold"] = player->gold;
    PlayerHero* hero = player->getMainPlayerHero();
    out["mainHeroLevel"] = hero ? hero->level : 0;
    out["mainHeroStamina"] = hero ? hero->stamine() : 0;
    Json::Value stars(Json::objectValue);
    if (engine::Dictionary* battleStars = player->battleStars.get())
        for (const std::string& key : battleStars->keys())
            if (auto* value = dynamic_cast<engine::Integer*>(battleStars->objectForKey(key)))
                stars[key] = value->getValue();
    out["battleStars"] = stars;
    out["fMiss"] = player->fMiss;
    out["tutoFinish"] = player->tutoFinish;
    return out;
}

void collectClips(engine::Node* node, Json::Value& out) {
    if (auto* stage = dynamic_cast<QFXMovieClipStage*>(node)) {
        for (QFXMovieClipInstance* clip : stage->getMovieClipInstances()) {
            if (!clip || clip->isDead()) continue;
            Json::Value entry;
            entry["clip"] = clip->getName();
            entry["frame"] = clip->getCurrentFrame();
            entry["stopped"] = clip->isStopped();
            // The layers (items) of its current frame that are hidden.
            Json::Value hidden(Json::arrayValue);
            const int items = clip->getClip() ? clip->getClip()->getItemCount(clip->getCurrentFrame()) : 0;
            for (int item = 0; item < items; ++item)
                if (clip->isLayerHidden(item)) hidden.append(item);
            entry["hiddenLayers"] = hidden;
            out.append(entry);
        }
    }
    for (engine::Node* child : node->getChildren()) collectClips(child, out);
}

}  // namespace

StageSummary::StageSummary(std::string shotsDir, std::shared_ptr<FakeHostBridge> bridge, FrameSaver saveFrame)
    : shotsDir_(std::move(shotsDir)), bridge_(std::move(bridge)), saveFrame_(std::move(saveFrame)) {}

Json::Value StageSummary::argumentsOf(const std::string& action, orn::OrnASObject* arguments) {
    Json::Value out = valueOf(arguments, kCredentialActions.count(action) > 0);
    return out.isNull() ? Json::Value(Json::arrayValue) : out;
}

void StageSummary::noteRequest(const std::string& action, orn::OrnASObject* arguments) {
    Json::Value request;
    request["action"] = action;
    request["arguments"] = argumentsOf(action, arguments);
    requests_.append(request);
}

bool StageSummary::stage(const std::string& name, long frame, double seconds, double wallTime) {
    char number[16];
    std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(stages_.size() + 1));
    std::error_code error;
    fs::create_directories(shotsDir_, error);
    const std::string shot = (fs::path(shotsDir_) / (std::string(number) + "-" + name + ".png")).string();
    const bool saved = saveFrame_ && saveFrame_(shot);

    GameData* game = GameData::getInstance();
    engine::Director* director = engine::Director::getInstance();
    Json::Value record;
    record["stage"] = name;
    record["frame"] = static_cast<Json::Int64>(frame);
    record["seconds"] = seconds;
    record["wallTime"] = wallTime;
    record["screenshot"] = saved ? std::string(number) + "-" + name + ".png" : std::string();
    Json::Value screens(Json::arrayValue);
    for (const ShownScreen& screen : shownScreens()) {
        Json::Value entry;
        entry["class"] = screen.className;
        entry["priority"] = screen.priority;
        entry["z"] = screen.zOrder;
        Json::Value labels(Json::arrayValue);
        for (const std::string& label : screen.labels) labels.append(label);
        entry["labels"] = labels;
        screens.append(entry);
    }
    record["screens"] = screens;
    Json::Value clips(Json::arrayValue);
    if (auto* scene = dynamic_cast<HelloWorld*>(game->mainScene))
        if (engine::Node* animations = scene->getAnimationLayer()) collectClips(animations, clips);
    record["animationClips"] = clips;
    record["requests"] = requests_;
    requests_ = Json::Value(Json::arrayValue);
    Json::Value analytics(Json::arrayValue);
    const auto events = bridge_ ? bridge_->callsOf("quillfenLogEvent") : std::vector<FakeHostBridge::Call>();
    for (std::size_t i = analyticsSeen_; i < events.size(); ++i)
        analytics.append(events[i].arguments.empty() ? std::string() : events[i].arguments.front());
    analyticsSeen_ = events.size();
    record["analytics"] = analytics;
    Json::Value sounds(Json::arrayValue);
    const auto audio = engine::AudioEngine::getInstance().logLines();
    for (std::size_t i = soundsSeen_; i < audio.size(); ++i) sounds.append(audio[i]);
    soundsSeen_ = audio.size();
    record["sounds"] = sounds;
    record["tutorialStage"] = TutoHelper::getInstance()->step();
    orn::Player* host = ModelContext::hostPlayer();
    record["hostPlayer"] = host ? Json::Value(host->name) : Json::Value();
    record["parked"] = game->parkedPlayer != nullptr;
    record["dispatch"] = director->getTouchDispatcher()->isDispatchEvents();
    record["holds"] = static_cast<Json::UInt64>(director->getTouchHolds()->count());
    const std::string save = engine::FileUtils::getInstance().getWritablePath() + GameData::kSaveFileName;
    orn::Player* saved_player = nullptr;
    if (fs::exists(save)) saved_player = dynamic_cast<orn::Player*>(game->readPlayerInfo());
    record["savedPlayer"] = playerOf(saved_player);
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    Json::Value login;
    login["uuid"] = settings.getStringForKey("PLAYER_UUID", "");
    login["serverKey"] = settings.getStringForKey("PLAYER_SERVER_KEY", "");
    login["serverName"] = settings.getStringForKey("PLAYER_SERVER_NAME", "");
    login["credential"] = !settings.getStringForKey(ProtectedCredential::kSettingKey, "").empty();
    record["login"] = login;
    stages_.append(record);
    return saved;
}

bool StageSummary::write(const std::string& path, double endTime) const {
    Json::Value root;
    root["stages"] = stages_;
    root["endTime"] = endTime;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Json::writeString(builder, root) << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "rilo-host: cannot write the summary to %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace rilo_host
