#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/BoardFighter.h"
#include "battle/GameLayer.h"
#include "data/AreaConfig.h"
#include "engine/base/Geometry.h"
#include "tests/support/ScreenFixture.h"
#include "util/CustomerRandom.h"

namespace testing_support {

// The player's fighter as the board sees it, recording what the board does to it.
class FakeFighter : public BoardFighter {
public:
    int ballDisAddEffect() const override { return doubled ? 2 : 1; }
    float ballDisTime(int) const override { return disTime; }
    int getTypeBall() const override { return forcedKind; }
    void changeBallNum(int kind, int amount) override {
        if (kind >= 0 && kind < 7) counts[kind] += amount;
    }
    int ballNum(int kind) const override { return kind >= 0 && kind < 7 ? counts[kind] : 0; }
    // Two SP for every three combos.
    int spGet(int combo) const override { return combo * 2 / 3; }
    std::vector<BoardShapeSkill*> skillsWaitingForShape() override { return waiting; }

    bool doubled = false;
    float disTime = 0.3f;
    int forcedKind = 0;
    int counts[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<BoardShapeSkill*> waiting;
};

// The battle layer with its HUD calls recorded.
class RecordingBattle : public GameLayer {
public:
    void showCombomAni(int index, bool doubled, const engine::Point& at) override {
        combos.emplace_back(index, doubled);
        GameLayer::showCombomAni(index, doubled, at);
    }
    void spChange(int amount, HeroViewController* fighter, int op) override {
        spGains.push_back(amount);
        GameLayer::spChange(amount, fighter, op);
    }
    void updateSingleSkillIcon(BoardShapeSkill* skill) override {
        refreshedIcons.push_back(skill);
        GameLayer::updateSingleSkillIcon(skill);
    }
    std::vector<std::pair<int, bool>> combos;
    std::vector<int> spGains;
    std::vector<BoardShapeSkill*> refreshedIcons;
};

// A battle on the screen harness: the fight running in chapter mode, the built package, the battle
// layer made in the scene with a seeded generator and the fake fighter, the board written and read
// as rows of text (row 4 first), drags from cell to cell through the touch dispatcher.
//
// Cells: '1' to '5' plain balls, 'a' to 'e' iced balls of kinds 1 to 5, 'A' to 'E' black balls of
// kinds 1 to 5, '#' a block (kind 6), '.' no ball (it waits in the recycled-ball list).
class BattleFixture : public ScreenFixture {
public:
    static constexpr int kBattlePriority = -1201000;

protected:
    BattleFixture() = default;
    explicit BattleFixture(Options options) : ScreenFixture(options) {}
    void SetUp() override;
    void TearDown() override;

public:
    // A chapter row from JSON with that "blocks" text, made the current chapter.
    ChapterConfig* useChapterBlocks(const std::string& blocks);
    // The battle layer built with a generator of that seed, in the scene.
    RecordingBattle* makeBattle(uint32_t seed);
    // Removes the battle from the scene.
    void dropBattle();
    // The initial drop played out, then the move phase with time left.
    void dropIn(float moveTime = 30.0f);
    // The frame length of drags, drops and waits.
    double frameDt = kFrame;
    // Writes the board; every ball ends still and visible in its cell.
    void setBoard(const std::vector<std::string>& rows);
    std::vector<std::string> boardRows() const;

    static engine::Point cellCentre(int column, int row);
    // Down on the first cell, through every later one (a few frames each, so flights end), up on the
    // last.
    void drag(const std::vector<std::pair<int, int>>& cells, bool lift = true);
    // Frames until the layer's status is `status`, at most `maxFrames`; false when it never was.
    bool stepUntilStatus(int status, int maxFrames);
    // Every status seen after each frame, repeats dropped, until `status` or `maxFrames`.
    std::vector<int> statusesUntil(int status, int maxFrames);
    // Names of the effects played since set-up.
    std::vector<std::string> effectsPlayed() const;
    // Draws made on the battle generator since the seed it was given (-1 beyond 1,000,000).
    int drawsMade() const;

    RecordingBattle* battle = nullptr;
    CustomerRandom* random = nullptr;
    FakeFighter fighter;
    uint32_t seedGiven = 0;

private:
    engine::Retained<ChapterConfig> keepChapter_;
};

}  // namespace testing_support
