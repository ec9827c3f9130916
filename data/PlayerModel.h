#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Object;
}

class PlayerHero;

namespace orn {

class OrnASObject;

// What the game state asks of the player: the save tree out and in, who the player is, the reminder's
// inputs and the few queries of the game state's own operations. The player record implements it
// next to its engine-object base.
class PlayerModel {
public:
    virtual ~PlayerModel();

    // The reference-counted object this player is (the game state retains the host player through it).
    virtual engine::Object* asObject() = 0;

    // The whole tree written into the save file, autoreleased; null when it cannot be built.
    virtual OrnASObject* generateASObject() = 0;

    virtual std::string getUuid() const = 0;
    virtual std::string getPlayerName() const = 0;
    // Bit 0 set: the player switched the stamina reminder off.
    virtual int getNotifyOption() const = 0;
    // Seconds until the main hero's stamina is full; nothing when there is no main hero.
    virtual std::optional<int> mainHeroStaminaFullSeconds() const = 0;
    // The highest level among the player's heroes.
    virtual int getMaxHeroLevel() const = 0;
    // The hero whose gid is id; null when absent or when the player has no hero list.
    virtual PlayerHero* getPlayerHeroById(int id) const = 0;
    // Marks the tutorial's sandbox player, which must never replace the real save.
    virtual bool isSandbox() const = 0;

    // How a save tree becomes a player: the game's own player record (Player::readSaveTree) unless
    // another reader is installed; the result is autoreleased, or null when the tree is not a player.
    using SaveReader = std::function<PlayerModel*(OrnASObject* tree)>;
    static void installSaveReader(SaveReader reader);
    static bool hasSaveReader();
    // Null without a reader.
    static PlayerModel* fromSaveTree(OrnASObject* tree);
};

}  // namespace orn
