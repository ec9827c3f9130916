/*
 * Follows the hero choice of the start-up from its list and pictures through to the account it
 * creates. SmallTable swaps the packet's hero tables for six known rows and writes a flat-coloured
 * head picture for each, so that order, positions, touches, grades, bars and pixels can be worked
 * out by hand from kRows. Creation keeps the fixture's own heroes, taps the confirm button and
 * follows the request: its recorded arguments, the reply, then the player, settings and
 * credential. Recorders and injectors must exist before confirm() sends anything.
 */
#include "screens/front/startup/SelectHeroView.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/GameData.h"
#include "app/ProtectedCredential.h"
#include "data/HeroConfig.h"
#include "data/Player.h"
#include "data/PlayerHeroConfig.h"
#include "data/PlayerModel.h"
#include "engine/base/Array.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "net/amf/OrnASObject.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "screens/front/startup/InitViewController.h"
#include "screens/front/startup/LoadingInputView.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ReplyInjector.h"
#include "tests/support/RequestRecorder.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/ScrollTextView.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/Keys.h"

namespace {

using orn::OrnASObject;
using startup_test::near;
using startup_test::StartupFixture;
using testing_support::ReplyInjector;
using testing_support::RequestRecorder;

GameData* game() {
    return GameData::getInstance();
}

engine::UserDefault& settings() {
    return engine::UserDefault::getInstance();
}

// ---- A small hero table ----

struct HeroRow {
    int gid;
    int select;
    int world;
    int orderIndex;
    int attr;
    int cType;
    int hp;
    int agility;
    int hPGR;
    int aGIGR;
    uint32_t head;  // RRGGBB of its head picture (of the grey one when locked)
};

// In table order. Shown as B, C (equal order, table order kept), A | D | F, E.
const HeroRow kRows[] = {
    {2001, 1, 1, 5, 2, 4, 300, 0, 7, 8, 0xC81E1E},    // A
    {2002, 1, 1, 2, 1, 2, 100, 50, 5, 11, 0x1EC81E},  // B
    {2003, 1, 1, 2, 7, 9, 200, 25, 3, 3, 0x1E1EC8},   // C
    {2004, 0, 2, 1, 3, 1, 150, 10, 4, 9, 0x9A9A9A},   // D, locked
    {2005, 1, 3, 1, 4, 3, 120, 20, 6, 12, 0xC8C81E},  // E
    {2006, 1, 3, 0, 0, 1, 130, 30, 2, 10, 0xC81EC8},  // F
};
// List positions of the rows above.
enum { kB, kC, kA, kD, kF, kE };

// The gid expected at a list position, written out by hand rather than sorted from kRows, so that
// the check does not repeat the ordering it tests. The index must lie in 0 to 5.
int listGid(int index) {
    static const int gids[] = {2002, 2003, 2001, 2004, 2006, 2005};
    return gids[index];
}

// Writes an opaque 80 x 80 picture in one colour, so that a single sampled point identifies the
// head. Each cast keeps the low eight bits: 0xC81E1E gives 0xC8, 0x1E and 0x1E.
void writeHead(const std::string& path, uint32_t rgb) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 80 * 80; ++i) {
        pixels.push_back(static_cast<uint8_t>(rgb >> 16));
        pixels.push_back(static_cast<uint8_t>(rgb >> 8));
        pixels.push_back(static_cast<uint8_t>(rgb));
        pixels.push_back(255);
    }
    const std::vector<uint8_t> png = testing_support::makePngRgba(80, 80, pixels);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Both hero tables are replaced whole, which leaves kRows as the only heroes to list, while the
// growth row is added to its section. A change to kRows has to be carried over to the enum,
// listGid() and kHeads, which all state results worked out from it.
class SmallTable : public StartupFixture {
protected:
    SmallTable() = default;
    explicit SmallTable(int frameHeight) : StartupFixture(frameHeight) {}

    void editPacket(Json::Value& sections) override {
        sections["PlayerHeroConfig"] = Json::Value(Json::arrayValue);
        sections["HeroConfig"] = Json::Value(Json::arrayValue);
        for (const HeroRow& r : kRows) {
            Json::Value row(Json::objectValue);
            row["gid"] = r.gid;
            // Ties the row to its entry in HeroConfig, whose gid is 10 higher: A is 2001 here and
            // 2011 there. The head pictures are named after the second number.
            row["hcid"] = r.gid + 10;
            row["select"] = r.select;
            row["adjustFactor"] = 1.0;
            row["hp"] = r.hp;
            row["agility"] = r.agility;
            row["hPGR"] = r.hPGR;
            row["aGIGR"] = r.aGIGR;
            // No expectation below reads these curves, so they share one value.
            for (const char* curve : {"sPGR", "directGR", "shootGR", "magicGR", "dEFGR", "dEXGR"})
                row[curve] = 1;
            sections["PlayerHeroConfig"].append(row);
            Json::Value kind(Json::objectValue);
            kind["gid"] = r.gid + 10;
            kind["world"] = r.world;
            kind["orderIndex"] = r.orderIndex;
            kind["attr"] = r.attr;
            kind["cType"] = r.cType;
            sections["HeroConfig"].append(kind);
        }
        // Every growth curve at 1.0 on level 1.
        Json::Value growth(Json::objectValue);
        growth["gid"] = 1;
        // The "values" member starts as null and becomes an array with the first append.
        for (int i = 0; i < 12; ++i) growth["values"].append(1.0);
        sections["GrowthSimConfig"].append(growth);
    }
    void prepare() override {
        for (const HeroRow& r : kRows) {
            // The folder depends on the lock: D, with select 0, gets var/hero/head/gray/2014.png,
            // while B gets var/hero/head/2012.png.
            const std::string folder = r.select == 1 ? "var/hero/head/" : "var/hero/head/gray/";
            writeHead(data.file(folder + std::to_string(r.gid + 10) + ".png"), r.head);
        }
    }
    // Returns null when the boot does not reach the chooser, so each test asserts the result
    // before using it.
    SelectHeroView* choice() {
        if (!bootToChooser()) return nullptr;
        return heroChoice();
    }
};

TEST_F(SmallTable, ListsEachWorldInOrderIndexKeepingTheTableOrderOfEqualValues) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    engine::Array* list = view->getHeroList();
    ASSERT_EQ(list->count(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<PlayerHeroConfig*>(list->objectAtIndex(i))->id, listGid(i)) << i;
    engine::Array* world1 = SelectHeroView::getHeroListByWorld(1);
    ASSERT_EQ(world1->count(), 3u);
    EXPECT_EQ(static_cast<PlayerHeroConfig*>(world1->objectAtIndex(0))->id, 2002);
    EXPECT_EQ(static_cast<PlayerHeroConfig*>(world1->objectAtIndex(1))->id, 2003);
    // A world without heroes gives an empty array, not null.
    EXPECT_EQ(SelectHeroView::getHeroListByWorld(4)->count(), 0u);
    EXPECT_EQ(view->getSelectedIndex(), 0) << "the first hero is shown when built";
}

// Where each head sits: x 60 + 45 k on the line of its world.
struct HeadCase {
    int index;
    float x;
    float y;  // normal screen
};
const HeadCase kHeads[] = {{kB, 60, 412}, {kC, 105, 412}, {kA, 150, 412},
                           {kD, 60, 362}, {kF, 60, 317},  {kE, 105, 317}};

// The lift is added to y only. A fatal check in here leaves just this function and not the calling
// test, and the trace adds the list index to each failure message.
void expectHeads(SelectHeroView* view, float lift) {
    for (const HeadCase& c : kHeads) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(view->getHeadPosition(c.index), engine::Point(c.x, c.y + lift));
        engine::Sprite* head = view->getHead(c.index);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->getPosition(), engine::Point(c.x, c.y + lift));
        const engine::Rect box = testing_support::worldBox(head);
        // The 80 x 80 pictures have to end up 40 points wide and high, which the touch test below
        // relies on when it aims 19 points from a centre.
        EXPECT_FLOAT_EQ(box.size.width, 40);
        EXPECT_FLOAT_EQ(box.size.height, 40);
    }
}

TEST_F(SmallTable, HeadsSitOnTheLinesOfTheirWorlds) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    expectHeads(view, 0);
    EXPECT_TRUE(testing_support::showsTexture(view->getHead(kD), "var/hero/head/gray/2014.png"));
    EXPECT_TRUE(testing_support::showsTexture(view->getHead(kB), "var/hero/head/2012.png"));
    // The lock over the locked head only.
    int locks = 0;
    // Searching the whole view, and not just the locked head, also catches a lock placed over an
    // open one.
    for (engine::Sprite* sprite : testing_support::findAllByType<engine::Sprite>(view))
        if (testing_support::showsTexture(sprite, "ui/hero/equip-lock2.png")) {
            ++locks;
            EXPECT_TRUE(testing_support::worldBox(view->getHead(kD)).containsPoint(sprite->getPosition()));
        }
    EXPECT_EQ(locks, 1);
}

class TallSmallTable : public SmallTable {
protected:
    // The 88 points are what a frame of 1136 pixels gains over one of 960 at two pixels to a
    // point: 176 / 2.
    TallSmallTable() : SmallTable(1136) {}
};

TEST_F(TallSmallTable, HeadsAre88Higher) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    expectHeads(view, 88);
}

TEST_F(SmallTable, ALockedHeadTakesNoTouchAndAnotherHeadShowsItsHero) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    const std::string firstName = view->getNameLabel()->getString();
    // A head's square reaches 20 points from its centre, so an offset of 19 is one point inside
    // the corner. D covers x 40 to 80 and y 342 to 382, which makes (79, 343) a hit on D and on no
    // other head.
    tap(60 + 19, 362 - 19);  // inside D's square
    EXPECT_EQ(view->getSelectedIndex(), kB);
    EXPECT_EQ(view->getNameLabel()->getString(), firstName);
    tap(105 - 19, 317 + 19);  // inside E's square
    EXPECT_EQ(view->getSelectedIndex(), kE);
    EXPECT_EQ(view->getMarker()->getPosition(), engine::Point(105, 317));
    ASSERT_NE(view->getSelectEffect(), nullptr);
    EXPECT_EQ(view->getSelectEffect()->getPosition(), engine::Point(105, 317));
    EXPECT_FLOAT_EQ(view->getSelectEffect()->getScaleX(), 1.2f);
    EXPECT_EQ(view->getSelectEffect()->getRepeat(), -1);
    EXPECT_EQ(view->getSelectEffect()->getName(), "selectEffect");
    EXPECT_EQ(view->getSelectEffect()->getStage()->getZOrder(), 800);
    // Between two heads nothing is hit.
    tap(127, 317);
    EXPECT_EQ(view->getSelectedIndex(), kE);
}

// One row of the shown values.
struct ValueCase {
    const char* what;
    int index;
    int value;
    const char* grade;  // "" when no picture shows
    float bar;  // the bar's scale; below 0: the shown value over the maximum, strictly between 0 and 1
};

class Values : public SmallTable, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(Values, GradeAndBarFollowTheRow) {
    const ValueCase& c = GetParam();
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    // Shows the hero directly, without a touch, so the case does not depend on where the head
    // sits.
    view->initShowHero(c.index);
    engine::Sprite* grade = view->getGrade(c.value);
    // An empty grade stands for a picture the package does not have. The sprite may then be absent
    // or hidden, but the log must name the file that was looked for.
    if (*c.grade) {
        ASSERT_NE(grade, nullptr) << c.what;
        EXPECT_TRUE(grade->isVisible()) << c.what;
        EXPECT_TRUE(testing_support::showsTexture(grade, c.grade)) << c.what;
    } else {
        EXPECT_TRUE(!grade || !grade->isVisible()) << c.what;
        EXPECT_TRUE(logs().mentions("no grade picture ui/loading/att-2.png")) << c.what;
    }
    ASSERT_NE(view->getBar(c.value), nullptr);
    const float scale = view->getBar(c.value)->getScaleX();
    if (c.bar >= 0) {
        EXPECT_FLOAT_EQ(scale, c.bar) << c.what;
    } else {
        // Dividing the number in the label by the maximum ties the bar to what the player reads.
        // For B that is about 101 over about 303, or 0.33.
        const float shown = std::stof(view->getValueLabel(c.value)->getString());
        EXPECT_FLOAT_EQ(scale, shown / view->getMaximum(c.value)) << c.what;
        // The bounds keep the case from passing when label and bar are wrong in the same way, for
        // example both 0 or both at the maximum.
        EXPECT_GT(scale, 0.2f) << c.what;
        EXPECT_LT(scale, 0.5f) << c.what;
    }
}

// Grades 7, 8 and 3 lead to pictures 2, 3 and -2, five lower each time, while 5 and 11 both lead
// to picture 5. The bars do not depend on the grade: they set a hero's value against the largest
// in the table, which is A's 300 for HP and B's 50 for agility. C's agility of 25 therefore fills
// half the bar.
INSTANTIATE_TEST_SUITE_P(
    HeroChoice, Values,
    ::testing::Values(
        ValueCase{"hPGR 7, the largest HP", kA, SelectHeroView::kMaxHp, "ui/loading/att2.png", 1.0f},
        ValueCase{"hPGR 5, a third of it", kB, SelectHeroView::kMaxHp, "ui/loading/att5.png", -1},
        ValueCase{"aGIGR 8, agility 0", kA, SelectHeroView::kAgility, "ui/loading/att3.png", 0.0f},
        ValueCase{"aGIGR 11, the largest agility", kB, SelectHeroView::kAgility, "ui/loading/att5.png", 1.0f},
        ValueCase{"aGIGR 3: a grade the package lacks", kC, SelectHeroView::kAgility, "", 0.5f}));

TEST_F(SmallTable, ElementAndAttackPatternFollowTheRowWithinTheirRanges) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    // A has to be shown first: its ice element and first attack picture are what C must leave
    // standing in the next step.
    view->initShowHero(kA);
    EXPECT_TRUE(testing_support::showsTexture(view->getElementIcon(), "ui/cardlist/attribute-ice.png"));
    EXPECT_TRUE(testing_support::showsTexture(view->getAttackPattern(), "ui/loading/attackSeq1.png"))
        << "cType 4";
    // "attr" 7 and "cType" 9 leave both pictures as they were.
    view->initShowHero(kC);
    EXPECT_TRUE(testing_support::showsTexture(view->getElementIcon(), "ui/cardlist/attribute-ice.png"));
    EXPECT_TRUE(testing_support::showsTexture(view->getAttackPattern(), "ui/loading/attackSeq1.png"));
    // F has "attr" 0, which is an element with a picture of its own and not a sign to leave the
    // old one.
    view->initShowHero(kF);
    EXPECT_TRUE(testing_support::showsTexture(view->getElementIcon(), "ui/cardlist/attribute-none.png"));
    // E's "attr" 4 and "cType" 3 are both in range, so both pictures change again after C left
    // them alone.
    view->initShowHero(kE);
    EXPECT_TRUE(testing_support::showsTexture(view->getElementIcon(), "ui/cardlist/attribute-water.png"));
    EXPECT_TRUE(testing_support::showsTexture(view->getAttackPattern(), "ui/loading/attackSeq3.png"));
    // The product is 121.2, and the label shows it without the fraction.
    EXPECT_EQ(view->getValueLabel(SelectHeroView::kMaxHp)->getString(), "121") << "120 x 1.01 at level 1";
}

TEST_F(SmallTable, TheScreenshotShowsHeadsMarkerAndAFullBar) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    // A has both extremes, the largest HP and an agility of 0, so one picture covers a full and an
    // empty bar.
    view->initShowHero(kA);
    frames(1);
    const startup_test::Shot shot = screenshot("heroes.png");
    ASSERT_NE(shot.image, nullptr);
    for (const HeadCase& c : kHeads) {
        // Goes from list position to gid to table row, since kRows is in another order than the
        // list. Position kA (2) gives gid 2001, which is row 0. The gid has to be in kRows, or the
        // index would point past its end.
        const uint32_t rgb = kRows[std::find_if(std::begin(kRows), std::end(kRows),
                                                [&](const HeroRow& r) { return r.gid == listGid(c.index); }) -
                                   std::begin(kRows)]
                                 .head;
        EXPECT_TRUE(near(shot.at(c.x, c.y), rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))
            << c.index << " " << shot.at(c.x, c.y);
    }
    // The marker's frame around A's head, the full HP bar's end and the empty agility bar.
    EXPECT_TRUE(near(shot.at(150 + 20, 412), 0x00, 0xE6, 0xE6)) << shot.at(170, 412);
    // The heights are read from the bars, so a moved line does not upset the sampling. The x
    // values 228 and 84 are fixed and would have to follow a change to the bar's left end or
    // length.
    const float hpY = view->getBar(SelectHeroView::kMaxHp)->getPositionY();
    EXPECT_TRUE(near(shot.at(228, hpY), 0xFF, 0x78, 0x14)) << shot.at(228, hpY);
    const float agilityY = view->getBar(SelectHeroView::kAgility)->getPositionY();
    EXPECT_FALSE(near(shot.at(84, agilityY), 0xFF, 0x78, 0x14)) << shot.at(84, agilityY);
}

// ---- Creation, over the fixture's own heroes ----

class Creation : public StartupFixture {
protected:
    // The settings start at values other than 0, because a successful creation must bring them
    // back to 0 and a reply without a player must leave FIRST_ENTER_GAME at 5. Starting from 0
    // would prove neither.
    void prepare() override {
        // This text comes back as the fourth argument of the creation request.
        host->setOptReply(100, "desk;1");
        settings().setDoubleForKey("FIRST_ENTER_GAME", 5.0);
        settings().setIntegerForKey("StartPvpSession", 3);
        for (const char* key : {"TUTO_TECH_KEY_1", "TUTO_TECH_KEY_2", "TUTO_TECH_KEY_3", "TUTO_TECH_KEY_4"})
            settings().setIntegerForKey(key, 1);
    }
    ::testing::AssertionResult confirm() {
        // Success means only that the button was tapped. Whether a request went out, and what came
        // of it, is left to the calling test.
        SelectHeroView* view = heroChoice();
        if (!view) return ::testing::AssertionFailure() << "no hero choice";
        touches.tap(testing_support::worldCentre(view->getButton(SelectHeroView::kConfirmTag)));
        return ::testing::AssertionSuccess();
    }
    // Argument i must exist and be an OrnASObject, as the cast does not check it. The tests assert
    // the argument count before they call this.
    static std::string text(const RequestRecorder::Request& request, std::size_t i) {
        return static_cast<OrnASObject*>(request.arguments.get()->getChildren()->objectAtIndex(i))
            ->getStringValue();
    }
};

TEST_F(Creation, ConfirmCreatesTheAccountNamedAfterTheHeroAndEntersTheGame) {
    ASSERT_TRUE(bootToChooser());
    // The fixture's heroes have no growth table: every value and maximum is 0, every bar empty.
    EXPECT_EQ(heroChoice()->getMaximum(SelectHeroView::kMaxHp), 0.0f);
    EXPECT_EQ(heroChoice()->getBar(SelectHeroView::kMaxHp)->getScaleX(), 0.0f);
    RequestRecorder requests(*game()->dataManager);
    testing_support::SoundRecorder sounds;
    ASSERT_TRUE(confirm());
    // The chosen hero is kept as its kind, and the same 1001 goes out as the second argument of
    // the request.
    EXPECT_EQ(game()->chosenHeroKind, 1001);
    EXPECT_EQ(sounds.effects(), std::vector<std::string>{"sounds/open.wav"});
    ASSERT_EQ(requests.requests().size(), 1u);
    const RequestRecorder::Request& sent = requests.requests().front();
    EXPECT_EQ(sent.action, "PlayerAction.createPlayerWithHero");
    EXPECT_FALSE(sent.first);
    EXPECT_TRUE(sent.showWaiting);
    EXPECT_TRUE(sent.third);
    engine::Array* arguments = sent.arguments.get()->getChildren();
    ASSERT_EQ(arguments->count(), 4u);
    EXPECT_EQ(text(sent, 0), "Ayla");
    EXPECT_EQ(static_cast<OrnASObject*>(arguments->objectAtIndex(1))->getIntValue(), 1001);
    EXPECT_EQ(text(sent, 2), game()->getDeviceID());
    EXPECT_EQ(text(sent, 3), "desk;1");
    // The form that sent it is hidden.
    LoadingInputView* form = heroChoice()->getCreationForm();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->getZOrder(), 1000);
    EXPECT_EQ(testing_support::touchStateOf(form).priority, -103000);

    // The reply is handled in later frames, so the player appears only after the game has run on.
    // The cleared settings are checked at this point, before the wait for the game to be entered.
    ASSERT_TRUE(runUntil([] { return game()->getHostPlayer() != nullptr; }, 30));
    EXPECT_EQ(game()->getHostPlayer()->getUuid(), "Ayla");
    EXPECT_EQ(game()->sessionToken, keys::sessionToken());
    EXPECT_EQ(game()->autoLoginCredential, keys::accountCredential());
    EXPECT_DOUBLE_EQ(settings().getDoubleForKey("FIRST_ENTER_GAME"), 0.0);
    EXPECT_EQ(settings().getIntegerForKey("StartPvpSession"), 0);
    for (const char* key : {"TUTO_TECH_KEY_1", "TUTO_TECH_KEY_2", "TUTO_TECH_KEY_3", "TUTO_TECH_KEY_4"})
        EXPECT_EQ(settings().getIntegerForKey(key), 0) << key;
    const std::vector<std::string> events = loggedEvents();
    const auto started = std::find(events.begin(), events.end(), "PLAYER_START_TUTORIAL");
    ASSERT_NE(started, events.end());
    // The search begins at the tutorial event and not at the start of the list, so it also proves
    // that BUTTON_NEW_CHARACTER was logged later.
    EXPECT_NE(std::find(started, events.end(), "BUTTON_NEW_CHARACTER"), events.end());
    ASSERT_TRUE(runUntil([] { return game()->enteredGame; }, 30));
    // The stored name and credential are checked only once the game has been entered. The last
    // check makes sure that the credential itself does not turn up in the log.
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID"), "Ayla");
    EXPECT_EQ(ProtectedCredential::load(), keys::accountCredential());
    EXPECT_FALSE(logs().mentions(keys::accountCredential()));
}

// Which creation action the account flags choose.
struct VariantCase {
    const char* what;
    bool marker;
    bool outside;
    const char* action;
    std::vector<std::string> extra;  // arguments after the four
};

class Variants : public Creation, public ::testing::WithParamInterface<VariantCase> {
protected:
    void prepare() override {
        // The base version has to run as well, since it sets the reply that becomes the fourth
        // argument in every variant.
        Creation::prepare();
        // The file is empty: its presence alone is the flag.
        if (GetParam().marker) std::ofstream(data.file(".vorn.skip")) << "";
        // These three replies are set in every variant, but only the outside account sends them,
        // in this order, as arguments five to seven.
        host->setOptReply(403, "u1");
        host->setOptReply(404, "f1");
        host->setOptReply(405, "Fen");
    }
};

TEST_P(Variants, TheFlagsChooseTheAction) {
    const VariantCase& c = GetParam();
    ASSERT_TRUE(bootToChooser());
    // The flag belongs to the screen, so it can be set only after the boot, and it has to be set
    // before confirm() sends the action.
    screen()->setOutsideAccount(c.outside);
    RequestRecorder requests(*game()->dataManager);
    ASSERT_TRUE(confirm());
    ASSERT_EQ(requests.requests().size(), 1u) << c.what;
    const RequestRecorder::Request& sent = requests.requests().front();
    EXPECT_EQ(sent.action, c.action) << c.what;
    ASSERT_EQ(sent.arguments.get()->getChildren()->count(), 4 + c.extra.size()) << c.what;
    for (std::size_t i = 0; i < c.extra.size(); ++i) EXPECT_EQ(text(sent, 4 + i), c.extra[i]) << c.what;
    EXPECT_EQ(text(sent, 0), "Ayla");
}

// Two flags give four combinations. The outside account is decisive when set, and the marker
// counts only without it. With both set, the request has 4 + 3 = 7 arguments.
INSTANTIATE_TEST_SUITE_P(
    HeroChoice, Variants,
    ::testing::Values(VariantCase{"no marker", false, false, "PlayerAction.createPlayerWithHero", {}},
                      VariantCase{"the marker", true, false, "PlayerAction.createPlayerWithHeroForTest", {}},
                      VariantCase{"the outside account wins over the marker",
                                  true,
                                  true,
                                  "PlayerAction.createPlayerWithHeroByFacebook",
                                  {"u1", "f1", "Fen"}},
                      VariantCase{"the outside account",
                                  false,
                                  true,
                                  "PlayerAction.createPlayerWithHeroByFacebook",
                                  {"u1", "f1", "Fen"}}));

TEST_F(Creation, ARefusalKeepsTheChoiceAndASecondConfirmReusesTheOneHiddenForm) {
    ASSERT_TRUE(bootToChooser());
    ReplyInjector replies(*game()->dataManager);
    RequestRecorder requests(*game()->dataManager);
    // The refusal must answer the first request only: the test confirms twice, and the second
    // attempt has to reach the game.
    replies.answer("PlayerAction.createPlayerWithHero", ReplyInjector::errorReply(7, "Name taken"));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Name taken"});
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    // The dialog is pressed away first, and then the choice must still be there and shown, ready
    // for the second tap.
    ASSERT_TRUE(dialogs.press(0, 1));
    frames(1);
    ASSERT_NE(heroChoice(), nullptr);
    EXPECT_TRUE(testing_support::isShown(heroChoice()));

    ASSERT_TRUE(confirm());
    EXPECT_EQ(requests.actions(), (std::vector<std::string>{"PlayerAction.createPlayerWithHero",
                                                            "PlayerAction.createPlayerWithHero"}));
    // The first attempt left a hidden form behind. A count of 1 shows that the second attempt used
    // it again and did not add another.
    EXPECT_EQ(testing_support::findAllByType<LoadingInputView>(heroChoice()).size(), 1u);
    ASSERT_TRUE(runUntil([] { return game()->enteredGame; }, 60));
}

TEST_F(Creation, ASuccessWithoutAPlayerEntersNothingAndStoresNothing) {
    ASSERT_TRUE(bootToChooser());
    ReplyInjector replies(*game()->dataManager);
    // Builds a reply that counts as a success and carries a session token but no player. The token
    // must then be dropped along with everything else, which the empty sessionToken below
    // confirms.
    OrnASObject* object = OrnASObject::objectWithoutClassName(2);
    OrnASObject* token = OrnASObject::objectWithString("tok", orn::kStringLength);
    orn::setValueKey(token, "sessionToken");
    orn::appendAmfArgument(object, token);
    replies.answer("PlayerAction.createPlayerWithHero", ReplyInjector::objectReply(object));
    ASSERT_TRUE(confirm());
    ASSERT_TRUE(runUntil([this] { return !dialogs.texts().empty(); }, 30));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{DataManager::kUnknownError});
    // An entry begun by mistake could take some frames to show, so 30 pass before the checks.
    frames(30);
    EXPECT_FALSE(game()->enteredGame);
    EXPECT_EQ(screen()->getState(), 26);
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    EXPECT_EQ(game()->sessionToken, "");
    EXPECT_EQ(settings().getStringForKey("PLAYER_UUID"), "");
    EXPECT_DOUBLE_EQ(settings().getDoubleForKey("FIRST_ENTER_GAME"), 5.0);
}

TEST_F(Creation, BackStaysDisabledAndTheTutorialRemovesTheChoice) {
    ASSERT_TRUE(bootToChooser());
    SelectHeroView* view = heroChoice();
    EXPECT_FALSE(view->getButton(SelectHeroView::kBackTag)->isEnabled());
    touches.tap(testing_support::worldCentre(view->getButton(SelectHeroView::kBackTag)));
    EXPECT_EQ(heroChoice(), view);
    // The choice is gone as soon as the call returns, with no frame in between, so view must not
    // be used after this line.
    engine::NotificationCenter::getInstance().postNotification("TUTO_HIDE_HERO_ATTRIBUTE");
    EXPECT_EQ(heroChoice(), nullptr);
}

}  // namespace

namespace {

TEST_F(SmallTable, TheTutorialsViewShowsTheMainHeroWithBothButtonsOff) {
    SelectHeroView* view = choice();
    ASSERT_NE(view, nullptr);
    // The second argument is the gid of the hero's row and not that of its kind: 2005 is E, at
    // list position 5.
    game()->setHostPlayer(orn::Player::createPlayer("Tess", 2005));
    view->initShowHeroForTuto();
    EXPECT_EQ(view->getSelectedIndex(), kE);
    EXPECT_FALSE(view->getButton(SelectHeroView::kConfirmTag)->isEnabled());
    EXPECT_FALSE(view->getButton(SelectHeroView::kBackTag)->isEnabled());
}

}  // namespace
