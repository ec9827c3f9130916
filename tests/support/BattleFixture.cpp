/*
 * Drives real battle layers inside a test: builds one in the scene, writes and reads its board as
 * text, drags balls through the touch dispatcher and steps frames while collecting what happened.
 * A whole fight goes through buildBattle, which installs the recorders, and then playUntil, which
 * picks a drag, a dialog press or stepFight on each pass. For online fights the global game state
 * and the fixture's readers are swapped between peers by parkPeer and usePeer, so one peer runs at
 * a time. The battle pointer becomes null when a fight hands over, so code that runs after a frame
 * has to check it.
 */
#include "tests/support/BattleFixture.h"

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "data/AreaConfig.h"
#include "engine/platform/AudioEngine.h"
#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/PlayData.h"
#include "tests/support/JsonConfig.h"
#include "util/AudioManager.h"

namespace testing_support {

// Nothing leaves the process here: the record stays in sent until a test passes it to deliver for
// the other peer.
void ControllerRecorder::sendMyPkData(std::shared_ptr<model::PlayData> data) {
    calls.push_back("sendMyPkData");
    sent.push_back(std::move(data));
}

// With current at 2 and script {5, 9}, three calls leave current at 5, 9 and then 10, and advanced
// holds 2, 5, 9.
void TutorialStandIn::showNextStep() {
    advanced.push_back(current);
    if (script.empty()) {
        ++current;
    } else {
        current = script.front();
        script.erase(script.begin());
    }
}

// The dialog is autoreleased, so a caller that wants to look at it later must retain it; the
// factory in buildBattle does so through dialogs. The layer is kept as a plain pointer.
BattleDialogStandIn* BattleDialogStandIn::create(GameLayer* layer, const BattleDialogRequest& request) {
    auto* dialog = new BattleDialogStandIn();
    dialog->init();
    dialog->autorelease();
    dialog->layer = layer;
    dialog->request = request;
    return dialog;
}

// For a revive dialog any choice other than 1 counts as a refusal, while a quit dialog passes its
// choice on unchanged.
void BattleDialogStandIn::press(int choice) {
    // The layer outlives its dialogs; a dialog it has closed has no parent.
    if (!layer || !getParent()) return;
    if (request.kind == BattleDialogKind::Relive) {
        layer->relive(choice == 1);
    } else {
        layer->quitDialog(choice);
    }
}

// The count goes up before the callback, which in a whole fight removes the battle layer and
// clears the fixture's battle pointer.
void MainSceneStandIn::quitMiniGame() {
    ++quit;
    if (onQuit) onQuit();
}

// GameData is a singleton that outlives a test, so the fight fields are put into a known state
// here: running, mode 0, no chapter.
void BattleFixture::SetUp() {
    ScreenFixture::SetUp();
    GameData* game = GameData::getInstance();
    game->fightRunning = true;
    game->fightMode = 0;
    game->setCurrentChapter(nullptr);
}

// The layers, peers and dialogs go first, then one frame runs, and only then is the generator
// released and the global hooks cleared. The hooks must be cleared because they point at members
// of this fixture or capture it, and would dangle once it is destroyed.
void BattleFixture::TearDown() {
    if (battle) battle->removeFromParentAndCleanup(true);
    battle = nullptr;
    for (auto& peer : peers_) {
        if (peer->layer) peer->layer->removeFromParentAndCleanup(true);
        // These pointers are set only while a peer is parked, when the peer holds the reference
        // that the game state gave up. The running peer's are null, as its teams belong to the
        // game state.
        if (peer->ownFighters) peer->ownFighters->release();
        if (peer->enemyFighters) peer->enemyFighters->release();
    }
    peers_.clear();
    activePeer_ = nullptr;
    dialogs.clear();
    step();
    if (random) random->release();
    random = nullptr;
    GameLayer::setDialogFactory(nullptr);
    BattleOnlineController::install(nullptr);
    BattleTutorial::install(nullptr);
    GameData* game = GameData::getInstance();
    // The comparison leaves a main scene or presenter alone if something else has been installed
    // since.
    if (game->mainScene == &mainScene) game->mainScene = nullptr;
    if (game->messagePresenter == &messages) game->setMessagePresenter(nullptr);
    game->setCurrentChapter(nullptr);
    ScreenFixture::TearDown();
}

// The row is serialised to JSON and read back through the ordinary config path. The null check
// does not stop the test, so after a failed parse the current chapter is null and null is
// returned.
ChapterConfig* BattleFixture::useChapterBlocks(const std::string& blocks) {
    Json::Value row;
    row["id"] = 7;
    row["gid"] = 7;
    row["blocks"] = blocks;
    Json::StreamWriterBuilder writer;
    ChapterConfig* chapter = ChapterConfig::generateByAmf(amf(Json::writeString(writer, row)));
    EXPECT_NE(chapter, nullptr);
    GameData::getInstance()->setCurrentChapter(chapter);
    return chapter;
}

void BattleFixture::dropBattle() {
    if (battle) battle->removeFromParentAndCleanup(true);
    battle = nullptr;
    step();
}

// The fighter is set before initWithRandom, so the fake one is already in place while the layer
// initialises. One generator is created per fixture and reseeded on later calls; seedGiven
// remembers the seed so that drawsMade can count from it.
RecordingBattle* BattleFixture::makeBattle(uint32_t seed) {
    if (!random) random = new CustomerRandom();
    random->seed = seed;
    seedGiven = seed;
    battle = CustomerLayer::createWithPriority<RecordingBattle>(kBattlePriority);
    battle->setPlayerFighter(&fighter);
    scene()->addChild(battle, 0);
    battle->initWithRandom(random);
    return battle;
}

// The time left is set before the status changes, so the move phase begins with moveTime, and one
// frame then lets the layer act on it. A drop that does not end within 400 frames is reported, but
// the method carries on.
void BattleFixture::dropIn(float moveTime) {
    EXPECT_TRUE(stepUntilStatus(kStatusJoining, 400)) << "the initial drop never ended";
    battle->setMoveTimeLeft(moveTime);
    battle->chageStatus(kStatusMove);
    step(1, frameDt);
}

// The text lists the top row first while board rows count from the bottom, so row 4 comes from
// rows[0] and row 0 from rows[4]. A failed assertion returns from this method only, leaving the
// board partly written and the caller running.
void BattleFixture::setBoard(const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 5u);
    engine::Array* recycled = battle->recycledBalls();
    for (int row = 0; row < GameLayer::kRows; ++row) {
        const std::string& text = rows[static_cast<std::size_t>(GameLayer::kRows - 1 - row)];
        ASSERT_EQ(text.size(), 6u) << text;
        for (int column = 0; column < GameLayer::kColumns; ++column) {
            const char c = text[static_cast<std::size_t>(column)];
            // The local reference keeps the ball alive while it is taken out of the recycled list
            // or the dictionary and before it is put into the other.
            engine::Retained<BallViewController> ball(battle->ballAt(column, row));
            if (!ball) {
                // An empty cell borrows the first recycled ball even when its text is '.', and
                // gives it back at the end of the list, so the list must not be empty at that
                // moment.
                ASSERT_FALSE(recycled->empty()) << "no ball left for " << column << "," << row;
                ball.reset(recycled->at<BallViewController>(0));
                recycled->removeObjectAtIndex(0);
            }
            // A ball may carry state from its last use, so its life, lock, pending change and
            // visited mark are cleared before it gets its new kind.
            ball->blockLife = 0;
            ball->locked = false;
            ball->changePending = false;
            ball->visited = false;
            // The letter's distance from the start of its range gives the kind: 'c' is 'c' - 'a' +
            // 1 = 3, iced, and 'C' is kind 3, black. A '.' matches no branch, so that ball keeps
            // its old kind until it is used again.
            if (c >= '1' && c <= '5') {
                ball->changeBall(c - '0', kBallPlain, column, row);
            } else if (c >= 'a' && c <= 'e') {
                ball->changeBall(c - 'a' + 1, kBallIce, column, row);
            } else if (c >= 'A' && c <= 'E') {
                ball->changeBall(c - 'A' + 1, kBallBlack, column, row);
            } else if (c == '#') {
                ball->changeBall(6, kBallBlock, column, row);
            }
            ball->changeBallStatus(0);
            ball->setVisible(true);
            ball->setOpacity(255);
            if (c == '.') {
                battle->ballDictionary()->removeObjectForKey(GameLayer::cellKey(column, row));
                ball->setVisible(false);
                recycled->addObject(ball.get());
            } else {
                battle->ballDictionary()->setObject(ball.get(), GameLayer::cellKey(column, row));
            }
        }
    }
}

// The reverse of setBoard, also top row first, so a board written with it can be compared
// directly. A block is tested first because it reads as '#' whatever its kind; an iced ball of
// kind 3 reads as 'c' and a plain one as '3'.
std::vector<std::string> BattleFixture::boardRows() const {
    std::vector<std::string> rows;
    for (int row = GameLayer::kRows - 1; row >= 0; --row) {
        std::string text;
        for (int column = 0; column < GameLayer::kColumns; ++column) {
            const BallViewController* ball = battle->ballAt(column, row);
            char c = '.';
            if (!ball) {
                c = '.';
            } else if (ball->inSubStatus(kBallBlock)) {
                c = '#';
            } else if (ball->inSubStatus(kBallIce)) {
                c = static_cast<char>('a' + ball->kind - 1);
            } else if (ball->inSubStatus(kBallBlack)) {
                c = static_cast<char>('A' + ball->kind - 1);
            } else {
                c = static_cast<char>('0' + ball->kind);
            }
            text += c;
        }
        rows.push_back(text);
    }
    return rows;
}

engine::Point BattleFixture::cellCentre(int column, int row) {
    return boardCellCentre(column, row);
}

// With lift false the finger stays down after the last cell, and its id is not handed back to the
// caller.
void BattleFixture::drag(const std::vector<std::pair<int, int>>& cells, bool lift) {
    if (cells.empty()) return;
    const int id = touches.begin(cellCentre(cells[0].first, cells[0].second));
    step(1, frameDt);
    // Enough frames to cover 0.15 seconds at the chosen frame length: at 1/30 second, 0.15 /
    // frameDt is 4.5, cut to 4, plus 1 gives 5 frames.
    const int flightFrames = static_cast<int>(0.15 / frameDt) + 1;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        touches.move(id, cellCentre(cells[i].first, cells[i].second));
        step(flightFrames, frameDt);
    }
    if (lift) touches.end(id);
}

// The status is tested before each frame, so a status already reached costs no frames, and the
// last test covers the final frame. The battle must stay in place throughout, as the pointer is
// used without a check.
bool BattleFixture::stepUntilStatus(int status, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (battle->getStatus() == status) return true;
        step(1, frameDt);
    }
    return battle->getStatus() == status;
}

// The list starts with the status at the time of the call. A status entered and left within a
// single frame does not appear.
std::vector<int> BattleFixture::statusesUntil(int status, int maxFrames) {
    std::vector<int> seen{battle->getStatus()};
    for (int frame = 0; frame < maxFrames && seen.back() != status; ++frame) {
        step(1, frameDt);
        if (battle->getStatus() != seen.back()) seen.push_back(battle->getStatus());
    }
    return seen;
}

// The sound folder is cut off only when the name starts with it; other names are returned whole,
// and repeats are kept in the order played.
std::vector<std::string> BattleFixture::effectsPlayed() const {
    std::vector<std::string> names;
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
        if (event.call == "playEffect") {
            const std::string folder = riloAudio::AudioManager::kSoundFolder;
            names.push_back(event.name.rfind(folder, 0) == 0 ? event.name.substr(folder.size()) : event.name);
        }
    return names;
}

// The generator's whole state is its seed, so a copy started from seedGiven is drawn until its
// seed matches the current one. An untouched generator gives 0. This reads the generator of
// makeBattle and startFight, not those owned by peers.
int BattleFixture::drawsMade() const {
    CustomerRandom copy;
    copy.seed = seedGiven;
    for (int n = 0; n <= 1000000; ++n) {
        if (copy.seed == random->seed) return n;
        copy.rand_int();
    }
    return -1;
}

// --- whole battles ---

Hero* BattleFixture::record(int side, int level, float attack, float defence, int hp, int sp) {
    Hero* hero = Hero::create();
    hero->setCurSide(side);
    hero->setLevel(level);
    hero->setGid(side == 0 ? 7 : 0);
    hero->setCType(1);
    hero->setBaseAttack1(attack);
    hero->setBaseAttack2(attack);
    hero->setBaseAttack3(attack);
    hero->setBaseDefence(defence);
    hero->setTotalHp(hp);
    hero->setCurHp(hp);
    hero->setMaxReHp(hp);
    hero->setTotalSp(sp);
    hero->setAttFrame1(12);
    hero->setAttFrame2(12);
    hero->setAttFrame3(12);
    hero->setSkillList(engine::Array::create());
    return hero;
}

void BattleFixture::setTeams(const std::vector<Hero*>& own, const std::vector<Hero*>& enemy) {
    GameData* game = GameData::getInstance();
    auto team = [](const std::vector<Hero*>& heroes) {
        engine::Array* list = engine::Array::create();
        for (Hero* hero : heroes) list->addObject(hero);
        return list;
    };
    game->setFightTeams(team(own), team(enemy));
}

// The mode, controller, tutorial, message presenter and dialog factory are in place before
// initWithRandom, which may already use them. The controller is a parameter because each peer has
// its own. The teams must have been set beforehand.
RecordingBattle* BattleFixture::buildBattle(CustomerRandom* generator, int mode, ControllerRecorder* online) {
    GameData* game = GameData::getInstance();
    game->fightMode = mode;
    game->fightRunning = true;
    BattleOnlineController::install(online);
    BattleTutorial::install(&tutorial);
    game->mainScene = &mainScene;
    game->setMessagePresenter(&messages);
    // Hand-over runs inside a frame, so battle can turn null during step; stepFight and playUntil
    // treat that as the end of the fight.
    mainScene.onQuit = [this] {
        ++handOvers;
        if (battle) battle->removeFromParentAndCleanup(true);
        battle = nullptr;
    };
    GameLayer::setDialogFactory(
        [this](GameLayer* layer, const BattleDialogRequest& request) -> engine::Node* {
            BattleDialogStandIn* dialog = BattleDialogStandIn::create(layer, request);
            // Retaining the dialog lets a test read its request even after the layer has closed
            // it.
            dialogs.emplace_back(dialog);
            return dialog;
        });
    battle = CustomerLayer::createWithPriority<RecordingBattle>(kBattlePriority);
    scene()->addChild(battle, 0);
    battle->initWithRandom(generator);
    // Forgets the previous fight's readings, then noteHp takes the starting HP, so the first phase
    // has a true "before" value.
    hpSeen_[0] = hpSeen_[1] = 0;
    lastRoot_ = nullptr;
    movesRound_ = -1;
    movesMade_ = 0;
    noteHp();
    return battle;
}

RecordingBattle* BattleFixture::startFight(uint32_t seed, int mode) {
    if (!random) random = new CustomerRandom();
    random->seed = seed;
    seedGiven = seed;
    return buildBattle(random, mode, &controller);
}

// The running peer is parked first, because building a battle overwrites the shared game state.
// The readers are then emptied so the new peer starts with its own; dialogs and framesPlayed are
// not part of a peer and go on across both.
BattlePeer& BattleFixture::addPeer(uint32_t seed, const std::vector<Hero*>& own,
                                   const std::vector<Hero*>& enemy) {
    if (activePeer_) parkPeer(*activePeer_);
    activePeer_ = nullptr;
    GameData* game = GameData::getInstance();
    game->fightLog.clear();
    game->fightDetail.clear();
    game->fightResult = 0;
    statuses.clear();
    phases.clear();
    fightLog.clear();
    fightDetail.clear();
    handOvers = 0;
    // Peers are held by pointer, so the returned reference and activePeer_ stay valid when the
    // vector grows.
    peers_.push_back(std::make_unique<BattlePeer>());
    BattlePeer& peer = *peers_.back();
    auto* generator = new CustomerRandom();
    peer.random.reset(generator);
    // The peer has taken its own reference, so the one from new is given up and the peer is the
    // sole owner.
    generator->release();
    peer.random->seed = seed;
    setTeams(own, enemy);
    peer.layer.reset(buildBattle(peer.random.get(), 1, &peer.controller));
    activePeer_ = &peer;
    return peer;
}

// Must save the same fields that usePeer restores; a field added to one belongs in the other, or
// one peer's value leaks into the next.
void BattleFixture::parkPeer(BattlePeer& peer) {
    GameData* game = GameData::getInstance();
    // Passing false removes the layer without cleaning it up, since it will be put back and has to
    // continue where it stopped.
    if (peer.layer && peer.layer->getParent()) peer.layer->removeFromParentAndCleanup(false);
    peer.fightRunning = game->fightRunning;
    peer.battleLayer = game->battleLayer;
    peer.ownFighters = game->ownFighters;
    peer.enemyFighters = game->enemyFighters;
    // The references move to the peer along with the pointers. Were the game state to keep them,
    // the release in usePeer would drop arrays that the peer still relies on.
    game->ownFighters = nullptr;
    game->enemyFighters = nullptr;
    peer.gameLog = game->fightLog;
    peer.gameDetail = game->fightDetail;
    peer.fightResult = game->fightResult;
    peer.statuses = std::move(statuses);
    peer.fightLog = fightLog;
    peer.fightDetail = fightDetail;
    peer.phases = std::move(phases);
    peer.handOvers = handOvers;
    peer.lastRoot = lastRoot_;
    peer.hpSeen[0] = hpSeen_[0];
    peer.hpSeen[1] = hpSeen_[1];
    peer.movesRound = movesRound_;
    peer.movesMade = movesMade_;
    // A moved-from vector has no guaranteed content, so both are emptied explicitly.
    statuses.clear();
    phases.clear();
    battle = nullptr;
}

void BattleFixture::usePeer(BattlePeer& peer) {
    if (activePeer_ == &peer) return;
    if (activePeer_) parkPeer(*activePeer_);
    GameData* game = GameData::getInstance();
    game->fightRunning = peer.fightRunning;
    game->fightMode = 1;
    game->battleLayer = peer.battleLayer;
    // Any teams still held are released before their pointers are overwritten; right after a park
    // both are null.
    if (game->ownFighters) game->ownFighters->release();
    if (game->enemyFighters) game->enemyFighters->release();
    game->ownFighters = peer.ownFighters;
    game->enemyFighters = peer.enemyFighters;
    // The game state owns the teams again, so the peer lets go of them and TearDown does not
    // release them a second time.
    peer.ownFighters = peer.enemyFighters = nullptr;
    game->fightLog = peer.gameLog;
    game->fightDetail = peer.gameDetail;
    game->fightResult = peer.fightResult;
    statuses = std::move(peer.statuses);
    fightLog = peer.fightLog;
    fightDetail = peer.fightDetail;
    phases = std::move(peer.phases);
    handOvers = peer.handOvers;
    lastRoot_ = peer.lastRoot;
    hpSeen_[0] = peer.hpSeen[0];
    hpSeen_[1] = peer.hpSeen[1];
    movesRound_ = peer.movesRound;
    movesMade_ = peer.movesMade;
    BattleOnlineController::install(&peer.controller);
    // A battle that has handed over stays out of the scene.
    if (peer.battleLayer == peer.layer.get() && peer.fightRunning) {
        scene()->addChild(peer.layer.get(), 0);
        battle = peer.layer.get();
        BattleContext::setCurrent(battle);
    }
    activePeer_ = &peer;
}

// The result is a separate object built from the encoded bytes, so the two peers share no record,
// and a field the codec does not carry is lost as it would be online.
std::shared_ptr<model::PlayData> BattleFixture::overTheWire(const std::shared_ptr<model::PlayData>& record) {
    std::shared_ptr<CodecOutput> out = CodecOutput::encode(record, -1);
    return CodecInput::decode<model::PlayData>(out->data, out->position, 0);
}

// The peer is switched in first so that the battle works on its own game state. A phase started by
// the record is read at once, while its tree is still queued and before another frame can run.
void BattleFixture::deliver(BattlePeer& to, const std::shared_ptr<model::PlayData>& record) {
    usePeer(to);
    ASSERT_NE(battle, nullptr) << "the peer's battle has ended";
    battle->oppPkDataCome(overTheWire(record));
    readPhaseIfNew();
}

BattleDialogStandIn* BattleFixture::lastDialog() const {
    return dialogs.empty() ? nullptr : dialogs.back().get();
}

bool BattleFixture::findSwap(std::pair<int, int>& from, std::pair<int, int>& to) const {
    return findLineSwap(battle, from, to);
}

// A fighter's HP already holds the phase's result while the attack tree is still queued. Skipping
// those moments keeps hpSeen_ at the values from before the phase, which readPhaseIfNew reports as
// hpBefore.
void BattleFixture::noteHp() {
    if (!battle || !battle->playerView() || !battle->enemyView()) return;
    if (battle->attackQueue() && !battle->attackQueue()->empty()) return;
    hpSeen_[0] = battle->playerView()->getHero()->getCurHp();
    hpSeen_[1] = battle->enemyView()->getHero()->getCurHp();
}

// The first queued action identifies a phase: as long as it is the one last seen, nothing is
// added, so calling this repeatedly gives one reading. The remembered pointer is only compared,
// never followed.
void BattleFixture::readPhaseIfNew() {
    if (!battle || !battle->attackQueue() || battle->attackQueue()->empty()) return;
    HeroShowAction* root = battle->attackQueue()->at<HeroShowAction>(0);
    if (root == lastRoot_) return;
    lastRoot_ = root;
    PhaseReading reading;
    HeroViewController* views[2] = {battle->playerView(), battle->enemyView()};
    for (int side = 0; side < 2; ++side) {
        reading.hpBefore[side] = hpSeen_[side];
        reading.hpAfter[side] = views[side]->getHero()->getCurHp();
        engine::Array* list = engine::Array::create();
        root->getHpChangeList(list, views[side]);
        for (engine::Object* object : *list) {
            // Losses count as negative: a loss of 200 and a gain of 50 give -150, which a test can
            // compare with hpAfter minus hpBefore.
            auto* value = static_cast<HpValueObject*>(object);
            reading.shownChange[side] +=
                value->getType() == HpValueObject::kLoss ? -value->getValue() : value->getValue();
        }
        reading.dodgeMask[side] = views[side]->dodgeMask;
        reading.criticalMask[side] = views[side]->criticalMask;
    }
    for (int kind = 1; kind <= 6; ++kind) reading.balls[kind - 1] = views[0]->ballNum(kind);
    reading.seed = battle->phaseSeed();
    reading.playerFirst = battle->getPlayerFirst();
    phases.push_back(reading);
}

// HP is noted before the frame because the frame may compute a phase and change it. The logs are
// copied only while the fight runs, so the last copy survives the hand-over.
void BattleFixture::stepFight() {
    noteHp();
    step(1, frameDt);
    ++framesPlayed;
    GameData* game = GameData::getInstance();
    if (game->fightRunning) {
        fightLog = game->fightLog;
        fightDetail = game->fightDetail;
    }
    if (!battle) return;
    readPhaseIfNew();
    if (statuses.empty() || statuses.back() != battle->getStatus()) statuses.push_back(battle->getStatus());
}

// Either a removed battle or a stopped fight counts as the end. playUntil tests this condition
// before its own null check, so a hand-over returns true.
bool BattleFixture::playToEnd(int maxFrames) {
    GameData* game = GameData::getInstance();
    return playUntil([this, game] { return !battle || !game->fightRunning; }, maxFrames);
}

// A pass of the loop counts as one towards maxFrames even when it makes a drag, which runs several
// frames through step without raising framesPlayed or updating the readers. A battle that vanishes
// before the condition holds gives false.
bool BattleFixture::playUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        if (!battle) return false;
        // A new round begins after each phase (the round counter restarts with every duel).
        if (static_cast<int>(phases.size()) != movesRound_) {
            movesRound_ = static_cast<int>(phases.size());
            movesMade_ = 0;
        }
        // The 0.3 second margin leaves room for the drag itself: at 1/30 second a two-cell drag
        // takes 1 + 5 frames, about 0.2 seconds. When no swap is found, an ordinary frame runs
        // instead.
        if (playMoves && movesMade_ < movesPerRound && battle->getStatus() == kStatusMove &&
            battle->boardInputAllowed() && !battle->isDragging() && battle->moveTimeLeft() > 0.3f) {
            std::pair<int, int> from, to;
            if (findSwap(from, to)) {
                ++movesMade_;
                drag({from, to});
                continue;
            }
        }
        if (battle->getStatus() == kStatusRevive && reviveChoice >= 0) {
            BattleDialogStandIn* dialog = lastDialog();
            // A dialog that has been closed has no parent, so an old revive dialog is not pressed
            // again; frames run until a new one opens.
            if (dialog && dialog->request.kind == BattleDialogKind::Relive && dialog->getParent()) {
                dialog->press(reviveChoice);
                continue;
            }
        }
        stepFight();
    }
    return done();
}

}  // namespace testing_support
