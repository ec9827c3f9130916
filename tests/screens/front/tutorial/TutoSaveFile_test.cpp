// The sandbox never reaches the save file: every request goes through the real gateway, whose tick
// saves the host player after each delivered reply, and the emulated server answers it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/GameConfig.h"
#include "tests/screens/front/tutorial/TutorialWorld.h"
#include "tools/configpack/ConfigSource.h"

namespace {

using emulation_test::ints;
using tutorial_test::TutorialWorld;

// Sends requests through the gateway and compares the save file's bytes before and after. The file
// is written by the tick that delivers a reply, so each test needs a delivered answer before an
// unchanged file means anything.
class SandboxSaveTest : public TutorialWorld {
protected:
    std::string savePath() const { return data.file(GameData::kSaveFileName); }
    std::string saveBytes() const {
        std::ifstream in(savePath(), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                  : "<none>";
    }
    // Sells one gem: the emulation answers for any host with gems.
    emulation_test::Caller& sellOneGem() { return send("PlayerAction.sellMoneyToGold", ints({1})); }
};

TEST_F(SandboxSaveTest, TheCombineLessonsEnhancementLeavesTheRealSave) {
    GameData* game = GameData::getInstance();
    // Writes the real player first, so there are known bytes to compare with after the sandbox has
    // been used.
    ASSERT_TRUE(game->savePlayerInfo());
    const std::string saved = saveBytes();
    ASSERT_NE(saved, "<none>");

    director()->showCombineTuto();
    orn::Player* sandbox = hostRecord();
    // The short-circuit keeps isSandbox from being called on null.
    ASSERT_TRUE(sandbox && sandbox->isSandbox());
    emulation_test::Caller& caller = send("EquipmentAction.compositeEquipment",
                                          ints({14011, 0, 0, 0, 10, 34017, 33031, 33036, 33065, 31050}));
    ASSERT_EQ(caller.answers, 1);
    EXPECT_EQ(caller.errorCode, 0);
    ASSERT_TRUE(caller.object) << "the emulation accepts the lesson's enhancement";
    EXPECT_EQ(sandbox->combineTimes, 1);
    // The last five numbers of the request are the materials. An empty list shows that the sandbox
    // owned nothing beyond them.
    EXPECT_EQ(sandbox->equipments->count(), 0u) << "the five materials were spent";
    // The reply was delivered and the sandbox changed, yet the file must still hold the same
    // bytes.
    EXPECT_EQ(saveBytes(), saved) << "the sandbox replaced the real save";

    // Back to the real player: the next delivered reply saves it again.
    director()->cleanTutoStatus();
    // Cleaning has to put the real player back as host, or the sale below would again run on the
    // sandbox.
    ASSERT_EQ(game->getHostPlayer(), realPlayer());
    emulation_test::Caller& sold = sellOneGem();
    ASSERT_TRUE(sold.object);
    // The counterpart of the check above: the same route does write once the host is real, so the
    // unchanged file was not due to saving being off.
    EXPECT_NE(saveBytes(), saved);
    // Reads the file back and compares the full encoding with the real player, not just the name.
    orn::PlayerModel* reread = game->readPlayerInfo();
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getPlayerName(), "Ayla");
    EXPECT_EQ(emulation_test::encoding(dynamic_cast<orn::Player*>(reread)),
              emulation_test::encoding(realPlayer()));
}

TEST_F(SandboxSaveTest, ANewPlayersFightLessonWritesNoSaveFile) {
    GameData* game = GameData::getInstance();
    game->setHostPlayer(nullptr);
    director()->showTutoFight();
    EXPECT_EQ(listSize(), 27);
    // With no host when the lesson began, there is nobody to set aside.
    EXPECT_EQ(game->parkedPlayer, nullptr);
    // As the overlay does when the first fight starts: nobody is parked, the mark alone guards.
    game->setHostPlayer(director()->createPlayerTuto());
    // The sandbox has a name, so a check for a named host would not hold back the save; its
    // sandbox mark has to.
    ASSERT_TRUE(game->hasNamedHostPlayer());
    emulation_test::Caller& caller = sellOneGem();
    ASSERT_TRUE(caller.object) << "the emulation answered the sandbox";
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    // Asking for a save directly is refused as well, so the protection does not hang on the
    // gateway's tick.
    EXPECT_FALSE(game->savePlayerInfo());
    EXPECT_FALSE(std::filesystem::exists(savePath()));
}

TEST_F(SandboxSaveTest, TheSamplesCombineTextNamesCardsTheEmulationEnhances) {
    std::string error;
    orn::OrnASObject* body =
        configpack::readSources(std::string(RILO_SOURCE_DIR) + "/assets/src/config", error);
    ASSERT_NE(body, nullptr) << error;
    // Put in place before the lesson starts, so that its sandbox is built from the sample
    // configuration.
    GameData::getInstance()->setConfigRegistry(GameConfig::createGameConfig(body));
    const std::string text = SystemConfig::current()->tutoEvolution;
    // Pins the sample text, since the numbers sent below are copied from it. The first of its four
    // parts separated by semicolons is the weapon, 11001, and the last gives the five materials.
    // If the sample changes, this fails first and points to the request that must follow.
    ASSERT_EQ(
        text,
        "11001;11001,12001,13001,11016,12016,13016,13013,11002,13004;11002;12001,13001,13004,11016,12016");

    director()->showCombineTuto();
    orn::Player* sandbox = hostRecord();
    ASSERT_TRUE(sandbox && sandbox->isSandbox());
    ASSERT_TRUE(sandbox->getMainPlayerHero()->weapon);
    EXPECT_EQ(sandbox->getMainPlayerHero()->weapon->gid, 11001);
    emulation_test::Caller& caller = send("EquipmentAction.compositeEquipment",
                                          ints({11001, 0, 0, 0, 10, 12001, 13001, 13004, 11016, 12016}));
    EXPECT_EQ(caller.errorCode, 0);
    EXPECT_TRUE(caller.object) << "refused: the materials are not five distinct free cards";
    // Counts the enhancement on the sandbox itself, so an answer that changed nothing would not
    // pass.
    EXPECT_EQ(sandbox->combineTimes, 1);
}

}  // namespace
