// GameData::savePlayerInfo for a player of 10 heroes and 500 cards: the tree, the AMF encoding, the
// cipher and the atomic write, as after every delivered reply.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/GameData.h"
#include "data/PlayerModel.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "net/amf/OrnASObject.h"
#include "platform/ZURManager.h"

namespace {

// The key is set on the node itself, so the parent it is appended to needs no separate name.
orn::OrnASObject* keyedInt(const char* key, int value) {
    orn::OrnASObject* node = orn::OrnASObject::objectWithInt(value);
    orn::setValueKey(node, key);
    return node;
}

// A player shaped like a long-played account: its tree is built afresh on every save.
class BenchPlayer : public engine::Object, public orn::PlayerModel {
public:
    // Gives code that holds only the PlayerModel side of this class its engine::Object base.
    engine::Object* asObject() override { return this; }

    // Most of the tree's weight is in the lists: 10 heroes of 24 fields, 250 skills of 8 and 250
    // equipments of 10 make 240 + 2000 + 2500 = 4740 integer nodes.
    orn::OrnASObject* generateASObject() override {
        orn::OrnASObject* tree = orn::OrnASObject::objectWithClassname("com.quillfen.vorn.model.Player", 8);
        orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("uuid", "bench-uuid"));
        orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("name", "Bench"));
        orn::appendAmfArgument(tree, keyedInt("money", 123456));
        orn::appendAmfArgument(tree, keyedInt("gold", 9876543));
        orn::appendAmfArgument(tree, list("heroes", 10, "com.quillfen.vorn.model.PlayerHero", 24));
        orn::appendAmfArgument(tree, list("skills", 250, "com.quillfen.vorn.model.Skill", 8));
        orn::appendAmfArgument(tree, list("equipments", 250, "com.quillfen.vorn.model.Equipment", 10));
        return tree;
    }

    std::string getUuid() const override { return "bench-uuid"; }
    std::string getPlayerName() const override { return "Bench"; }
    int getNotifyOption() const override { return 0; }
    std::optional<int> mainHeroStaminaFullSeconds() const override { return 0; }
    int getMaxHeroLevel() const override { return 60; }
    PlayerHero* getPlayerHeroById(int) const override { return nullptr; }
    bool isSandbox() const override { return false; }

private:
    // Builds an array node of count items, each with the first entries of names as its integer
    // fields. The table has 24 names, so fields must not exceed 24; the heroes use them all, the
    // skills stop at "def".
    static orn::OrnASObject* list(const char* key, int count, const char* className, int fields) {
        static const char* const names[] = {"gid",   "configID", "level", "exp",   "hp",    "sp",
                                            "atk",   "def",      "agi",   "dex",   "mtk",   "rate",
                                            "pos",   "lock",     "star",  "time",  "sta",   "staTime",
                                            "skill", "weapon",   "armor", "acces", "extra", "index"};
        orn::OrnASObject* items = orn::OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(count));
        orn::setValueKey(items, key);
        for (int i = 0; i < count; ++i) {
            orn::OrnASObject* item =
                orn::OrnASObject::objectWithClassname(className, static_cast<unsigned>(fields));
            // With at most 24 fields and a step of 31 per item, no value repeats within a list:
            // item 2, field 3 ("exp") holds 2 * 31 + 3 = 65.
            for (int f = 0; f < fields; ++f) orn::appendAmfArgument(item, keyedInt(names[f], i * 31 + f));
            orn::appendAmfArgument(items, item);
        }
        return items;
    }
};

void BM_SavePlayerInfo(benchmark::State& state) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rilo-bench-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    engine::FileUtils::getInstance().setWritablePath(directory);
    ZURManager::getInstance()->setGameSavePath(directory);
    auto* player = new BenchPlayer();
    GameData* game = GameData::getInstance();
    game->setHostPlayer(player);
    // Gives up the reference that came with new. It has to follow setHostPlayer: released earlier,
    // the player would be gone before the game received it.
    player->release();
    for (auto _ : state) {
        if (!game->savePlayerInfo()) state.SkipWithError("the save was not written");
        // Draining in every round keeps the autoreleased objects of one save from piling up over
        // the run. It sits inside the timed loop, so freeing them is part of the figure.
        engine::AutoreleasePool::getInstance().drain();
    }
    // The size is read once, after the loop, so the counter is the length of the last save and not
    // a sum over the iterations.
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(directory + "/" + GameData::kSaveFileName));
    // The game object outlives this function, so the bench player is detached from it before the
    // directory is deleted.
    game->setHostPlayer(nullptr);
    ZURManager::getInstance()->setGameSavePath("");
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_SavePlayerInfo)->Unit(benchmark::kMillisecond);

}  // namespace
