#include "tests/support/BattleFixture.h"

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "data/AreaConfig.h"
#include "engine/platform/AudioEngine.h"
#include "tests/support/JsonConfig.h"
#include "util/AudioManager.h"

namespace testing_support {

void BattleFixture::SetUp() {
    ScreenFixture::SetUp();
    GameData* game = GameData::getInstance();
    game->fightRunning = true;
    game->fightMode = 0;
    game->setCurrentChapter(nullptr);
}

void BattleFixture::TearDown() {
    if (battle) battle->removeFromParentAndCleanup(true);
    battle = nullptr;
    if (random) random->release();
    random = nullptr;
    GameData::getInstance()->setCurrentChapter(nullptr);
    ScreenFixture::TearDown();
}

ChapterConfig* BattleFixture::useChapterBlocks(const std::string& blocks) {
    Json::Value row;
    row["id"] = 7;
    row["gid"] = 7;
    row["blocks"] = blocks;
    Json::StreamWriterBuilder writer;
    ChapterConfig* chapter = ChapterConfig::generateByAmf(amf(Json::writeString(writer, row)));
    EXPECT_NE(chapter, nullptr);
    keepChapter_.reset(chapter);
    GameData::getInstance()->setCurrentChapter(chapter);
    return chapter;
}

void BattleFixture::dropBattle() {
    if (battle) battle->removeFromParentAndCleanup(true);
    battle = nullptr;
    step();
}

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

void BattleFixture::dropIn(float moveTime) {
    EXPECT_TRUE(stepUntilStatus(kStatusJoining, 400)) << "the initial drop never ended";
    battle->setMoveTimeLeft(moveTime);
    battle->chageStatus(kStatusMove);
    step(1, frameDt);
}

void BattleFixture::setBoard(const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 5u);
    engine::Array* recycled = battle->recycledBalls();
    for (int row = 0; row < GameLayer::kRows; ++row) {
        const std::string& text = rows[static_cast<std::size_t>(GameLayer::kRows - 1 - row)];
        ASSERT_EQ(text.size(), 6u) << text;
        for (int column = 0; column < GameLayer::kColumns; ++column) {
            const char c = text[static_cast<std::size_t>(column)];
            engine::Retained<BallViewController> ball(battle->ballAt(column, row));
            if (!ball) {
                ASSERT_FALSE(recycled->empty()) << "no ball left for " << column << "," << row;
                ball.reset(recycled->at<BallViewController>(0));
                recycled->removeObjectAtIndex(0);
            }
            ball->blockLife = 0;
            ball->locked = false;
            ball->changePending = false;
            ball->visited = false;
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
    return engine::Point((column + 0.5f) * 52 + 4, (row + 0.5f) * 52 + 5);
}

void BattleFixture::drag(const std::vector<std::pair<int, int>>& cells, bool lift) {
    if (cells.empty()) return;
    const int id = touches.begin(cellCentre(cells[0].first, cells[0].second));
    step(1, frameDt);
    const int flightFrames = static_cast<int>(0.15 / frameDt) + 1;
    for (std::size_t i = 1; i < cells.size(); ++i) {
        touches.move(id, cellCentre(cells[i].first, cells[i].second));
        step(flightFrames, frameDt);
    }
    if (lift) touches.end(id);
}

bool BattleFixture::stepUntilStatus(int status, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (battle->getStatus() == status) return true;
        step(1, frameDt);
    }
    return battle->getStatus() == status;
}

std::vector<int> BattleFixture::statusesUntil(int status, int maxFrames) {
    std::vector<int> seen{battle->getStatus()};
    for (int frame = 0; frame < maxFrames && seen.back() != status; ++frame) {
        step(1, frameDt);
        if (battle->getStatus() != seen.back()) seen.push_back(battle->getStatus());
    }
    return seen;
}

std::vector<std::string> BattleFixture::effectsPlayed() const {
    std::vector<std::string> names;
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
        if (event.call == "playEffect") {
            const std::string folder = riloAudio::AudioManager::kSoundFolder;
            names.push_back(event.name.rfind(folder, 0) == 0 ? event.name.substr(folder.size()) : event.name);
        }
    return names;
}

int BattleFixture::drawsMade() const {
    CustomerRandom copy;
    copy.seed = seedGiven;
    for (int n = 0; n <= 1000000; ++n) {
        if (copy.seed == random->seed) return n;
        copy.rand_int();
    }
    return -1;
}

}  // namespace testing_support
