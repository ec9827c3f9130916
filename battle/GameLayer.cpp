/*
 * Builds the battle screen and steps the show actions that play in it. init only prepares the
 * layer; initWithRandom must follow, as it registers the layer in GameData, loads the artwork,
 * then makes fighters, board, queues and HUD, and leaves the battle at the initial drop with
 * updates scheduled. Missing artwork is logged and stays null, so later code has to check for it.
 * Queued actions run one at a time through pollShowQueue, whose 1 or 0 tells the caller whether to
 * wait.
 */
#include "battle/GameLayer.h"

#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BoardFighter.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "data/AreaConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/PPGroup.h"

namespace {
constexpr const char* kBackground = "game/ball_game_bg.jpg";
constexpr const char* kFightFrames = "game/fight_layer.plist";
constexpr const char* kFightFramePicture = "game/fight_layer.png";
}  // namespace

GameLayer* GameLayer::create(int priority) {
    return CustomerLayer::createWithPriority<GameLayer>(priority);
}

// Null when no battle is registered, and also when the registered layer is of another class.
GameLayer* GameLayer::current() {
    return dynamic_cast<GameLayer*>(GameData::getInstance()->battleLayer);
}

GameLayer::GameLayer() = default;

GameLayer::~GameLayer() {
    detachShowQueues();
    GameData* game = GameData::getInstance();
    // Cleared only if it still points here: a newer battle may have registered itself before this
    // one is destroyed, and its entry must survive.
    if (game->battleLayer == this) game->battleLayer = nullptr;
}

bool GameLayer::init() {
    // The engine layer's own set-up: the screen base's would add nothing the battle wants.
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

engine::Sprite* GameLayer::addPicture(const char* file, float x, float y, int z) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) {
        engine::log(engine::LogLevel::Warning, "battle: no picture %s, left out", file);
        return nullptr;
    }
    sprite->setPosition(x, y);
    addChild(sprite, z);
    return sprite;
}

engine::Sprite* GameLayer::addFrame(const char* frame, float x, float y, int z) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        engine::log(engine::LogLevel::Warning, "battle: no frame %s, left out", frame);
        return nullptr;
    }
    sprite->setPosition(x, y);
    addChild(sprite, z);
    return sprite;
}

QFXMovieClipStage* GameLayer::loadStage(const char* name, int z) {
    // The cast gives null both for a node that failed to load and for one of another type, so one
    // check covers both.
    engine::Node* node = QFResourceCenter::sharedInstance()->loadTaxAniNode(name, true);
    auto* stage = dynamic_cast<QFXMovieClipStage*>(node);
    if (!stage) {
        // A missing stage must not be added as a child: everything that plays on it checks for null.
        engine::log(engine::LogLevel::Warning, "battle: no stage %s, its clips are skipped", name);
        return nullptr;
    }
    addChild(stage, z);
    return stage;
}

GameLayer* GameLayer::initWithRandom(CustomerRandom* random) {
    GameData* game = GameData::getInstance();
    // Registered before anything is built, so that code run by the steps below can already reach
    // this battle through current().
    game->battleLayer = this;
    game->boardHold = false;
    BattleContext::setCurrent(this);
    handedOver_ = false;

    setTouchMode(engine::TouchMode::OneByOne);
    initJSNode();

    config_ = SystemConfig::current();
    random_.reset(random);
    const float top = game->tallScreen ? kTallTop : kNormalTop;
    if (engine::Sprite* bg = addPicture(kBackground, kCentreX, 0, 1))
        bg->setPosition(kCentreX, bg->getContentSize().height / 2);
    // The frames must be in the cache before the first addFrame call, which looks them up by name
    // alone.
    if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(kFightFrames, kFightFramePicture))
        engine::log(engine::LogLevel::Warning, "battle: no frames %s", kFightFrames);
    // The ball batch; without its picture the balls still play, in a plain node.
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(kBallPicture, 30);
    ballParent_ = batch ? static_cast<engine::Node*>(batch) : engine::Node::create();

    // The anchors (0, 1) and (1, 1) pin the two frames by their upper outer corners, so their
    // widths do not matter to the placement.
    if (engine::Sprite* left = addFrame("fight_left_exp.png", 0, top, 1000))
        left->setAnchorPoint(engine::Point(0, 1));
    if (engine::Sprite* right = addFrame("fight_right_exp.png", kScreenWidth, top, 1000))
        right->setAnchorPoint(engine::Point(1, 1));

    stage_ = loadStage(kBallStage, BallViewController::kStageZ);
    skillIconStage_ = loadStage("game/skill_icon", 9999);
    textStage_ = loadStage("game/text", 10100);
    skillStage_ = loadStage("game/skill", 10099);
    newbieStage_ = loadStage("animation/newbie/newbie", 10000);
    addPicture("game/gameTime.jpg", kCentreX, 285, 1000);
    addChild(ballParent_, kBallBatchZ);

    fightResultBg_ = addPicture("game/fightResultBg.jpg", kCentreX, 132, 40);
    if (fightResultBg_) fightResultBg_->setVisible(false);

    recycled_.reset(engine::Array::create());
    ballDic_.reset(engine::Dictionary::create());
    disLists_.reset(engine::Dictionary::create());
    // The lists are keyed by the kind as text, "1" to "6", so a lookup must convert the number the
    // same way.
    for (int kind = 1; kind <= 6; ++kind) disLists_->setObject(engine::Array::create(), std::to_string(kind));

    // Has to come before buildInitialBoard, so that the chapter's restriction is settled when the
    // first balls are made.
    if (game->fightMode == 0) readChapterKinds();
    addChapterPicture();
    addWeather();
    addQuitButton();
    addFighters();

    buildInitialBoard();
    dropTimer_ = kInitialDropSeconds;

    initGame();
    // Updates come from the frame loop, not from this call, so the queues and listener lists
    // created further down exist before the first one.
    scheduleUpdate();
    status_ = kStatusInitialDrop;

    addMoveTimeDisplay();
    disQueue_.reset(engine::Array::create());
    attackQueue_.reset(engine::Array::create());
    allListeners_.reset(engine::Array::create());
    playerListeners_.reset(engine::Array::create());
    enemyListeners_.reset(engine::Array::create());
    addHudElements();
    addWaitingLabel();
    addMoveHelper();

    roundText_.clear();
    game->fightLog.clear();
    showBGMusic();
    return this;
}

// Accepts the comma-separated list as a whole or not at all. The members are cleared first and set
// only after every item has passed, so a rejected list leaves the battle without a restriction.
void GameLayer::readChapterKinds() {
    hasChapterKinds_ = false;
    chapterKinds_.reset();
    ChapterConfig* chapter = GameData::getInstance()->currentChapter;
    if (!chapter || chapter->blocks.empty()) return;
    // Only the five colours make balls: another item would have no picture and no dissolve list.
    engine::Array* kinds = engine::Array::create();
    std::size_t items = 0;
    std::size_t start = 0;
    bool valid = true;
    // For "1,3" the first pass cuts "1" and moves start to 2; the second finds no comma, takes "3"
    // and leaves. A trailing comma produces one more, empty item, which makes the list invalid.
    while (true) {
        const std::size_t comma = chapter->blocks.find(',', start);
        const std::string item =
            chapter->blocks.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ++items;
        char* end = nullptr;
        const long kind = std::strtol(item.c_str(), &end, 10);
        // The end pointer catches trailing characters: "3x" parses as 3 but stops at the x, so it
        // is refused.
        if (item.empty() || *end != '\0' || kind < 1 || kind > 5) valid = false;
        kinds->addObject(engine::String::create(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Items are counted, not distinct kinds: "1,1,2" passes with three, while "1,2,3,4,5" is
    // refused with five although each kind is valid.
    if (!valid || items < 1 || items > 4) {
        engine::log(engine::LogLevel::Warning,
                    "battle: chapter %d blocks \"%s\" ignored: 1 to 4 kinds of 1 to 5", chapter->id,
                    chapter->blocks.c_str());
        return;
    }
    chapterKinds_.reset(kinds);
    hasChapterKinds_ = true;
}

// Returns 1 while an action is running or has just been started, 0 when there is nothing to wait
// for. When one action finishes, the next starts within the same call, so no idle step lies
// between them.
int GameLayer::pollShowQueue(engine::Retained<HeroShowAction>& current, engine::Array* queue,
                             bool stopAfterDeath) {
    if (current) {
        // This second reference keeps the action alive after current is reset, because its type is
        // still read below.
        engine::Retained<HeroShowAction> running = current;
        if (running->isFinish() != 1) return 1;
        current.reset();
        // The rest of the queue stays untouched here. The caller has to act on this 0, since
        // current is now empty and another call would start the next entry.
        if (stopAfterDeath && running->actionType == kShowDie) return 0;
    }
    if (queue && !queue->empty()) {
        // Take the reference before removing the entry; otherwise the array might drop the last
        // one and destroy the action.
        current.reset(queue->at<HeroShowAction>(0));
        queue->removeObjectAtIndex(0);
        current->startAction();
        return 1;
    }
    return 0;
}

// More than a query: each call also advances the dissolve queue, and a death action does not halt
// it.
int GameLayer::hasXiaoChuAction() {
    return pollShowQueue(curDis_, disQueue_.get(), false);
}

// Waits for a single action without a queue. It never calls startAction, so whoever sets preRound_
// must have started it.
int GameLayer::hasActionBeforeRound() {
    if (!preRound_) return 0;
    engine::Retained<HeroShowAction> running = preRound_;
    if (running->isFinish() != 1) return 1;
    preRound_.reset();
    return 0;
}

void GameLayer::setBallStageRaised(bool raised) {
    // Reordering is valid only for a child of this layer, so nothing happens while the stage is
    // missing or attached elsewhere.
    if (stage_ && stage_->getParent() == this)
        reorderChild(stage_, raised ? BallViewController::kStageDissolveZ : BallViewController::kStageZ);
}
