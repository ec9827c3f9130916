/*
 * Builds a JSON record of what the game shows and has done at named points of a run, and writes
 * the records out as one document. noteRequest and the notification listener gather entries as
 * they happen; stage saves a picture of the frame, reads the shown screens and player state, and
 * moves the gathered entries into its record, so each record holds what came since the one before.
 * Analytics calls and sounds are read from running logs by remembering how far the last stage got.
 * write puts out only what stage has collected, so entries noted after the last stage are not
 * included.
 */
#include "host/HostSummary.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "app/ProtectedCredential.h"
#include "data/AreaConfig.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/platform/UserDefault.h"
#include "host/HostSteps.h"
#include "host/bridge/FakeHostBridge.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "screens/front/adventure/FightResultViewController.h"
#include "screens/front/home/BottomView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/kit/CommonInfoDialog.h"
#include "ui/kit/CustomerScissorLayer.h"
#include "ui/movieclip/QFXMovieClip.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace fs = std::filesystem;

namespace rilo_host {

namespace {

// Requests whose text arguments are credentials.
const std::set<std::string> kCredentialActions = {"PlayerAction.autoLogin", "PlayerAction.login",
                                                  "PlayerAction.changePassword"};

// Converts an argument tree into JSON by recursion, with mask handed down so that text at any
// depth becomes "***". Children are looked at before the type, so an empty container comes out as
// [] or {} and not as null. A masked list of one text and the integer 3 gives ["***", 3].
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
    // Typed as an object from the start, so a player without stars gives {} and not null. Entries
    // that are not engine::Integer are left out.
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

// Extra fields of a clip's entry.
using ClipNote = std::function<void(const QFXMovieClipInstance* clip, Json::Value& entry)>;

// Walks the whole subtree without a visibility test, so clips under hidden nodes are listed too.
// node must not be null; the callers test their layer first. note may add fields of its own to
// each entry.
void collectClips(engine::Node* node, Json::Value& out, const ClipNote& note = nullptr) {
    if (auto* stage = dynamic_cast<QFXMovieClipStage*>(node)) {
        for (QFXMovieClipInstance* clip : stage->getMovieClipInstances()) {
            if (!clip || clip->isDead()) continue;
            Json::Value entry;
            entry["clip"] = clip->getName();
            entry["startFrame"] = clip->getStartFrame();
            entry["frame"] = clip->getCurrentFrame();
            entry["stopped"] = clip->isStopped();
            if (note) note(clip, entry);
            // The layers (items) of its current frame that are hidden, and those drawn.
            Json::Value hidden(Json::arrayValue), drawn(Json::arrayValue);
            // An instance without a clip counts as having no layers, which leaves both lists
            // empty.
            const int items = clip->getClip() ? clip->getClip()->getItemCount(clip->getCurrentFrame()) : 0;
            for (int item = 0; item < items; ++item) {
                if (clip->isLayerHidden(item)) hidden.append(item);
                if (clip->isLayerShown(item)) drawn.append(item);
            }
            entry["hiddenLayers"] = hidden;
            entry["shownLayers"] = drawn;
            out.append(entry);
        }
    }
    for (engine::Node* child : node->getChildren()) collectClips(child, out, note);
}

// Coordinates on a 1/16 grid: exact in binary, so the record prints them short and the same on
// every run.
Json::Value sixteenths(float value) {
    // 10.3 becomes round(164.8) / 16 = 165 / 16 = 10.3125; the shift is at most 1/32.
    return Json::Value(std::round(static_cast<double>(value) * 16) / 16);
}

// What some screens show beyond their labels: the dialog's style and text, the tab bar's tab, the chapter
// icons' clips (with the chapter each one marks) and the result's firework nodes.
void noteScreen(engine::Node* screen, Json::Value& entry) {
    if (auto* dialog = dynamic_cast<CommonInfoDialog*>(screen)) {
        entry["style"] = dialog->getStyle();
        entry["message"] = dialog->getMessage();
    }
    if (auto* bar = dynamic_cast<BottomView*>(screen)) entry["selectedTab"] = bar->getSelectedTab();
    if (auto* chapters = dynamic_cast<ChapterViewController*>(screen)) {
        Json::Value icons(Json::arrayValue);
        if (AnimationLayer* layer = chapters->getIconLayer())
            collectClips(layer, icons, [chapters](const QFXMovieClipInstance* clip, Json::Value& out) {
                // The chapter is found by comparing positions: the first exact match wins, and -1
                // means that no chapter sits at the clip's place. chapters is captured as a plain
                // pointer, which is enough because the lambda runs only inside this collectClips
                // call.
                int index = -1;
                if (engine::Array* list = chapters->getChapters())
                    for (std::size_t i = 0; i < list->count() && index < 0; ++i)
                        if (auto* chapter = dynamic_cast<ChapterConfig*>(list->objectAtIndex(i)))
                            if (chapters->positionOf(chapter) == clip->getPosition()) index = static_cast<int>(i);
                out["chapter"] = index;
            });
        entry["icons"] = icons;
    }
    if (auto* result = dynamic_cast<FightResultViewController*>(screen)) {
        Json::Value nodes(Json::arrayValue);
        if (engine::Array* pyro = result->getPyroNodes())
            for (engine::Object* object : *pyro)
                if (auto* node = dynamic_cast<engine::Node*>(object)) {
                    Json::Value firework;
                    firework["z"] = node->getZOrder();
                    firework["x"] = sixteenths(node->getPosition().x);
                    firework["y"] = sixteenths(node->getPosition().y);
                    // A firework still in the list but taken off the screen, or put under another
                    // node, is recorded as not shown.
                    firework["shown"] = node->getParent() == screen && node->isVisibleWithAncestors();
                    nodes.append(firework);
                }
        entry["fireworks"] = nodes;
    }
}

// A package file's name for a texture loaded from the data directory or the package; empty for
// any other (labels, render textures).
std::string pictureFileOf(const engine::Texture2D* texture) {
    const std::string key = engine::TextureCache::getInstance().keyOf(texture);
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // The key must begin with one of the two roots and go on past it: with root "pkg/", the key
    // "pkg/ui/a.png" gives "ui/a.png". An empty root is passed over, since it would match whatever
    // key there is and return it whole.
    for (const std::string& root : {files.getWritablePath(), files.getPackagePath()})
        if (!root.empty() && key.size() > root.size() && key.compare(0, root.size(), root) == 0)
            return key.substr(root.size());
    return std::string();
}

bool clippedByAncestor(const engine::Node* node) {
    for (const engine::Node* at = node->getParent(); at; at = at->getParent())
        if (dynamic_cast<const engine::ClippingNode*>(at) || dynamic_cast<const engine::ScrollView*>(at) ||
            dynamic_cast<const CustomerScissorLayer*>(at))
            return true;
    return false;
}

// The pictures drawn plainly (a package file, untinted, opaque, upright, unclipped, at least 8
// pixels each way), in drawing order: where each one's corners land in the frame (pixels from the
// top left) and which pixels of its file they show, so a screenshot can be probed against the file.
Json::Value picturesOf(const std::vector<engine::Node*>& nodes) {
    Json::Value out(Json::arrayValue);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Without a view nothing can be converted to frame pixels, so the list stays empty.
    if (!view) return out;
    for (engine::Node* node : nodes) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        // A text label can be a sprite too, but its texture is drawn text and not a file, so it is
        // left out early.
        if (!sprite || dynamic_cast<engine::LabelTTF*>(sprite) || !sprite->getTexture()) continue;
        // Each of these can make the drawn pixels or their layout differ from the file's, so a
        // direct comparison would not hold.
        if (sprite->isTextureRectRotated() || sprite->getShaderProgram() || sprite->getOpacity() != 255) continue;
        const engine::Color3B colour = sprite->getColor();
        if (colour.r != 255 || colour.g != 255 || colour.b != 255) continue;
        if (!(sprite->getBlendFunc() == engine::kBlendStraightAlpha)) continue;
        const engine::AffineTransform toWorld = sprite->nodeToWorldTransform();
        // b and c are the transform's off-diagonal terms: zero for plain moving and scaling,
        // nonzero once the node is tilted or skewed. The tolerance absorbs float rounding.
        if (std::fabs(toWorld.b) > 1e-4f || std::fabs(toWorld.c) > 1e-4f || clippedByAncestor(sprite)) continue;
        const std::string file = pictureFileOf(sprite->getTexture());
        if (file.empty()) continue;
        const engine::QuadV2F_C4B_T2F& quad = sprite->getQuad();
        const engine::Point low = view->convertToFrame(toWorld.apply(engine::Point(quad.bl.x, quad.bl.y)));
        const engine::Point high = view->convertToFrame(toWorld.apply(engine::Point(quad.tr.x, quad.tr.y)));
        // The distances are taken as absolute values because the frame's y runs down from the top,
        // which makes high.y the smaller one for an upright picture. A picture of 40 by 7.5 pixels
        // is dropped.
        if (std::fabs(high.x - low.x) < 8 || std::fabs(high.y - low.y) < 8) continue;
        const float wide = static_cast<float>(sprite->getTexture()->getPixelsWide());
        const float tall = static_cast<float>(sprite->getTexture()->getPixelsHigh());
        Json::Value picture;
        picture["file"] = file;
        const engine::Node* screen = nearestScreen(sprite);
        picture["screen"] = screen ? classNameOf(screen) : std::string();
        Json::Value frame(Json::arrayValue), texels(Json::arrayValue);
        // Both lists run bottom left x, y, then top right x, y, so an entry of one belongs to the
        // entry at the same place in the other.
        for (float value : {low.x, low.y, high.x, high.y}) frame.append(sixteenths(value));
        // Texture coordinates are fractions of the texture: u = 0.25 on a texture 256 pixels wide
        // is texel 64.
        for (float value : {quad.bl.u * wide, quad.bl.v * tall, quad.tr.u * wide, quad.tr.v * tall})
            texels.append(sixteenths(value));
        picture["frame"] = frame;
        picture["texels"] = texels;
        out.append(picture);
    }
    return out;
}

}  // namespace

StageSummary::StageSummary(std::string shotsDir, std::shared_ptr<FakeHostBridge> bridge, FrameSaver saveFrame)
    : shotsDir_(std::move(shotsDir)), bridge_(std::move(bridge)), saveFrame_(std::move(saveFrame)) {
    // The listener holds a bare this, so the object must stay at one address while it is set, and
    // the destructor has to remove it; a later post would otherwise call into a destroyed object.
    engine::NotificationCenter::getInstance().setPostListener([this](const std::string& name, engine::Object* object) {
        // Posts without a dictionary, a null object among them, are not recorded.
        if (!dynamic_cast<engine::Dictionary*>(object)) return;
        Json::Value post;
        post["name"] = name;
        post["info"] = postedValueOf(object);
        notifications_.append(post);
    });
}

StageSummary::~StageSummary() {
    engine::NotificationCenter::getInstance().setPostListener(nullptr);
}

// Turns a posted value into JSON, recursing through arrays and dictionaries. Null and unlisted
// types become JSON null but keep their place, so a list of three items stays three long.
Json::Value StageSummary::postedValueOf(engine::Object* object) {
    if (auto* text = dynamic_cast<engine::String*>(object)) return Json::Value(text->getString());
    if (auto* number = dynamic_cast<engine::Integer*>(object)) return Json::Value(number->getValue());
    if (auto* number = dynamic_cast<engine::Double*>(object)) return Json::Value(number->getValue());
    if (auto* number = dynamic_cast<engine::Float*>(object)) return Json::Value(static_cast<double>(number->getValue()));
    if (auto* flag = dynamic_cast<engine::Bool*>(object)) return Json::Value(flag->getValue());
    if (auto* list = dynamic_cast<engine::Array*>(object)) {
        Json::Value out(Json::arrayValue);
        for (engine::Object* item : *list) out.append(postedValueOf(item));
        return out;
    }
    if (auto* dictionary = dynamic_cast<engine::Dictionary*>(object)) {
        Json::Value out(Json::objectValue);
        for (const std::string& key : dictionary->keys()) out[key] = postedValueOf(dictionary->objectForKey(key));
        return out;
    }
    return Json::Value();
}

// The action's name alone decides on masking, and it must match the set exactly. Arguments that
// are null or convert to null are recorded as an empty list, so the field is never null.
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
    // Numbered from the stages already kept: the first is 01, the tenth 10. The padding lets the
    // files sort in stage order up to 99.
    std::snprintf(number, sizeof number, "%02u", static_cast<unsigned>(stages_.size() + 1));
    std::error_code error;
    // Passing an error_code keeps a failure from throwing; whether there is a picture is then told
    // by the saver's result.
    fs::create_directories(shotsDir_, error);
    const std::string shot = (fs::path(shotsDir_) / (std::string(number) + "-" + name + ".png")).string();
    // Without a saver this is false: screenshot is then empty text, but the record is still kept.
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
    const std::vector<ShownScreen> shown = shownScreens();
    for (const ShownScreen& screen : shown) {
        Json::Value entry;
        entry["class"] = screen.className;
        entry["priority"] = screen.priority;
        entry["z"] = screen.zOrder;
        Json::Value labels(Json::arrayValue);
        for (const std::string& label : screen.labels) labels.append(label);
        entry["labels"] = labels;
        noteScreen(screen.node, entry);
        screens.append(entry);
    }
    record["screens"] = screens;
    record["pictures"] = picturesOf(shownNodes());
    Json::Value clips(Json::arrayValue);
    // With another main scene or no animation layer the list is still written, empty.
    if (auto* scene = dynamic_cast<HelloWorld*>(game->mainScene))
        if (engine::Node* animations = scene->getAnimationLayer()) collectClips(animations, clips);
    record["animationClips"] = clips;
    record["requests"] = requests_;
    // Emptied so that the next stage lists only its own requests; typed as an array so that none
    // gives [] and not null.
    requests_ = Json::Value(Json::arrayValue);
    record["notifications"] = notifications_;
    notifications_ = Json::Value(Json::arrayValue);
    Json::Value analytics(Json::arrayValue);
    const auto events = bridge_ ? bridge_->callsOf("quillfenLogEvent") : std::vector<FakeHostBridge::Call>();
    // The log is read on from where the last stage stopped: with 3 calls seen and 5 now, those at
    // index 3 and 4 are added. An event without arguments still gets an entry, as empty text.
    for (std::size_t i = analyticsSeen_; i < events.size(); ++i)
        analytics.append(events[i].arguments.empty() ? std::string() : events[i].arguments.front());
    analyticsSeen_ = events.size();
    record["analytics"] = analytics;
    Json::Value sounds(Json::arrayValue);
    const auto audio = engine::AudioEngine::getInstance().logLines();
    for (std::size_t i = soundsSeen_; i < audio.size(); ++i) sounds.append(audio[i]);
    // Without moving this mark the next stage would repeat the same lines.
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
    // The file is looked for first; with no file, or when what is read is no orn::Player,
    // savedPlayer is null.
    if (fs::exists(save)) saved_player = dynamic_cast<orn::Player*>(game->readPlayerInfo());
    record["savedPlayer"] = playerOf(saved_player);
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    Json::Value login;
    login["uuid"] = settings.getStringForKey("PLAYER_UUID", "");
    login["serverKey"] = settings.getStringForKey("PLAYER_SERVER_KEY", "");
    login["serverName"] = settings.getStringForKey("PLAYER_SERVER_NAME", "");
    // Only whether a credential is stored goes into the record, not its text.
    login["credential"] = !settings.getStringForKey(ProtectedCredential::kSettingKey, "").empty();
    record["login"] = login;
    // The record is added even when the picture failed; the returned value speaks of the picture
    // alone.
    stages_.append(record);
    return saved;
}

// Leaves the collected stages as they are, so it can be called again; an existing file is
// replaced.
bool StageSummary::write(const std::string& path, double endTime) const {
    Json::Value root;
    root["stages"] = stages_;
    root["endTime"] = endTime;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Json::writeString(builder, root) << "\n";
    // Closed before the test, because buffered data may be written out only now, and a failed
    // flush or close shows in the stream's state.
    out.close();
    if (!out) {
        std::fprintf(stderr, "rilo-host: cannot write the summary to %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace rilo_host
