// The host's automatic player of a chapter fight: the board planner on small boards whose best drag
// is known, and the sample's first chapter fight played by the real host at start times spread over
// a day, each of which must end in a win.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "battle/BoardRuns.h"
#include "host/autoplay/BoardPlanner.h"
#include "tests/host/HostRun.h"
#include "tests/support/TempDir.h"

namespace {

using autoplay::KindCounts;
using autoplay::PlanBoard;
using autoplay::PlanCell;
using autoplay::PlannedDrag;
using Cells = std::vector<std::pair<int, int>>;

// Rows from the top (row 4) down to row 0, one character a column: '1' to '5' a plain ball, 'a' to
// 'e' an iced ball of kind 1 to 5 (matches and falls, cannot be picked or dragged over), 'B' a
// block (kind 6: never matches, picked or moved).
PlanBoard boardOf(const std::vector<std::string>& rows) {
    PlanBoard board{};
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardColumns; ++c) {
            const char ch = rows[static_cast<std::size_t>(kBoardRows - 1 - r)][static_cast<std::size_t>(c)];
            PlanCell& cell = board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (ch >= '1' && ch <= '5') {
                cell = {ch - '0', true, true, true};
            } else if (ch >= 'a' && ch <= 'e') {
                cell = {ch - 'a' + 1, true, false, true};
            } else {
                cell = {6, false, false, false};
            }
        }
    return board;
}

int groupsAfter(const PlanBoard& board, const Cells& drag, KindCounts* ballsOut = nullptr) {
    int groups = 0;
    KindCounts balls{};
    autoplay::resolveBoard(autoplay::dragResult(board, drag), groups, balls);
    if (ballsOut) *ballsOut = balls;
    return groups;
}

// Every step enters a neighbouring cell (diagonals too) holding a ball that can be dragged over, and
// the picked ball can be picked.
void expectDraggable(const PlanBoard& board, const Cells& cells) {
    ASSERT_GE(cells.size(), 2u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& cell = cells[i];
        ASSERT_TRUE(cell.first >= 0 && cell.first < kBoardColumns && cell.second >= 0 && cell.second < kBoardRows);
        EXPECT_TRUE(board[static_cast<std::size_t>(cell.first)][static_cast<std::size_t>(cell.second)].selectable)
            << "step " << i << " at " << cell.first << "," << cell.second;
        if (i == 0) continue;
        const int dc = std::abs(cell.first - cells[i - 1].first), dr = std::abs(cell.second - cells[i - 1].second);
        EXPECT_TRUE(dc <= 1 && dr <= 1 && dc + dr > 0) << "step " << i;
    }
}

struct PlanCase {
    const char* name;
    std::vector<std::string> rows;
    KindCounts round;  // the round's balls so far
    int maxSteps;
    int groups;        // of the best drag; 0: no drag
    KindCounts balls;  // dissolved by it
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class BoardPlannerCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BoardPlannerCases, PicksTheDragWorthMost) {
    const PlanCase& c = GetParam();
    const PlanBoard board = boardOf(c.rows);
    const PlannedDrag drag = autoplay::planDrag(board, c.round, c.maxSteps);
    if (c.groups == 0) {
        EXPECT_TRUE(drag.cells.empty()) << drag.cells.size() << " cells";
        return;
    }
    ASSERT_FALSE(drag.cells.empty());
    EXPECT_LE(static_cast<int>(drag.cells.size()) - 1, c.maxSteps);
    expectDraggable(board, drag.cells);
    EXPECT_EQ(drag.groups, c.groups);
    EXPECT_EQ(drag.balls, c.balls);
    // The planner's account is what the drag leaves on the board.
    KindCounts balls{};
    EXPECT_EQ(groupsAfter(board, drag.cells, &balls), c.groups);
    EXPECT_EQ(balls, c.balls);
}

const KindCounts kNone{};
const KindCounts kMeleeHeld{0, 6, 3, 3, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardPlannerCases,
    ::testing::Values(
        // One swap in the bottom row makes three melee balls.
        PlanCase{"one_swap", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "1121BB"}, kNone, 1, 1, {0, 3, 0, 0, 0, 0}},
        // The same line, but the ball to move sits behind an iced one: nothing can be dragged.
        PlanCase{"ice_in_the_way", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "1b11BB"}, kNone, 5, 0, {}},
        PlanCase{"plain_in_the_way", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "1211BB"}, kNone, 5, 1, {0, 3, 0, 0, 0, 0}},
        // An iced ball still matches by its colour.
        PlanCase{"iced_ball_matches", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "a121BB"}, kNone, 1, 1, {0, 3, 0, 0, 0, 0}},
        // A melee ball two steps from its line: out of reach in one step, reached in two.
        PlanCase{"out_of_reach", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "12311B"}, kNone, 1, 0, {}},
        PlanCase{"two_steps", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "12311B"}, kNone, 2, 1, {0, 3, 0, 0, 0, 0}},
        // The only way in is a diagonal swap.
        PlanCase{"diagonal", {"BBBBBB", "BBBBBB", "BBBBBB", "BBB1BB", "112BBB"}, kNone, 1, 1, {0, 3, 0, 0, 0, 0}},
        // A melee line or a defence-up line: melee.
        PlanCase{"melee_first", {"BBBBBB", "BBBBBB", "5525BB", "BBBBBB", "1121BB"}, kNone, 1, 1, {0, 3, 0, 0, 0, 0}},
        // A melee line or one swap making two lines at once: with no melee yet this round the melee
        // line, once the round holds melee the two lines (two combos).
        PlanCase{"first_melee_of_the_round", {"BBBBBB", "1121BB", "BBBBBB", "334BBB", "443BBB"}, kNone, 1, 1,
                 {0, 3, 0, 0, 0, 0}},
        PlanCase{"combos_once_melee_is_held", {"BBBBBB", "1121BB", "BBBBBB", "334BBB", "443BBB"}, kMeleeHeld, 1, 2,
                 {0, 0, 0, 3, 3, 0}},
        // The line's dissolve lets the balls above fall into a second line (the block stays, the
        // ball above it falls past): two groups from one swap.
        PlanCase{"cascade", {"BBBBBB", "BBBBBB", "BB3BBB", "33BBBB", "2252BB"}, kMeleeHeld, 1, 2, {0, 0, 3, 3, 0, 0}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(BoardPlanner, CountsGroupsAsTheDissolveGathersThem) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int groups;
        KindCounts balls;
    };
    const Case cases[] = {
        // An L of one kind: two lines that touch are one group.
        {"l_shape", {"BBBBBB", "BBBBBB", "1BBBBB", "1BBBBB", "111BBB"}, 1, {0, 5, 0, 0, 0, 0}},
        // Two lines of one kind apart: two groups.
        {"apart", {"BBBBBB", "BBBBBB", "BBBBBB", "BBB222", "222BBB"}, 2, {0, 0, 6, 0, 0, 0}},
        // A line of five counts its five balls once.
        {"five", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "33333B"}, 1, {0, 0, 0, 5, 0, 0}},
        // Blocks never match; a new ball's kind is not known, so it makes no line.
        {"blocks", {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBB44B"}, 0, {}},
    };
    for (const Case& c : cases) {
        int groups = -1;
        KindCounts balls{};
        autoplay::resolveBoard(boardOf(c.rows), groups, balls);
        EXPECT_EQ(groups, c.groups) << c.name;
        EXPECT_EQ(balls, c.balls) << c.name;
    }
}

// The first chapter fight of the sample through the real host: the game booted on a fresh data
// directory, the starting hero confirmed, the fight started through the gateway and answered by the
// emulated server, every drag played through the touch dispatcher on the GL-drawn battle. The board
// follows the clock, so each start time is another fight; each must be won.
class FirstChapterFight : public ::testing::TestWithParam<long> {};

TEST_P(FirstChapterFight, IsWon) {
    testing_support::TempDir dir;
    // The fight ends near frame 3000; the bound leaves it room and stops a player that stalls.
    const host_test::HostRun run =
        host_test::runHost("--scene fight --frame-size 320x480 --frames 6000 --start-time " +
                           std::to_string(GetParam()) + " --data " + dir.file("data") + " --keystore " +
                           dir.file("data.keys"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\nfight: area 1, chapter 0\n"), std::string::npos) << run.out;
    // [key, result, main hero gid, its HP, log, detail]
    const std::size_t completion = run.out.find("\nfight: completion [");
    ASSERT_NE(completion, std::string::npos) << run.out;
    const std::size_t keyEnd = run.out.find("\", ", completion);
    ASSERT_NE(keyEnd, std::string::npos);
    EXPECT_EQ(run.out.compare(keyEnd, 12, "\", 1, 1001, "), 0) << run.out.substr(completion, 80);
    EXPECT_NE(run.out.find("\nfight: result 1, result screen at frame "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("the revive is refused"), std::string::npos) << run.out;
    // Both enemies beaten: two rounds at least, the last one closing the fight without a terminator.
    EXPECT_NE(run.out.find("\nfight: round 2 "), std::string::npos) << run.out;
}

// Midnight to midnight, every three hours, and odd seconds between.
INSTANTIATE_TEST_SUITE_P(StartTimes, FirstChapterFight,
                         ::testing::Values(1700000000L, 1700010800L, 1700021600L, 1700032400L, 1700043200L,
                                           1700054000L, 1700064800L, 1700075600L, 1700000400L, 1700012345L,
                                           1700047000L, 1700086399L));

}  // namespace
