#include "battle/GameLayer.h"

#include <cstdlib>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/BoardFighter.h"
#include "battle/HeroShowAction.h"
#include "data/AreaConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/QFXMovieClipStage.h"

GameLayer* GameLayer::create(int priority) {
    return CustomerLayer::createWithPriority<GameLayer>(priority);
}

GameLayer* GameLayer::current() {
    return dynamic_cast<GameLayer*>(GameData::getInstance()->battleLayer);
}

GameLayer::~GameLayer() {
    GameData* game = GameData::getInstance();
    if (game->battleLayer == this) game->battleLayer = nullptr;
}

bool GameLayer::init() {
    // The engine layer's own set-up: the screen base's would add nothing the battle wants.
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

GameLayer* GameLayer::initWithRandom(CustomerRandom* random) {
    GameData* game = GameData::getInstance();
    game->battleLayer = this;
    game->boardHold = false;
    setTouchMode(engine::TouchMode::OneByOne);
    random_.reset(random);

    // The ball batch; without its picture the balls still play, in a plain node.
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(kBallPicture, 30);
    ballParent_ = batch ? static_cast<engine::Node*>(batch) : engine::Node::create();
    addChild(ballParent_, kBallBatchZ);

    engine::Node* stage = QFResourceCenter::sharedInstance()->loadTaxAniNode(kBallStage, true);
    stage_ = dynamic_cast<QFXMovieClipStage*>(stage);
    if (stage_) {
        addChild(stage_, BallViewController::kStageZ);
    } else {
        engine::log(engine::LogLevel::Warning, "battle: no stage %s, the board plays without clips",
                    kBallStage);
    }

    skillIconStage_ = loadHudStage(kIconStage, kIconStageZ);
    textStage_ = loadHudStage(kTextStage, kTextStageZ);
    skillStage_ = loadHudStage(kEffectStage, kEffectStageZ);

    recycled_.reset(engine::Array::create());
    ballDic_.reset(engine::Dictionary::create());
    disLists_.reset(engine::Dictionary::create());
    for (int kind = 1; kind <= 6; ++kind) disLists_->setObject(engine::Array::create(), std::to_string(kind));
    disQueue_.reset(engine::Array::create());

    if (game->fightMode == 0) readChapterKinds();

    buildInitialBoard();
    dropTimer_ = kInitialDropSeconds;

    dragging_ = false;
    result_ = 0;
    addHudElements();
    scheduleUpdate();
    status_ = kStatusInitialDrop;
    return this;
}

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
    while (true) {
        const std::size_t comma = chapter->blocks.find(',', start);
        const std::string item =
            chapter->blocks.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        ++items;
        char* end = nullptr;
        const long kind = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || kind < 1 || kind > 5) valid = false;
        kinds->addObject(engine::String::create(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!valid || items < 1 || items > 4) {
        engine::log(engine::LogLevel::Warning,
                    "battle: chapter %d blocks \"%s\" ignored: 1 to 4 kinds of 1 to 5", chapter->id,
                    chapter->blocks.c_str());
        return;
    }
    chapterKinds_.reset(kinds);
    hasChapterKinds_ = true;
}

void GameLayer::update(float dt) {
    if (!GameData::getInstance()->fightRunning) return;
    switch (status_) {
        case kStatusInitialDrop:
            if (allBallDownFinish() || dropTimer_ <= 0) {
                dropTimer_ = 0;
                resetBallPosition();
                status_ = kStatusJoining;
            } else {
                dropTimer_ -= dt;
            }
            break;
        case kStatusUnused3:
            status_ = kStatusMove;
            break;
        case kStatusMove:
            if (checkHasBallChangeSkillInHero(dt)) {
                inputAllowed_ = false;
            } else {
                inputAllowed_ = true;
                combo_ = 0;
            }
            break;
        case kStatusDissolving:
            if (!hasXiaoChuAction()) status_ = kStatusRefill;
            break;
        case kStatusRefill:
            if (refillPending_) {
                refillPending_ = false;
                moveAction();
            }
            break;
        case kStatusDropping:
            if (allBallDownFinish()) ballDownLoadFinish();
            break;
        default:
            break;
    }
}

int GameLayer::hasXiaoChuAction() {
    if (curDis_) {
        engine::Retained<HeroShowAction> running = curDis_;
        if (running->isFinish() != 1) return 1;
        curDis_.reset();
    }
    if (disQueue_ && !disQueue_->empty()) {
        curDis_.reset(disQueue_->at<HeroShowAction>(0));
        disQueue_->removeObjectAtIndex(0);
        curDis_->startAction();
        return 1;
    }
    return 0;
}

int GameLayer::hasActionBeforeRound() {
    if (!preRound_) return 0;
    engine::Retained<HeroShowAction> running = preRound_;
    if (running->isFinish() != 1) return 1;
    preRound_.reset();
    return 0;
}

void GameLayer::setBallStageRaised(bool raised) {
    if (stage_ && stage_->getParent() == this)
        reorderChild(stage_, raised ? BallViewController::kStageDissolveZ : BallViewController::kStageZ);
}
