// One whole battle frame, headless (the layer's update, the scheduler, the clip stages, the show tree
// and the draw lists without GL), in four states: the idle move phase, a drag that keeps swapping
// two balls so their runs shake, a frame that refills all 30 cells, and a burst of six floating
// labels. Each reports the mean and p99 of its frames in CPU time, with the ratio to a baseline
// measured in the same run: one frame of an empty scene. Also the spike of computing one
// attack phase (time and nodes made), the same with three queued skills per side, and a whole battle
// in simulated frames per second of CPU time.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "battle/SkillActionView.h"
#include "bench/BenchEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "data/Skill.h"
#include "data/GameConfig.h"
#include "tools/configpack/ConfigSource.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "util/CustomerRandom.h"

using namespace engine;

namespace {

// Builds a real battle layer in the Battle fixture, drives it frame by frame on a virtual clock
// and turns the CPU time of single frames into counters. A typical benchmark calls build, runs
// until the move phase, prepares its case and adds samples to Battle::frames, which report sorts
// and sums up. The teams and the running flag live in the GameData singleton, so the fixture must
// clear the teams when it goes. The empty-scene benchmark is registered first because the others
// divide by the mean it leaves in g_baselineMicros.
constexpr double kFrameBudgetMicros = 16700.0;

// Side 0 goes into the own team, side 1 into the enemy's. The hero starts at full health with an
// empty skill list, which the benchmark with skills fills later. It is returned unretained, so an
// array must take it before the pool is drained.
Hero* fighterRecord(int side, float attack, int hp) {
    Hero* hero = Hero::create();
    hero->setCurSide(side);
    hero->setLevel(10);
    hero->setGid(side == 0 ? 7 : 9);
    hero->setCType(1);
    hero->setBaseAttack1(attack);
    hero->setBaseAttack2(attack);
    hero->setBaseAttack3(attack);
    hero->setTotalHp(hp);
    hero->setCurHp(hp);
    hero->setMaxReHp(hp);
    hero->setTotalSp(100);
    hero->setAttFrame1(12);
    hero->setAttFrame2(12);
    hero->setAttFrame3(12);
    hero->setAniName("var/animation/hero/ani/1011");
    hero->setSkillList(Array::create());
    return hero;
}

struct Battle {
    std::shared_ptr<VirtualClock> clock = startBenchEngine();
    Retained<CustomerRandom> random;
    Retained<GameLayer> layer;
    std::vector<double> frames;  // microseconds, of the frames timed by timedFrame

    Battle() {
        Director::getInstance()->runWithScene(Scene::create());
        FileUtils::getInstance().setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
        registerMovieClipStageLoader();
        // new already holds one reference and the Retained adds its own; the release leaves the
        // Retained as the only owner.
        auto* r = new CustomerRandom();
        random.reset(r);
        r->release();
        AutoreleasePool::getInstance().drain();
    }
    ~Battle() {
        drop();
        GameData* game = GameData::getInstance();
        // The singleton outlives this fixture: the pointers are nulled so that the next fixture's
        // build does not release the same arrays again.
        for (Array** team : {&game->ownFighters, &game->enemyFighters}) {
            if (*team) (*team)->release();
            *team = nullptr;
        }
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        // Cleared last, after the layer and the Director are done with, and while the clock member
        // still exists.
        Clock::install(nullptr);
    }
    // Leaves layer null, so a second call does nothing; build and the destructor rely on that.
    void drop() {
        if (layer) layer->removeFromParentAndCleanup(true);
        layer.reset();
    }

    // A chapter fight of one strong hero against `enemies` soldiers, the move time given.
    GameLayer* build(uint32_t seed, float moveTime, int enemies = 1) {
        drop();
        GameData* game = GameData::getInstance();
        game->fightRunning = true;
        game->fightMode = 0;
        game->moveTimeBonus = moveTime;
        auto team = [](std::vector<Hero*> heroes) {
            Array* list = Array::create();
            for (Hero* hero : heroes) list->addObject(hero);
            // The list comes from create, so without this reference a pool drain would free the
            // team while GameData still points to it. The next build or the destructor gives the
            // reference back.
            list->retain();
            return list;
        };
        for (Array** old : {&game->ownFighters, &game->enemyFighters})
            if (*old) (*old)->release();
        game->ownFighters = team({fighterRecord(0, 300, 5000)});
        std::vector<Hero*> foes;
        for (int i = 0; i < enemies; ++i) foes.push_back(fighterRecord(1, 10, 400));
        game->enemyFighters = team(foes);
        // Seeded afresh before the layer gets the generator, so the same seed starts each battle
        // from the same random sequence.
        random->seed = seed;
        layer.reset(GameLayer::create(-1201000));
        Director::getInstance()->getRunningScene()->addChild(layer.get());
        layer->initWithRandom(random.get());
        return layer.get();
    }

    // The clock and the Director must move by the same sixtieth of a second, or code reading one
    // would drift from code stepped by the other.
    void frame() {
        clock->advance(1.0 / 60);
        Director::getInstance()->step(1.0f / 60);
    }
    void timedFrame() {
        const double start = threadCpuMicros();
        frame();
        frames.push_back(threadCpuMicros() - start);
    }
    // Frames until the layer's status is `status` (at most `bound`).
    bool until(int status, int bound = 60 * 60) {
        // The status is tested before each step, so a layer already there runs no frame. The
        // default bound of 3600 frames is one simulated minute; a status reached on the last frame
        // still counts, through the return below.
        for (int i = 0; i < bound && layer->getStatus() != status; ++i) frame();
        return layer->getStatus() == status;
    }

    // An adjacent pair of movable balls of different kinds, the first in board order.
    bool anySwap(BoardCellIndex& from, BoardCellIndex& to) const {
        // The partner sits in column c + 1, so the scan stops one column early. Pairs within one
        // column are not tried, and when no pair is found from and to stay as they were.
        for (int c = 0; c + 1 < GameLayer::kColumns; ++c)
            for (int r = 0; r < GameLayer::kRows; ++r) {
                BallViewController* a = layer->ballAt(c, r);
                BallViewController* b = layer->ballAt(c + 1, r);
                if (a && b && a->canBeSelect() && b->canBeSelect() && a->kind != b->kind) {
                    from = {c, r};
                    to = {c + 1, r};
                    return true;
                }
            }
        return false;
    }
};

Point centre(const BoardCellIndex& cell) {
    return BallViewController::cellCentre(cell.column, cell.row);
}

// Mean and p99 of the timed frames, against the baseline's mean and the frame budget.
void report(benchmark::State& state, std::vector<double> frames, double baselineMicros) {
    // Without samples there are no counters: the mean would divide by zero and size() - 1 below
    // would wrap.
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames) sum += f;
    const double mean = sum / static_cast<double>(frames.size());
    // With 200 sorted samples the index is 200 * 99 / 100 = 198, the second largest; with 50 it is
    // 49, the largest, so short runs report their worst frame.
    const double p99 = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["mean_us"] = mean;
    state.counters["p99_us"] = p99;
    state.counters["p99_budget_%"] = 100.0 * p99 / kFrameBudgetMicros;
    if (baselineMicros > 0) state.counters["x_baseline"] = mean / baselineMicros;
}

// Stays 0 when a filter leaves the baseline benchmark out, and report then adds no x_baseline. The
// library may call the baseline several times while it settles the iteration count; each call
// overwrites the value.
double g_baselineMicros = 0;

void BM_Baseline_EmptySceneFrame(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) battle.timedFrame();
    std::vector<double> frames = battle.frames;
    double sum = 0;
    for (double f : frames) sum += f;
    g_baselineMicros = frames.empty() ? 0 : sum / static_cast<double>(frames.size());
    report(state, frames, 0);
}
BENCHMARK(BM_Baseline_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleMovePhaseFrame(benchmark::State& state) {
    Battle battle;
    // The huge move time keeps the phase from running out while its frames are timed.
    battle.build(1, 1.0e6f);
    if (!battle.until(kStatusMove)) state.SkipWithError("no move phase");
    for (auto _ : state) battle.timedFrame();
    report(state, battle.frames, g_baselineMicros);
}
BENCHMARK(BM_IdleMovePhaseFrame)->Unit(benchmark::kMicrosecond);

void BM_DragWithShakingRunsFrame(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(2, 1.0e6f);
    if (!battle.until(kStatusMove)) state.SkipWithError("no move phase");
    BoardCellIndex from, to;
    if (!battle.anySwap(from, to)) state.SkipWithError("no pair to swap");
    layer->handTouch(centre(from));
    bool there = false;
    for (auto _ : state) {
        // The dragged ball goes back and forth: a swap every frame, and its runs shake.
        layer->handMove(centre(there ? from : to));
        there = !there;
        battle.timedFrame();
    }
    report(state, battle.frames, g_baselineMicros);
}
BENCHMARK(BM_DragWithShakingRunsFrame)->Unit(benchmark::kMicrosecond);

void BM_ThirtyBallRefillFrame(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(3, 1.0e6f);
    if (!battle.until(kStatusMove)) state.SkipWithError("no move phase");
    for (auto _ : state) {
        state.PauseTiming();
        for (int c = 0; c < GameLayer::kColumns; ++c)
            for (int r = 0; r < GameLayer::kRows; ++r)
                if (BallViewController* ball = layer->ballAt(c, r)) {
                    // Added to the recycled list first, so the ball still has an owner when the
                    // dictionary lets it go.
                    layer->recycledBalls()->addObject(ball);
                    layer->ballDictionary()->removeObjectForKey(GameLayer::cellKey(c, r));
                }
        state.ResumeTiming();
        // Timed by hand rather than with timedFrame, because the refill done by moveAction belongs
        // in the sample.
        const double start = threadCpuMicros();
        layer->moveAction();
        battle.frame();
        battle.frames.push_back(threadCpuMicros() - start);
        state.PauseTiming();
        // Lets the new balls land, for at most 120 frames or two simulated seconds, so that the
        // next pass empties a settled board.
        for (int i = 0; i < 120 && !layer->allBallDownFinish(); ++i) battle.frame();
        layer->recycledBalls()->removeAllObjects();
        layer->chageStatus(kStatusDragSwapped);  // a status of no work, so nothing else runs
        state.ResumeTiming();
    }
    report(state, battle.frames, g_baselineMicros);
}
BENCHMARK(BM_ThirtyBallRefillFrame)->Unit(benchmark::kMicrosecond);

void BM_SixLabelBurstFrame(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(4, 1.0e6f);
    if (!battle.until(kStatusMove)) state.SkipWithError("no move phase");
    HeroViewController* fighter = layer->playerView();
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 1; n <= 6; ++n) fighter->showLabelAni(n);
        state.ResumeTiming();
        battle.timedFrame();
        state.PauseTiming();
        // The burst's clips play out before the next one.
        for (int i = 0; i < 90; ++i) battle.frame();
        state.ResumeTiming();
    }
    report(state, battle.frames, g_baselineMicros);
}
BENCHMARK(BM_SixLabelBurstFrame)->Unit(benchmark::kMicrosecond);

// Counts the node itself plus its subtree: a node with two childless children gives 3. The node
// must not be null, and every child must be a HeroShowAction, as the cast is not checked.
int countNodes(const HeroShowAction* node) {
    int n = 1;
    if (node->getChildren())
        for (Object* child : *node->getChildren()) n += countNodes(static_cast<HeroShowAction*>(child));
    return n;
}

void BM_AttackPhaseSpike(benchmark::State& state) {
    Battle battle;
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameLayer* layer = battle.build(5, 30.0f);
        const double start = threadCpuMicros();
        for (HeroViewController* view : {layer->playerView(), layer->enemyView()})
            for (int kind = 1; kind <= 6; ++kind) view->changeBallNum(kind, 4);
        state.ResumeTiming();
        layer->startHeroAction();
        state.PauseTiming();
        battle.frames.push_back(threadCpuMicros() - start);
        // Only the first queued tree is counted, with the timer paused; an empty queue adds
        // nothing.
        if (!layer->attackQueue()->empty()) nodes += countNodes(layer->attackQueue()->at<HeroShowAction>(0));
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.counters["nodes_made"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
    report(state, battle.frames, g_baselineMicros);
}
BENCHMARK(BM_AttackPhaseSpike)->Unit(benchmark::kMicrosecond);

// Skill rows that all act in a phase: attack up at 41, an extra hit at 42, a triple hit at 43.
constexpr const char* kSkillSections = R"({"SystemConfig": [{"gid": 1}], "SkillConfig": [
    {"gid": 2001, "maxLevel": 10, "effectes": ["1110"], "speces": ["1.2,0"], "releaseTime": ["41"]},
    {"gid": 2002, "maxLevel": 10, "effectes": ["1120"], "speces": ["0.5,0"], "releaseTime": ["42"]},
    {"gid": 2003, "maxLevel": 10, "effectes": ["1430"], "speces": ["0.3,0"], "releaseTime": ["43"]}]})";

void BM_AttackPhaseSpikeWithSkills(benchmark::State& state) {
    Battle battle;
    Json::Value sections;
    Json::CharReaderBuilder builder;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const std::string text = kSkillSections;
    reader->parse(text.data(), text.data() + text.size(), &sections, &error);
    orn::OrnASObject* body = configpack::bodyFromSources(sections, error);
    if (!body) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameData* game = GameData::getInstance();
    // The registry sits in the GameData singleton, so it is taken out again at the end; otherwise
    // later benchmarks would run with this skill configuration.
    game->setConfigRegistry(GameConfig::createGameConfig(body));
    long nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameLayer* layer = battle.build(5, 30.0f);
        for (Array* team : {game->ownFighters, game->enemyFighters})
            for (Object* object : *team) {
                // build makes new heroes with empty lists on each pass, so the skills are put in
                // again, before the frames that lead to the move phase and ahead of the skill
                // views read below.
                Array* skills = static_cast<Hero*>(object)->getSkillList();
                skills->removeAllObjects();
                // These numbers must match the gid rows in kSkillSections.
                for (int kind = 2001; kind <= 2003; ++kind) {
                    Skill* skill = Skill::create();
                    skill->gid = kind;
                    skill->configID = kind;
                    skill->level = 1;
                    skills->addObject(skill);
                }
            }
        if (!battle.until(kStatusMove)) {
            state.SkipWithError("the fighters never joined");
            // Leaves the loop instead of returning, so that the registry is still cleared below.
            break;
        }
        for (HeroViewController* view : {layer->playerView(), layer->enemyView()}) {
            // Emptied first so that each skill view is added exactly once, whatever the earlier
            // frames put there.
            view->getSkillQueue()->removeAllObjects();
            for (Object* skill : *view->getSkillViews()) view->addSkill(static_cast<SkillActionView*>(skill));
            for (int kind = 1; kind <= 6; ++kind) view->changeBallNum(kind, 4);
        }
        const double start = threadCpuMicros();
        state.ResumeTiming();
        layer->startHeroAction();
        state.PauseTiming();
        battle.frames.push_back(threadCpuMicros() - start);
        if (!layer->attackQueue()->empty()) nodes += countNodes(layer->attackQueue()->at<HeroShowAction>(0));
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    game->setConfigRegistry(nullptr);
    state.counters["nodes_made"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
    report(state, battle.frames, g_baselineMicros);
}
// A fixed count, because each pass plays untimed frames to reach the move phase and the library's
// search for a count would repeat them many times.
BENCHMARK(BM_AttackPhaseSpikeWithSkills)->Unit(benchmark::kMicrosecond)->Iterations(60);

void BM_WholeHeadlessBattle(benchmark::State& state) {
    Battle battle;
    long frames = 0;
    for (auto _ : state) {
        GameLayer* layer = battle.build(6, 1.5f, 3);
        GameData* game = GameData::getInstance();
        // Gives up after 36000 frames, ten simulated minutes; fightRunning turning false is the
        // normal way out.
        for (int i = 0; i < 60 * 600 && game->fightRunning; ++i) {
            if (layer->getStatus() == kStatusMove && layer->boardInputAllowed() && !layer->isDragging()) {
                BoardCellIndex from, to;
                if (battle.anySwap(from, to)) {
                    layer->handTouch(centre(from));
                    layer->handMove(centre(to));
                    layer->timeUpForBallMove();
                }
            }
            battle.frame();
            ++frames;
        }
        if (game->fightRunning) state.SkipWithError("the battle did not end");
        state.PauseTiming();
        // Tearing the battle down is left out of the time that frames/s is divided by.
        battle.drop();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames/battle"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeHeadlessBattle)->Unit(benchmark::kMillisecond);

}  // namespace
