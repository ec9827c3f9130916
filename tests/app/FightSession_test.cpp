// The fight session of the game state, driven through the gateway and the main scene's tick: the
// emulation answers the chapter fight; the actions it does not emulate are answered by injection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/DataManager.h"
#include "app/FightRoster.h"
#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/LoadingFightGameLayer.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/GameConfig.h"
#include "data/GameError.h"
#include "data/InifiniteCave.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/render/TextureCache.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/support/BoardMoves.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/ScreenRecorders.h"
#include "ui/kit/CustomerLayer.h"

namespace {

using orn::OrnASObject;
using testing_support::MainSceneFixture;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

// Looks the instance up on each call and keeps no pointer, because the last test resets the
// singleton and a stored pointer would dangle.
GameData* game() {
    return GameData::getInstance();
}

// What the fight session opened through the factory, and what it told each screen.
struct Opened {
    std::string className;
    int priority = 0;
    int zOrder = 0;
    engine::Node* parent = nullptr;  // not retained
    // Starts at -99 so that a screen that was never given a number cannot pass for a lost fight,
    // which is reported as 0.
    int result = -99;                // initWithResult's number, or initBG's mode
    // Retained so that the reply or the gains can be read after the screen itself has gone.
    engine::Retained<engine::Object> given;
};
// One list shared by the factories, the fake screens and the tests, in the order of opening. SetUp
// and TearDown clear it; an index handed out before a clear must not be used after it.
std::vector<Opened>& opened() {
    static std::vector<Opened> list;
    return list;
}

// The recording stand-in of every result screen and of the quit dialog.
class ResultFake : public CustomerLayer,
                   public FightResultScreenRole,
                   public GuildBossResultRole,
                   public QuitDialogRole {
public:
    // The parent and z order exist only once the screen has been added to the scene, so they are
    // noted here and not in the factory.
    void onEnter() override {
        CustomerLayer::onEnter();
        entry().parent = getParent();
        entry().zOrder = getZOrder();
    }
    void removeFromView() override { removeFromParentAndCleanup(true); }
    void initWithResult(OrnASObject* reply, int result) override {
        entry().result = result;
        entry().given.reset(reply);
    }
    // The guild boss screens get a dictionary and no number, so their entry keeps the -99 it
    // started with.
    void initWithResult(engine::Dictionary* result) override { entry().given.reset(result); }
    // The quit dialog's mode shares the result field; the won cave run, for instance, leaves 3
    // there.
    void initBG(int mode, engine::Dictionary* gains) override {
        entry().result = mode;
        entry().given.reset(gains);
    }
    std::size_t index = 0;

private:
    // Goes through the index each time, because opening another screen appends to the vector and
    // may move its entries, which would break a stored reference. at() throws on an index that is
    // out of range.
    Opened& entry() { return opened().at(index); }
};

// Makes the factory for className build a recording fake. The name is captured by value, as the
// factory is called long after this function has returned.
void registerFake(const std::string& className) {
    registerScreenFactory(className, [className](int priority) -> engine::Layer* {
        ResultFake* fake = CustomerLayer::createWithPriority<ResultFake>(priority);
        // Taken before the entry is appended, so it equals the place the entry will get: the first
        // fake opened has index 0, the second 1.
        fake->index = opened().size();
        Opened entry;
        entry.className = className;
        entry.priority = priority;
        opened().push_back(entry);
        return fake;
    });
}

// Sets the key on the node and hands the same node back, so that replies can be written nested:
// object({keyed("hp", integer(120))}) is an object whose child "hp" is 120.
OrnASObject* keyed(const char* key, OrnASObject* value) {
    orn::setValueKey(value, key);
    return value;
}
OrnASObject* object(std::initializer_list<OrnASObject*> members) {
    OrnASObject* node = OrnASObject::objectWithoutClassName(static_cast<unsigned>(members.size()));
    for (OrnASObject* member : members) orn::appendAmfArgument(node, member);
    return node;
}
OrnASObject* integer(int value) {
    return OrnASObject::objectWithInt(value);
}
OrnASObject* text(const std::string& value) {
    return OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}
// Items are appended without keys, in order; an empty initialiser gives an empty array node, which
// the tests use as an empty list in a reply.
OrnASObject* list(std::initializer_list<OrnASObject*> items) {
    OrnASObject* node = OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(items.size()));
    for (OrnASObject* item : items) orn::appendAmfArgument(node, item);
    return node;
}

// An argument list read back as texts: numbers in decimal, texts as they are.
std::vector<std::string> argumentsOf(const RequestRecorder::Request& request) {
    std::vector<std::string> out;
    // A request without arguments and one whose list has no children array both read back as an
    // empty vector.
    engine::Array* children = request.arguments ? request.arguments->getChildren() : nullptr;
    if (!children) return out;
    for (engine::Object* child : *children) {
        auto* node = static_cast<OrnASObject*>(child);
        // An integer 7 and a text "7" both become "7", so the comparisons are about content and
        // order and not about the AMF type.
        out.push_back(node->getType() == orn::kTypeInteger ? std::to_string(node->getIntValue())
                                                           : node->getStringValue());
    }
    return out;
}

// Compares only the end of each recorded effect, so "win.mp3" also matches a path with folders in
// front. The size check comes first because the unsigned subtraction would wrap for an effect
// shorter than the name.
bool played(const std::vector<std::string>& effects, const std::string& name) {
    return std::any_of(effects.begin(), effects.end(), [&](const std::string& effect) {
        return effect.size() >= name.size() &&
               effect.compare(effect.size() - name.size(), name.size(), name) == 0;
    });
}

// Keeps the objects posted with "REFRESH_GUILD_BOSS_VIEW".
class RefreshKeeper : public engine::Object {
public:
    RefreshKeeper() {
        engine::NotificationCenter::getInstance().addObserver(this, callfuncO_selector(RefreshKeeper::onPost),
                                                              "REFRESH_GUILD_BOSS_VIEW");
    }
    // Unregisters before the object goes, as the notification centre is shared and would otherwise
    // keep an observer that no longer exists.
    ~RefreshKeeper() override { engine::NotificationCenter::getInstance().removeAllObservers(this); }
    // Each posted object is retained, so it can be examined after the sender has let go of it.
    void onPost(engine::Object* object) { posted.emplace_back(object); }
    std::vector<engine::Retained<engine::Object>> posted;
};

// A null team, or an entry that is not a Hero, gives null; the cast lets a test fail on its check
// instead of using a wrong type.
Hero* fighterAt(engine::Array* team, std::size_t index) {
    return team ? dynamic_cast<Hero*>(team->objectAtIndex(index)) : nullptr;
}

// The library booted on the sample package (its own configuration packet): the start-up screen
// creates the player on the fresh data directory and enters the game.
class FightSessionTest : public MainSceneFixture {
protected:
    // Static because it supplies the argument for the base class constructor, at which point this
    // fixture does not exist yet.
    static Options sampleOptions() {
        Options options;
        options.installKey = false;
        return options;
    }
    FightSessionTest() : MainSceneFixture(sampleOptions()) {}

    void SetUp() override {
        MainSceneFixture::SetUp();
        opened().clear();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // rely on a booted game and a host player.
        ASSERT_TRUE(bootToEntry());
        ASSERT_NE(player(), nullptr);
        for (const char* name : {"FightResultViewController", "GuildBossResultViewController",
                                 "GuildBossFailViewController", "QuitMiniGameDialog"})
            registerFake(name);
        // Created after the boot, so the start-up's own requests are not recorded and a test can
        // expect an empty list when nothing was sent.
        requests = std::make_unique<RequestRecorder>(*game()->dataManager);
        injector = std::make_unique<ReplyInjector>(*game()->dataManager);
    }
    void TearDown() override {
        // The injector and the recorder were built on the game state's gateway and go in reverse
        // order of creation, before the base class takes the game down. Clearing the entries also
        // releases the replies they retain.
        injector.reset();
        requests.reset();
        opened().clear();
        MainSceneFixture::TearDown();
    }

    // Read anew on each call, since a test may replace the host player or remove it.
    orn::Player* player() const { return ModelContext::hostPlayer(); }
    PlayerHero* mainHero() const { return player() ? player()->getMainPlayerHero() : nullptr; }
    // The requests of that action sent so far.
    std::vector<RequestRecorder::Request> sent(const std::string& action) const {
        // The result is a copy: a vector taken earlier does not grow with later requests, so tests
        // call sent() again after each step.
        std::vector<RequestRecorder::Request> out;
        for (const auto& request : requests->requests())
            if (request.action == action) out.push_back(request);
        return out;
    }
    std::vector<std::string> loggedEvents() const {
        std::vector<std::string> names;
        // The event's name is the first argument of the host call, and the calls are in order, so
        // back() is the latest event.
        for (const auto& call : host->callsOf("quillfenLogEvent")) names.push_back(call.arguments.front());
        return names;
    }
    // The loading layer serves as the sign that a battle was entered: it appears once the start is
    // accepted and goes when a running battle is quit.
    bool loadingShown() const { return mainScene()->getBattleLoadingLayer() != nullptr; }
    // What the loading screen does once it is up.
    void battleRuns() { game()->fightRunning = true; }

    // The first chapter of the sample's first area, started and answered.
    void startChapterFight() {
        // The first number is the area's id, the second the chapter's place in it, counted from 0.
        // The tick delivers the reply that enters the battle. Without battleRuns a later
        // quitChapter would find no running battle and send nothing.
        game()->startFight(1, 0);
        ticks(1);
        ASSERT_TRUE(loadingShown());
        battleRuns();
    }

    // Held by pointer so that TearDown, and the last test, can destroy them at a chosen moment
    // before the game state goes.
    std::unique_ptr<RequestRecorder> requests;
    std::unique_ptr<ReplyInjector> injector;
    testing_support::SoundRecorder sounds;
};

TEST_F(FightSessionTest, AChapterFightRunsFromItsStartRequestToTheResultScreen) {
    auto* area = dynamic_cast<AreaConfig*>(GameConfig::getConfig("AreaConfig", 1));
    ASSERT_NE(area, nullptr);
    // The expected values are read from the sample's own rows, so the test follows the package and
    // does not repeat its numbers.
    auto* chapter = area->chapters->at<ChapterConfig>(0);
    ASSERT_NE(chapter, nullptr);
    const int heroGid = mainHero()->gid;

    game()->startFight(1, 0);
    auto starts = sent("FightAction.fightStart");
    ASSERT_EQ(starts.size(), 1u);
    // The request carries the chapter's id and not the place 0 that was passed to startFight.
    EXPECT_EQ(argumentsOf(starts[0]), (std::vector<std::string>{"1", std::to_string(chapter->id)}));
    EXPECT_FALSE(starts[0].first);
    EXPECT_TRUE(starts[0].showWaiting);
    EXPECT_TRUE(starts[0].third);
    EXPECT_EQ(game()->requestKind, 0);
    EXPECT_EQ(game()->currentChapter, chapter);
    // The start is logged twice: on sending with the last digit of the chapter's id, and on the
    // reply with the whole id. For an id of 1001 that would be STAGE_1_LEVEL_1_START, then
    // STAGE_1_LEVEL_1001_START.
    const std::string startEvent = "STAGE_1_LEVEL_" + std::to_string(chapter->id % 10) + "_START";
    const std::string fullEvent = "STAGE_1_LEVEL_" + std::to_string(chapter->id) + "_START";
    EXPECT_EQ(loggedEvents().back(), startEvent);
    EXPECT_FALSE(loadingShown()) << "the battle waits for the reply";

    ticks(1);
    EXPECT_EQ(loggedEvents().back(), fullEvent);
    ASSERT_TRUE(loadingShown());
    EXPECT_FALSE(game()->fightKey.empty());
    ASSERT_NE(game()->ownFighters, nullptr);
    ASSERT_EQ(game()->ownFighters->count(), 1u);
    EXPECT_EQ(fighterAt(game()->ownFighters, 0)->getGid(), heroGid);
    EXPECT_EQ(fighterAt(game()->ownFighters, 0)->getCurSide(), 0);
    ASSERT_NE(game()->enemyFighters, nullptr);
    // One enemy is built for each battle row, in the same order, which is what lets the loop
    // compare them by index.
    ASSERT_EQ(game()->enemyFighters->count(), chapter->battles->count());
    for (std::size_t i = 0; i < chapter->battles->count(); ++i) {
        auto* row = chapter->battles->at<BattleConfig>(i);
        Hero* enemy = fighterAt(game()->enemyFighters, i);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getLevel(), row->charLv) << "enemy " << i << " follows its battle row";
        EXPECT_EQ(enemy->getCurSide(), 1);
    }

    // The battle plays and hands the outcome over.
    battleRuns();
    // The log and the detail are filled by hand with recognisable texts; the completion must carry
    // both unchanged.
    game()->fightLog = "10,0,1,2,3,0,0,2;12,5,0,0,0,4,1,1";
    game()->fightDetail = "a;";
    Hero* own = fighterAt(game()->ownFighters, 0);
    // Seven points are taken off so that the hit points sent can be told from a full bar: a total
    // of 100 would have to arrive as 93.
    own->setCurHp(own->getTotalHp() - 7);
    // The hit points and the key are copied now, because quitChapter drops the teams and empties
    // the key, and the own pointer holds no reference.
    const int hpLeft = own->getCurHp();
    const std::string key = game()->fightKey;
    // Here 1 means won, and true asks for the completion to be sent. The fight fields are emptied
    // at once, without waiting for the reply; only the result screen depends on it.
    game()->quitChapter(1, true);
    EXPECT_FALSE(game()->fightRunning);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(game()->fightResult, 1);
    EXPECT_EQ(game()->ownFighters, nullptr);
    EXPECT_EQ(game()->enemyFighters, nullptr);
    EXPECT_EQ(game()->currentChapter, nullptr);
    EXPECT_TRUE(game()->fightKey.empty());
    EXPECT_TRUE(game()->fightLog.empty());
    auto completions = sent("FightAction.fightCompleted");
    ASSERT_EQ(completions.size(), 1u);
    // The order is the fight key, the result, the hero's gid, the hit points left, the log and the
    // detail.
    EXPECT_EQ(argumentsOf(completions[0]),
              (std::vector<std::string>{key, "1", std::to_string(heroGid), std::to_string(hpLeft),
                                        "10,0,1,2,3,0,0,2;12,5,0,0,0,4,1,1", "a;"}));
    EXPECT_FALSE(completions[0].first) << "the fight mode, 0, is the first flag";
    EXPECT_TRUE(completions[0].showWaiting);
    EXPECT_TRUE(opened().empty()) << "the result screen waits for the reply";

    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].className, "FightResultViewController");
    EXPECT_EQ(opened()[0].priority, -1200000);
    EXPECT_EQ(opened()[0].zOrder, 1200000);
    EXPECT_EQ(opened()[0].parent, mainScene());
    EXPECT_EQ(opened()[0].result, 1);
    auto* reply = dynamic_cast<OrnASObject*>(opened()[0].given.get());
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(reply->valueForKey("player"), nullptr);
    const std::vector<std::string> effects = sounds.effects();
    EXPECT_TRUE(played(effects, "win.mp3")) << ::testing::PrintToString(effects);
    OrnASObject* replyPlayer = reply->valueForKey("player");
    ASSERT_NE(replyPlayer, nullptr);
    // The reply carries a whole player tree; equal gold shows that the host player was brought up
    // to date from it before the screen is examined.
    EXPECT_EQ(player()->gold, replyPlayer->valueForKey("gold")->getIntValue())
        << "the host player is the reply's";
    const std::vector<std::string> events = loggedEvents();
    // The finish is logged in the same two forms as the start. The short one may be followed by
    // others, so it is searched for, while the long one must be the latest.
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "STAGE_1_LEVEL_" + std::to_string(chapter->id % 10) + "_FINISH"),
              events.end());
    EXPECT_EQ(events.back(), "STAGE_1_LEVEL_" + std::to_string(chapter->id) + "_FINISH");

    // The same completion again: the emulation accepts one per start.
    game()->fightRunning = true;
    // Puts back what quitChapter cleared, with the key that has already been used, so that the
    // second call gets as far as sending and it is the emulation that refuses it.
    game()->fightMode = 0;
    game()->fightKey = key;
    game()->quitChapter(1, true);
    ticks(1);
    EXPECT_EQ(opened().size(), 1u) << "a refused completion opens no second result screen";
    const std::vector<std::string> texts = dialogs.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), DataManager::kUnknownError), texts.end())
        << "the refusal is shown";
}

TEST_F(FightSessionTest, AChapterFightIsPlayedFromTheLoadingScreenToItsResultScreen) {
    // Refused revives end a lost fight; the dialogs themselves are another screen's.
    GameLayer::setDialogFactory(
        [](GameLayer*, const BattleDialogRequest&) { return engine::Node::create(); });
    game()->startFight(1, 0);
    ticks(1);
    auto* loading = dynamic_cast<LoadingFightGameLayer*>(mainScene()->getBattleLoadingLayer());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTouchPriority(), -1200000);
    EXPECT_EQ(loading->getZOrder(), 1200000);
    EXPECT_TRUE(dialogs.texts().empty())
        << "the sample package holds every file of the fight: " << ::testing::PrintToString(loading->getResourceList());
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    // Textures load asynchronously, so the loop yields to let that work proceed and runs a frame
    // on every 64th spin, or at once when nothing is pending. The limit of a million spins turns a
    // battle that never appears into a failed assertion below instead of a hang.
    for (int spins = 0; spins < 1000000 && !GameLayer::current(); ++spins) {
        std::this_thread::yield();
        if (spins % 64 == 0 || cache.pendingAsyncCount() == 0) frames(1);
    }
    GameLayer* battle = GameLayer::current();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getParent(), loading);
    EXPECT_EQ(battle->getTouchPriority(), -1201000);

    // Played as the player would: each move is the move hint's, dragged along its path once it shows.
    int hintedMoves = 0;
    // The frame limit ends a battle that gets stuck, and the assertion after the loop then reports
    // it. The normal way out is fightRunning turning false when the battle hands over its outcome.
    for (int frame = 0; frame < 36000 && game()->fightRunning; ++frame) {
        // Fetched again for every frame, since the battle layer may have gone during the previous
        // one; a null ends the loop.
        battle = GameLayer::current();
        if (!battle) break;
        std::vector<std::pair<int, int>> path;
        // A drag starts only in the move phase, with input open, no drag under way and more than a
        // second left. hintedPath comes last, so it is asked only when a move could be made, and
        // it fills path for the drag.
        if (battle->getStatus() == kStatusMove && battle->boardInputAllowed() && !battle->isDragging() &&
            battle->moveTimeLeft() > 1.0f && testing_support::hintedPath(battle, path)) {
            ++hintedMoves;
            // The finger goes down on the first cell of the path, which is why the loop below
            // begins at index 1.
            const int id = touches.begin(testing_support::boardCellCentre(path[0].first, path[0].second));
            frames(1);
            for (std::size_t i = 1; i < path.size(); ++i) {
                touches.move(id, testing_support::boardCellCentre(path[i].first, path[i].second));
                // Several frames pass after each step so that the board can follow the finger
                // before it moves on. A path of 4 cells takes 1 + 3 * 8 = 25 frames before the
                // release.
                frames(8);
            }
            touches.end(id);
        } else if (battle->getStatus() == kStatusRevive && battle->reliveDialogShown()) {
            battle->relive(false);
        }
        // Runs on every pass, whether or not a move was made, so that waiting phases and
        // animations go on.
        frames(1);
    }
    ASSERT_FALSE(game()->fightRunning) << "the battle never handed over";
    // Guards against a battle that ended without the test having played: at least one hinted move
    // must have been dragged.
    EXPECT_GT(hintedMoves, 0);
    auto completions = sent("FightAction.fightCompleted");
    ASSERT_EQ(completions.size(), 1u);
    const std::vector<std::string> arguments = argumentsOf(completions[0]);
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(arguments[2], std::to_string(mainHero()->gid));
    EXPECT_FALSE(arguments[4].empty()) << "the battle's fight log";
    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    // Winning or losing depends on how the board falls, so both are accepted; the screen must only
    // agree with what was sent, 1 for "1" and 0 for anything else.
    EXPECT_EQ(opened()[0].result, arguments[1] == "1" ? 1 : 0);
    EXPECT_EQ(mainScene()->getBattleLoadingLayer(), nullptr);
    // The factory is set on the class and not on one battle, so it has to be removed or it would
    // reach later tests.
    GameLayer::setDialogFactory(nullptr);
}

TEST_F(FightSessionTest, ALostOrUnsentChapterEndOpensTheScreenOnlyWhenSent) {
    startChapterFight();
    // A loss is sent to the server as -1, but the result screen is told 0.
    game()->quitChapter(-1, true);
    ASSERT_EQ(sent("FightAction.fightCompleted").size(), 1u);
    EXPECT_EQ(argumentsOf(sent("FightAction.fightCompleted")[0]).at(1), "-1");
    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].result, 0);
    const std::vector<std::string> effects = sounds.effects();
    EXPECT_TRUE(played(effects, "lose.mp3"));

    startChapterFight();
    // With false the battle still ends and the fields are cleared, but no completion is sent. No
    // reply can come, so the number of screens stays at the 1 left by the first fight.
    game()->quitChapter(1, false);
    EXPECT_FALSE(game()->fightRunning);
    EXPECT_EQ(sent("FightAction.fightCompleted").size(), 1u) << "nothing more was sent";
    ticks(2);
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(FightSessionTest, QuitChapterWithoutARunningBattleOnlyClearsTheFightFields) {
    startChapterFight();
    // Takes back what startChapterFight had set, so that a started fight is quit while no battle
    // is marked as running.
    game()->fightRunning = false;
    // These two fields belong to other kinds of fight; they are set so that the test can see
    // quitChapter clear them whatever fight was started.
    game()->pvpOpponentName = "Rival";
    game()->guildBossStartHp = 40;
    const std::size_t before = requests->requests().size();
    game()->quitChapter(1, true);
    EXPECT_EQ(requests->requests().size(), before);
    EXPECT_TRUE(game()->fightKey.empty());
    EXPECT_TRUE(game()->pvpOpponentName.empty());
    EXPECT_EQ(game()->guildBossStartHp, 0);
    EXPECT_EQ(game()->ownFighters, nullptr);
    EXPECT_TRUE(loadingShown()) << "no battle ran, so none is taken down";
}

TEST_F(FightSessionTest, MissingRowsSendNothingOrEnterNoBattle) {
    // The three calls miss in different ways: an area that has no row, a place past the end of the
    // chapters, and a negative place. All of them must stop before a request is sent.
    game()->startFight(99, 0);
    game()->startFight(1, 99);
    game()->startFight(1, -1);
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_TRUE(logs().mentions("has no chapter"));

    // A start reply for a player without a main hero.
    injector->answer("FightAction.fightStart", ReplyInjector::objectReply(text("k1")));
    game()->startFight(1, 0);
    // The heroes are removed between the send and the tick, so the request goes out normally and
    // it is the handling of the reply that meets a player without a main hero.
    player()->heroes.reset(engine::Array::create());
    ticks(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(game()->ownFighters, nullptr);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
}

TEST_F(FightSessionTest, AnOnlineFightEntersWithoutARequestAndEndsWithoutOne) {
    // Both teams are supplied by the caller, and the game state must use these very arrays; the
    // checks below compare pointers. One fighter on each side is enough to enter.
    engine::Array* own = engine::Array::create();
    own->addObject(Hero::create());
    engine::Array* enemy = engine::Array::create();
    enemy->addObject(Hero::create());
    game()->pvpOpponentName = "Rival";
    game()->startOnlineFight(own, "Rival", enemy);
    EXPECT_EQ(game()->fightMode, 1);
    EXPECT_EQ(game()->onlineFightKey, "Rival");
    EXPECT_EQ(game()->ownFighters, own);
    EXPECT_EQ(game()->enemyFighters, enemy);
    EXPECT_TRUE(loadingShown());
    battleRuns();
    // Although true asks for sending, a fight in mode 1 has no completion request, and so no
    // result screen either.
    game()->quitChapter(1, true);
    ticks(1);
    EXPECT_TRUE(requests->requests().empty());
    EXPECT_TRUE(game()->onlineFightKey.empty());
    EXPECT_TRUE(game()->pvpOpponentName.empty());
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(loadingShown());
}

// ---- guild boss ----

OrnASObject* guildBossStartReply(int configId, int currentHp) {
    // configId chooses the boss's row, and currentHP is what the boss has left when this fight
    // begins, which may be less than its full bar.
    return ReplyInjector::objectReply(
        object({keyed("configId", integer(configId)), keyed("currentHP", integer(currentHp))}));
}

TEST_F(FightSessionTest, AGuildBossFightBuildsTheBossAtItsHpAndReportsTheDamage) {
    injector->answer("FightAction.startGuildDungeonFight", guildBossStartReply(1, 500));
    game()->startGuildBossFight("dungeon-7");
    auto starts = sent("FightAction.startGuildDungeonFight");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(argumentsOf(starts[0]), std::vector<std::string>{"dungeon-7"});
    EXPECT_EQ(loggedEvents().back(), "GUILD_BOSS");
    ticks(1);
    ASSERT_TRUE(loadingShown());
    Hero* boss = fighterAt(game()->enemyFighters, 0);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getCurHp(), 500);
    EXPECT_EQ(game()->guildBossStartHp, 500);

    battleRuns();
    // The boss falls from 500 to 380, so the damage to report is 500 - 380 = 120.
    boss->setCurHp(380);
    // Read before quitChapter, which lets go of both teams.
    const int ownHp = fighterAt(game()->ownFighters, 0)->getCurHp();
    game()->fightLog = "log";
    game()->fightDetail = "d;";
    injector->answer("FightAction.endGuildDungeonFight",
                     ReplyInjector::objectReply(
                         object({keyed("hp", integer(120)), keyed("dungeons", list({object({})}))})));
    // Has to exist before the tick, because the refresh is posted while the reply to the end
    // request is handled.
    RefreshKeeper posts;
    game()->quitChapter(1, true);
    auto ends = sent("FightAction.endGuildDungeonFight");
    ASSERT_EQ(ends.size(), 1u);
    // The order is the dungeon key, the hero's gid, the hero's hit points, the boss's hit points
    // left, the damage, the log and the detail.
    EXPECT_EQ(argumentsOf(ends[0]),
              (std::vector<std::string>{"dungeon-7", std::to_string(mainHero()->gid),
                                        std::to_string(ownHp), "380", "120", "log", "d;"}));
    EXPECT_EQ(game()->guildBossDamage, 120);
    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].className, "GuildBossResultViewController");
    // This screen goes onto the window layer, unlike the chapter's result screen, which is added
    // to the main scene itself.
    EXPECT_EQ(opened()[0].parent, game()->windowLayer);
    auto* result = dynamic_cast<engine::Dictionary*>(opened()[0].given.get());
    ASSERT_NE(result, nullptr);
    auto* hp = dynamic_cast<engine::String*>(result->objectForKey("hp"));
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->getString(), "120");
    // The key killHP belongs to the fail screen; the two screens are told apart by which of hp and
    // killHP is present.
    EXPECT_EQ(result->objectForKey("killHP"), nullptr);
    ASSERT_EQ(posts.posted.size(), 1u);
    auto* refresh = dynamic_cast<engine::Dictionary*>(posts.posted[0].get());
    ASSERT_NE(refresh, nullptr);
    auto* dungeons = dynamic_cast<engine::Array*>(refresh->objectForKey("dungeons"));
    ASSERT_NE(dungeons, nullptr);
    EXPECT_EQ(dungeons->count(), 1u);
}

TEST_F(FightSessionTest, AGuildBossEndWithoutHpOpensTheFailScreenWithTheDamage) {
    injector->answer("FightAction.startGuildDungeonFight", guildBossStartReply(1, 300));
    game()->startGuildBossFight("k");
    ticks(1);
    battleRuns();
    // With 300 at the start and 250 left, the damage is 50, the number expected under killHP
    // below.
    fighterAt(game()->enemyFighters, 0)->setCurHp(250);
    injector->answer("FightAction.endGuildDungeonFight",
                     ReplyInjector::objectReply(object({keyed("dungeons", list({}))})));
    testing_support::NotificationRecorder posts({"REFRESH_GUILD_BOSS_VIEW"});
    game()->quitChapter(-1, true);
    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].className, "GuildBossFailViewController");
    auto* result = dynamic_cast<engine::Dictionary*>(opened()[0].given.get());
    ASSERT_NE(result, nullptr);
    auto* killed = dynamic_cast<engine::String*>(result->objectForKey("killHP"));
    ASSERT_NE(killed, nullptr);
    EXPECT_EQ(killed->getString(), "50");
    // The reply names no hp, and that selects the fail screen; the refresh is still posted
    // although the list of dungeons is empty.
    EXPECT_EQ(result->objectForKey("hp"), nullptr);
    EXPECT_EQ(posts.count("REFRESH_GUILD_BOSS_VIEW"), 1u);
    const std::vector<std::string> effects = sounds.effects();
    EXPECT_TRUE(played(effects, "lose.mp3"));
}

TEST_F(FightSessionTest, AGuildBossReplyNamingNoBossRowEntersNoBattle) {
    // The reply itself is a success, but 999 matches no boss row. No team may be left half built:
    // the player sees the unknown error and no loading screen.
    injector->answer("FightAction.startGuildDungeonFight", guildBossStartReply(999, 300));
    game()->startGuildBossFight("k");
    ticks(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(game()->enemyFighters, nullptr);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
}

// ---- endless cave ----

// A cave floor of `rows` enemies (level 7), added to the sample registry.
void addCaveFloor(int floor, int rows) {
    auto* table =
        dynamic_cast<engine::Dictionary*>(game()->getConfigRegistry()->objectForKey("InifiniteCave"));
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < rows; ++i) {
        auto* row = new InifiniteCave();
        row->autorelease();
        // Gives each row its own id as long as a floor has at most 100 rows: floor 7, row 2
        // becomes 9000 + 700 + 2 = 9702.
        row->id = 9000 + floor * 100 + i;
        row->battleLevel = floor;
        row->index = i;
        row->isMain = 0;
        row->charID = 2001;
        // The level grows with the place, so a test can tell from a fighter's level which row it
        // came from: level 18 is row 8.
        row->charLv = 10 + i;
        row->dropInfo = "a1:0:10";
        table->setObject(row, row->id);
    }
}

OrnASObject* caveStartReply(int index, int size) {
    // index is the first row of the wave and eachInifiniteNum the number of rows asked for. The
    // key and the random key are fixed so that the tests can recognise them later.
    return ReplyInjector::objectReply(
        object({keyed("index", integer(index)), keyed("eachInifiniteNum", integer(size)),
                keyed("bstr", text("cave-key")), keyed("itemRandomKey", integer(77))}));
}

TEST_F(FightSessionTest, ACaveWaveTakesTheRowsUpToTheFloorsEndAndReportsWhatWasReached) {
    addCaveFloor(7, 10);
    // The wave asks for rows 8 to 12, but the floor ends at row 9, so only two enemies may be
    // built.
    injector->answer("FightAction.startInifiniteCaveFight", caveStartReply(8, 5));
    game()->startInitTimeFight(7);
    auto starts = sent("FightAction.startInifiniteCaveFight");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(argumentsOf(starts[0]), std::vector<std::string>{"7"});
    EXPECT_EQ(game()->fightMode, 4);
    ticks(1);
    EXPECT_EQ(game()->caveWaveStart, 8);
    EXPECT_EQ(game()->caveWaveSize, 5);
    EXPECT_EQ(game()->fightKey, "cave-key");
    EXPECT_EQ(game()->caveItemRandomKey, 77);
    EXPECT_EQ(loggedEvents().back(), "ENTER INIFINITECAVE");
    ASSERT_TRUE(loadingShown());
    ASSERT_NE(game()->enemyFighters, nullptr);
    ASSERT_EQ(game()->enemyFighters->count(), 2u) << "rows 8 and 9";
    EXPECT_EQ(fighterAt(game()->enemyFighters, 0)->getLevel(), 18);
    EXPECT_EQ(fighterAt(game()->enemyFighters, 1)->getLevel(), 19);

    // The living enemies are what the drop count leaves out.
    battleRuns();
    // An enemy with no hit points counts as dead, which leaves one of the two alive.
    fighterAt(game()->enemyFighters, 0)->setCurHp(0);
    ModelContext::CaveFight fight;
    ASSERT_TRUE(game()->currentCaveFight(fight));
    EXPECT_EQ(fight.aliveEnemies, 1);

    game()->fightLog = "L";
    injector->answer("FightAction.endInifiniteCaveFight", ReplyInjector::objectReply(object({})));
    game()->quitChapter(-1, true);
    auto ends = sent("FightAction.endInifiniteCaveFight");
    ASSERT_EQ(ends.size(), 1u);
    // The order is the key, the log, the number of enemies reached and the floor; the last text is
    // empty in this run.
    EXPECT_EQ(argumentsOf(ends[0]), (std::vector<std::string>{"cave-key", "L", "9", "7", ""}))
        << "reached = min(8 + 5, 10) - 1 living";
    ticks(1);
    EXPECT_TRUE(opened().empty()) << "a lost cave run opens no dialog";
}

TEST_F(FightSessionTest, TheNextWaveTakesTheBattleDownAndBuildsTheFollowingRows) {
    addCaveFloor(7, 10);
    injector->answer("FightAction.startInifiniteCaveFight", caveStartReply(0, 3));
    game()->startInitTimeFight(7);
    ticks(1);
    battleRuns();
    // The first loading screen and team are retained so that they outlive the change of wave.
    // Otherwise a new object could be given the freed address and compare equal to the old one.
    engine::Retained<engine::Layer> firstLoading(mainScene()->getBattleLoadingLayer());
    engine::Retained<engine::Object> firstTeam(game()->enemyFighters);
    // The test moves the start itself, from 0 to 0 + 3, so the next wave consists of rows 3, 4 and
    // 5, and its first enemy has level 10 + 3 = 13.
    game()->caveWaveStart += game()->caveWaveSize;
    const int calls = game()->caveWaveCalls;
    game()->nextInitTimeFight();
    EXPECT_EQ(game()->caveWaveCalls, calls + 1);
    EXPECT_TRUE(game()->fightRunning) << "set again by the next wave's loading screen";
    EXPECT_EQ(game()->battleLayer, nullptr);
    ASSERT_TRUE(loadingShown());
    EXPECT_NE(mainScene()->getBattleLoadingLayer(), firstLoading.get()) << "a fresh loading screen";
    EXPECT_EQ(firstLoading->getParent(), nullptr);
    ASSERT_EQ(game()->enemyFighters->count(), 3u);
    EXPECT_NE(static_cast<engine::Object*>(game()->enemyFighters), firstTeam.get());
    EXPECT_EQ(fighterAt(game()->enemyFighters, 0)->getLevel(), 13);
}

TEST_F(FightSessionTest, AnEmptyCaveWaveEntersNoBattle) {
    addCaveFloor(7, 10);
    // The floor has rows 0 to 9, so a wave starting at 10 is the first one with nothing in it. The
    // key from the reply must be dropped again along with the teams.
    injector->answer("FightAction.startInifiniteCaveFight", caveStartReply(10, 5));
    game()->startInitTimeFight(7);
    ticks(1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(game()->enemyFighters, nullptr);
    EXPECT_EQ(game()->ownFighters, nullptr);
    EXPECT_TRUE(game()->fightKey.empty());
    EXPECT_TRUE(logs().mentions("has no enemy from 10"));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
}

TEST_F(FightSessionTest, AWonCaveRunOpensTheQuitDialogWithTheGains) {
    addCaveFloor(7, 10);
    injector->answer("FightAction.startInifiniteCaveFight", caveStartReply(0, 3));
    game()->startInitTimeFight(7);
    ticks(1);
    battleRuns();
    // Mixes the cases that matter: numbers above zero, a zero, filled lists and an empty list.
    // Only gains that hold something should reach the dialog.
    OrnASObject* gains = object({keyed("gold", integer(30)), keyed("money", integer(0)),
                                 keyed("exp", integer(12)), keyed("equip", list({integer(5), integer(6)})),
                                 keyed("skill", list({})), keyed("item", list({integer(2)}))});
    injector->answer("FightAction.endInifiniteCaveFight",
                     ReplyInjector::objectReply(object({keyed("getMap", gains)})));
    game()->quitChapter(1, true);
    ticks(1);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].className, "QuitMiniGameDialog");
    EXPECT_EQ(opened()[0].result, 3);
    EXPECT_EQ(opened()[0].zOrder, 1200000);
    auto* dictionary = dynamic_cast<engine::Dictionary*>(opened()[0].given.get());
    ASSERT_NE(dictionary, nullptr);
    std::vector<std::string> keys;
    for (engine::Object* key : *dictionary->allKeys())
        keys.push_back(static_cast<engine::String*>(key)->getString());
    // Sorted because the test does not rely on the order in which the dictionary lists its keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"equip", "exp", "gold", "item"}))
        << "money 0 and the empty skill list are left out";
    // The dialog gets engine objects and not AMF nodes: a number arrives as an Integer and a list
    // as an Array.
    EXPECT_EQ(dynamic_cast<engine::Integer*>(dictionary->objectForKey("gold"))->getValue(), 30);
    EXPECT_EQ(dynamic_cast<engine::Array*>(dictionary->objectForKey("equip"))->count(), 2u);
}

// ---- re-synchronisation, team change, failures ----

TEST_F(FightSessionTest, SyncPlayerInfoNeedsAPlayerAndNoTutorial) {
    // Sends at once and takes no arguments. The count of 1 reached here is what the two refused
    // calls below must leave unchanged.
    game()->syncPlayerInfo();
    auto syncs = sent("PlayerAction.getPlayer");
    ASSERT_EQ(syncs.size(), 1u);
    EXPECT_EQ(game()->requestKind, 3);
    EXPECT_TRUE(argumentsOf(syncs[0]).empty());

    TutoHelper::getInstance()->reset();
    ASSERT_TRUE(TutoHelper::getInstance()->isInTuto());
    game()->syncPlayerInfo();
    EXPECT_EQ(sent("PlayerAction.getPlayer").size(), 1u) << "not during the tutorial";
    TutoHelper::getInstance()->checkTutoStage();

    // Comes last, since from here on player() is null for the rest of the test.
    game()->setHostPlayer(nullptr);
    game()->syncPlayerInfo();
    EXPECT_EQ(sent("PlayerAction.getPlayer").size(), 1u) << "not without a host player";
}

TEST_F(FightSessionTest, ATapJoyReplyWithMoreGemsShowsTheDifference) {
    const int before = player()->money;
    // The tree is built while the player holds 5 gems more, and the old amount is then put back.
    // The reply thus carries before + 5 against a host player with before, and the message must
    // name the difference, 5.
    player()->money = before + 5;
    OrnASObject* tree = player()->generateASObject();
    player()->money = before;
    injector->answer("PlayerAction.getPlayer", ReplyInjector::objectReply(object({keyed("player", tree)})));
    game()->syncTapJoyPlayerInfo();
    // The action is the same as in syncPlayerInfo; kind 4 instead of 3 tells the two uses of the
    // reply apart.
    EXPECT_EQ(game()->requestKind, 4);
    ticks(1);
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.texts()[0], "恭喜您获得5宝石");
    EXPECT_EQ(player()->money, before + 5);
}

TEST_F(FightSessionTest, TheTeamChangeSendsTheExtraCardsByPlaceAndResyncsOnFailure) {
    PlayerHero* hero = mainHero();
    // Starts from a hero without extra cards, for which all six places are sent as 0.
    hero->equipments.reset(engine::Array::create());
    game()->submitPlayerHeroChangeReq(hero);
    auto changes = sent("HeroAction.changeSkillAndEquipmentNew");
    ASSERT_EQ(changes.size(), 1u);
    std::vector<std::string> arguments = argumentsOf(changes[0]);
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[0], "0,0,0,0,0,0");
    EXPECT_EQ(arguments[1], std::to_string(hero->gid));
    EXPECT_EQ(arguments[5], player()->skillInfo);
    EXPECT_EQ(arguments[6], std::to_string(hero->skillIndex));
    EXPECT_EQ(game()->requestKind, 2);

    // Each pair is a card's gid and its place, counted from 1. Card 41 at place 2 and card 42 at
    // place 5 give "0,41,0,0,42,0".
    for (auto [gid, place] : {std::pair{41, 2}, std::pair{42, 5}}) {
        auto* card = new Equipment();
        card->autorelease();
        card->gid = gid;
        card->extPosition = place;
        hero->equipments->addObject(card);
    }
    injector->answer("HeroAction.changeSkillAndEquipmentNew", ReplyInjector::errorReply(3, "no change"));
    game()->submitPlayerHeroChangeReq(hero);
    changes = sent("HeroAction.changeSkillAndEquipmentNew");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(argumentsOf(changes[1])[0], "0,41,0,0,42,0");
    ticks(1);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"no change"});
    // The server has refused the change, so the client may differ from it; the failure therefore
    // fetches the player again after showing the message.
    EXPECT_EQ(sent("PlayerAction.getPlayer").size(), 1u) << "a failed change re-synchronises";
}

TEST_F(FightSessionTest, FailuresAreShownByRequestKind) {
    struct Case {
        int kind;
        bool shown;
    };
    // Kinds 5 and 9 fail silently, while the others listed show the error's message.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{4, true}, Case{5, false}, Case{9, false},
                          Case{10, true}, Case{13, true}}) {
        // The kind is set directly and the failure handler is called by hand, so no request or
        // tick is needed.
        game()->requestKind = c.kind;
        // Messages pile up over the loop, so each case is measured against the count just before
        // it.
        const std::size_t before = dialogs.texts().size();
        orn::GameError* error = orn::GameError::generateByAmf(object(
            {keyed("errorCode", integer(7)), keyed("errorMessage", text("bad " + std::to_string(c.kind)))}));
        ASSERT_NE(error, nullptr);
        game()->onFailCallBack(error, "any");
        EXPECT_EQ(dialogs.texts().size(), before + (c.shown ? 1 : 0)) << "kind " << c.kind;
    }
}

TEST_F(FightSessionTest, AReplyParkedForAGameStateThatHasGoneCallsNothing) {
    // A gateway that outlives the game state: its parked reply holds the state's two proxies.
    DataManager gateway;
    // The game state's own gateway is set aside so that startFight parks its reply in the local
    // one, which survives the reset below.
    DataManager* own = game()->dataManager;
    game()->dataManager = &gateway;
    game()->startFight(1, 0);
    // Makes sure that a reply is really waiting; without one the tick below would prove nothing.
    ASSERT_TRUE(gateway.hasParkedReply());
    // Put back before the reset, so that the game state goes down with the gateway it was created
    // with and not with the one on this stack.
    game()->dataManager = own;
    // The recorder and the injector were built on that gateway, so they have to go before the game
    // state does. TearDown then finds both pointers empty.
    requests.reset();
    injector.reset();
    GameData::resetInstance();
    gateway.tick(0.1f);  // the old instance's proxies are invalid: nothing is called
    // The reply is used up even though nobody was called, so it cannot come out on a later tick.
    EXPECT_FALSE(gateway.hasParkedReply());
    // This call reaches the instance that follows the reset one; its empty team shows that the old
    // reply started no fight there.
    EXPECT_EQ(game()->ownFighters, nullptr);
}

}  // namespace
