// The ten special skill types: what each does to the board and the status effect it leaves.
#include <algorithm>
#include <map>
#include <vector>

#include "battle/BallViewController.h"
#include "battle/BattleTutorial.h"
#include "battle/GameLayer.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "data/Numbers.h"
#include "data/Skill.h"
#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/base/Value.h"
#include "util/CustomerRandom.h"

namespace {

// Counted in frames of the target's clip: type 5 divides it by the target's frame rate, so at 20
// frames a second a ball turns after 0.5 s.
constexpr float kBlackenFrames = 10.0f;
// The kind type 5 writes into argB of the ball change node, the same field in which
// ballChangeAction puts its new kind.
constexpr int kBlackBall = 8;
constexpr int kRangedBall = 2;
// The tutorial's blackening always takes this ball.
constexpr int kTutoBlackColumn = 0;
constexpr int kTutoBlackRow = 3;

// Filled by the chosen type in specialAction and handed to makeStatusLayer once, after the switch.
// What param1, param2 and data mean depends on the type: a corner, a count, whole seconds, cell
// texts, row numbers or the balls themselves.
struct StatusPlan {
    float seconds = 0.0f;
    int param1 = 0;
    int param2 = 0;
    engine::Array* data = nullptr;
};

// A dissolve node of the player's board for balls a skill took, counted `multiplier` times each
// (negative counts subtract), with no combo.
HeroShowAction* dissolveNode(BoardFighter* player, engine::Array* balls, int kind, int multiplier,
                             float delay) {
    HeroShowAction* node = HeroShowAction::generateHeroAction(kShowBallDis, player);
    node->balls.reset(balls);
    node->ballKind = kind;
    node->comboAdd = 0;
    node->ballMultiplier = multiplier;
    node->comboMultiplier = multiplier;
    node->delay = delay;
    return node;
}

// One node for each ball, because a dissolve node holds a single kind and the balls of the list
// may differ in kind. Every node gets the same multiplier and delay, so they play together.
HeroShowAction* dissolveEach(BoardFighter* player, const std::vector<BallViewController*>& balls,
                             int multiplier, float delay, HeroShowAction* into) {
    for (BallViewController* ball : balls) {
        engine::Array* one = engine::Array::create();
        one->addObject(ball);
        into->addChildActionForHero(dissolveNode(player, one, ball->kind, multiplier, delay));
    }
    return into;
}

// Up to n balls of the list drawn through rilo_lrand48, each taken out of the list.
std::vector<BallViewController*> drawBalls(engine::Array* list, int n) {
    std::vector<BallViewController*> drawn;
    // Ends early when the list runs out: 5 wanted from 3 balls gives 3. With n zero or negative
    // nothing is drawn.
    while (static_cast<int>(drawn.size()) < n && list && !list->empty()) {
        const int index = rilo_lrand48Index(static_cast<int>(list->count()));
        auto* ball = list->at<BallViewController>(static_cast<std::size_t>(index));
        // Holds the ball while the list drops its own reference.
        engine::Retained<BallViewController> keep(ball);
        list->removeObjectAtIndex(static_cast<std::size_t>(index));
        if (ball) drawn.push_back(ball);
    }
    return drawn;
}

// int(x x 100) >= a draw of 0 to 99.
bool chance(float x, CustomerRandom& random) {
    // The comparison includes equality: x 0.5 gives 50 and passes the draws 0 to 50, and x 1
    // passes every draw.
    return truncateToInt(x * 100.0f) >= random.rand_int(100);
}

// Column first, then row: column 3, row 1 becomes "3,1".
std::string cellText(int column, int row) {
    return engine::formatString("%d,%d", column, row);
}

}  // namespace

// The chosen type takes or changes balls at once, adds the nodes that show it to `all` and fills
// the plan; the status node then follows for all types alike. The guard lets the skill work only
// for the side its special type belongs to. Past the switch the result is never null, even when no
// ball was hit, since the status node is in it.
HeroShowAction* SkillViewController::specialAction(int type, HeroViewController* target, float x, float x1) {
    GameLayer* layer = GameLayer::current();
    if (!layer || !owner || !target || !needShowSkillStatusAni()) return nullptr;
    // A generator of its own, seeded with the time: the battle's generator never moves here.
    CustomerRandom random;
    // Types 4, 5 and 9 do not use this generator for their balls: drawBalls goes through
    // rilo_lrand48.
    random.seed = static_cast<uint32_t>(engine::Clock::get().wallTime().seconds);
    BoardFighter* player = layer->playerFighter();
    // Falls back to 1, a plain count, when the board has no player fighter.
    const int doubled = player ? player->ballDisAddEffect() : 1;
    HeroShowAction* all = HeroShowAction::generateCombinHeroShowAction(nullptr);
    StatusPlan plan;
    plan.data = engine::Array::create();
    auto take = [&](BallViewController* ball) { layer->takeBallForRefill(ball); };

    switch (type) {
        // A block of four by four cells. The corner is drawn from columns 0 to 2 and rows 0 to 1,
        // so the block reaches at most column 5 and row 4.
        case 1: {
            const int corner = random.rand_int(3);
            const int bottom = random.rand_int(2);
            // Balls are grouped so that each kind gets one dissolve node; the map also fixes the
            // order of the nodes by kind.
            std::map<int, engine::Array*> byKind;
            for (int column = corner; column < corner + 4; ++column)
                for (int row = bottom; row < bottom + 4; ++row) {
                    BallViewController* ball = layer->ballAt(column, row);
                    // The draw comes last, so only a ball that can dissolve uses up a number of
                    // the generator.
                    if (!ball || !ball->canbeDis() || !chance(x, random)) continue;
                    // A reference to the map's own entry: a new kind starts as null and its array
                    // is stored in place.
                    engine::Array*& group = byKind[ball->kind];
                    if (!group) group = engine::Array::create();
                    group->addObject(ball);
                    take(ball);
                }
            for (const auto& entry : byKind)
                all->addChildActionForHero(dissolveNode(player, entry.second, entry.first, doubled, 0.8f));
            plan.seconds = 2.0f;
            plan.param1 = corner;
            plan.param2 = bottom;
            break;
        }
        // Touches no ball: only a status of x seconds with a random number from 0 to 4.
        case 2:
            plan.seconds = x;
            plan.param1 = random.rand_int(5);
            break;
        // Status only. It lasts x seconds while param1 keeps the whole part: 3.5 gives 3.
        case 3:
        case 10:
            plan.seconds = x;
            plan.param1 = truncateToInt(x);
            break;
        // Removes int(x) balls, type 4 from all that can dissolve, type 9 only from kRangedBall.
        case 4:
        case 9: {
            engine::Array* list = layer->dissolvableBalls();
            if (type == 9) {
                engine::Array* ranged = engine::Array::create();
                for (engine::Object* object : *list)
                    if (auto* ball = dynamic_cast<BallViewController*>(object);
                        ball && ball->kind == kRangedBall)
                        ranged->addObject(ball);
                // Narrowed before the draw, so balls of other kinds use up none of the x draws.
                list = ranged;
            }
            const std::vector<BallViewController*> drawn = drawBalls(list, truncateToInt(x));
            for (BallViewController* ball : drawn) {
                if (type == 4)
                    plan.data->addObject(engine::String::create(cellText(ball->ballColumn, ball->ballRow)));
                take(ball);
            }
            // The multiplier of -1 makes each lost ball subtract from the player's count instead
            // of adding to it.
            dissolveEach(player, drawn, -1, type == 9 ? 0.5f : 0.0f, all);
            plan.seconds = 2.0f;
            plan.param1 = truncateToInt(x);
            break;
        }
        // Here x1 is the number of balls and x the seconds. The balls stay on the board and change
        // kind, so none goes through take.
        case 5: {
            engine::Array* list = layer->dissolvableBalls();
            std::vector<BallViewController*> chosen;
            BallViewController* fixed = layer->ballAt(kTutoBlackColumn, kTutoBlackRow);
            if (BattleTutorial::current()->inTutorial() && fixed && list->containsObject(fixed)) {
                chosen.push_back(fixed);
                // Taken out of the list so that the draw below cannot choose it a second time.
                list->removeObject(fixed);
            }
            const int wanted = truncateToInt(x1);
            // The tutorial's ball counts towards the total: 3 wanted leaves 2 to draw.
            for (BallViewController* ball : drawBalls(list, wanted - static_cast<int>(chosen.size())))
                chosen.push_back(ball);
            for (BallViewController* ball : chosen) {
                HeroShowAction* change = HeroShowAction::generateHeroAction(kShowBallChange, target);
                change->ball = ball;
                change->argB = kBlackBall;
                const float rate = target->getFrameRate();
                change->delay = rate > 0.0f ? kBlackenFrames / rate : 0.0f;
                all->addChildActionForHero(change);
                plan.data->addObject(ball);
            }
            plan.seconds = x;
            plan.param1 = truncateToInt(x);
            break;
        }
        case 6: {
            // Works only on the player's fighter; for a target of the other side no ball is
            // touched and no status is shown.
            if (target->getSide() != 0) return nullptr;
            // The cap is what lets the loop below end: it collects different rows, and there are
            // no more than kRows of them.
            const int rows = std::min(truncateToInt(x1), GameLayer::kRows);
            std::vector<int> chosen;
            while (static_cast<int>(chosen.size()) < rows) {
                const int row = random.rand_int(GameLayer::kRows);
                if (std::find(chosen.begin(), chosen.end(), row) == chosen.end()) chosen.push_back(row);
            }
            std::vector<BallViewController*> taken;
            for (int row : chosen) {
                // The row is recorded for the status even when none of its balls passes the
                // chance.
                plan.data->addObject(engine::Integer::create(row));
                for (int column = 0; column < GameLayer::kColumns; ++column) {
                    BallViewController* ball = layer->ballAt(column, row);
                    if (!ball || !ball->canbeDis() || !chance(x, random)) continue;
                    taken.push_back(ball);
                    take(ball);
                }
            }
            // For the player's skill each ball counts double, times the player's own multiplier: 2
            // x 1 gives 2.
            dissolveEach(player, taken, owner->getSide() == 0 ? 2 * doubled : 0, 0.5f, all);
            plan.seconds = 1.5f;
            plan.param1 = truncateToInt(x);
            break;
        }
        case 7: {
            // Capped at the number of cells, since the loop below looks for different ones and
            // could not finish with more.
            const int count = std::min(truncateToInt(x), GameLayer::kColumns * GameLayer::kRows);
            std::vector<BoardCellIndex> cells;
            while (static_cast<int>(cells.size()) < count) {
                BoardCellIndex cell;
                cell.column = random.rand_int(GameLayer::kColumns);
                cell.row = random.rand_int(GameLayer::kRows);
                if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
            }
            std::vector<BallViewController*> taken;
            // A chosen cell is passed by both its row and its column, and crosses can overlap.
            // Counting each ball once therefore rests on take leaving a ball that ballAt or
            // canbeDis then refuses.
            auto consider = [&](int column, int row) {
                BallViewController* ball = layer->ballAt(column, row);
                if (!ball || !ball->canbeDis()) return;
                taken.push_back(ball);
                take(ball);
            };
            for (const BoardCellIndex& cell : cells) {
                plan.data->addObject(engine::String::create(cellText(cell.column, cell.row)));
                for (int column = 0; column < GameLayer::kColumns; ++column) consider(column, cell.row);
                for (int row = 0; row < GameLayer::kRows; ++row) consider(cell.column, row);
            }
            dissolveEach(player, taken, doubled, 0.8f, all);
            plan.seconds = 3.0f;
            plan.param1 = count;
            break;
        }
        case 8: {
            std::vector<BallViewController*> taken;
            // Rows 0 and 1 are spared; everything above that can dissolve goes, with a multiplier
            // of 0.
            for (int row = 2; row < GameLayer::kRows; ++row)
                for (int column = 0; column < GameLayer::kColumns; ++column) {
                    BallViewController* ball = layer->ballAt(column, row);
                    if (!ball || !ball->canbeDis()) continue;
                    taken.push_back(ball);
                    take(ball);
                }
            dissolveEach(player, taken, 0, 0.8f, all);
            plan.seconds = x;
            plan.param1 = truncateToInt(x);
            break;
        }
        // An unknown type ends here without a status node.
        default:
            return nullptr;
    }

    // Added after the nodes of the balls. It carries x as given, while the layer gets the figures
    // the type put into the plan.
    HeroShowAction* status = HeroShowAction::generateHeroAction(kShowStatus, target);
    status->value = x;
    status->statusLayer.reset(makeStatusLayer(target, plan.seconds, plan.param1, plan.param2, plan.data));
    all->addChildActionForHero(status);
    return all;
}
