/*
 * Gives the game state tests a player that can be saved and loaded without the full player class.
 * generateASObject writes the fields into a tree and generateByAmf builds a new player from such a
 * tree, so the two must agree on the class name and on the keys. Tests set the public fields
 * directly, and the overridden getters answer from them.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/PlayerModel.h"
#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

namespace testing_support {

// A small player for the game state's rules: a few fields and a hero list that travel through the
// save tree, and the answers the reminder and the guild rule need.
class TestPlayer : public engine::Object, public orn::PlayerModel {
public:
    // autorelease hands the new object's only reference to the pool, so a caller that wants to
    // keep the player must retain it.
    static TestPlayer* create(const std::string& uuid, const std::string& name) {
        auto* player = new TestPlayer();
        player->uuid = uuid;
        player->name = name;
        player->autorelease();
        return player;
    }

    // The reader the save file needs: null for anything but a tree this player wrote.
    static PlayerModel* generateByAmf(orn::OrnASObject* tree) {
        // The checks run from the outside in, so each one may rely on those before it. A missing
        // uuid rejects the tree, while a missing name just gives an empty string.
        if (!tree || tree->getType() != orn::kTypeObject) return nullptr;
        const char* className = tree->getClassName();
        if (!className || std::string(className) != kClassName) return nullptr;
        orn::OrnASObject* uuid = tree->valueForKey("uuid");
        if (!uuid) return nullptr;
        TestPlayer* player = create(uuid->getStringValue(), text(tree, "name"));
        // The option and the hero list may be absent, in which case the player keeps its defaults
        // of 0 and an empty list.
        if (orn::OrnASObject* option = tree->valueForKey("notifyOption"))
            player->notifyOption = option->getIntValue();
        if (orn::OrnASObject* heroes = tree->valueForKey("heroLevels")) {
            if (engine::Array* children = heroes->getChildren())
                for (std::size_t i = 0; i < children->count(); ++i)
                    player->heroLevels.push_back(children->at<orn::OrnASObject>(i)->getIntValue());
        }
        return player;
    }

    // Gives code that holds only a PlayerModel access to the reference-counted base.
    engine::Object* asObject() override { return this; }

    // Appends four children, found again by key. The levels inside "heroLevels" carry no key and
    // are read back by position, so their order survives the round trip.
    orn::OrnASObject* generateASObject() override {
        ++treesBuilt;
        orn::OrnASObject* tree = orn::OrnASObject::objectWithClassname(kClassName, 4);
        orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("uuid", uuid.c_str()));
        orn::appendAmfArgument(tree, orn::OrnASObject::objectWithKeyAndValueForString("name", name.c_str()));
        orn::OrnASObject* option = orn::OrnASObject::objectWithInt(notifyOption);
        orn::setValueKey(option, "notifyOption");
        orn::appendAmfArgument(tree, option);
        orn::OrnASObject* heroes = orn::OrnASObject::objectArrayWithCapacity(heroLevels.size());
        for (int level : heroLevels) orn::appendAmfArgument(heroes, orn::OrnASObject::objectWithInt(level));
        orn::setValueKey(heroes, "heroLevels");
        orn::appendAmfArgument(tree, heroes);
        return tree;
    }

    std::string getUuid() const override { return uuid; }
    std::string getPlayerName() const override { return name; }
    int getNotifyOption() const override { return notifyOption; }
    std::optional<int> mainHeroStaminaFullSeconds() const override { return staminaFullSeconds; }
    // Starts from 0, so a player without heroes reports 0; levels 3, 12 and 7 give 12.
    int getMaxHeroLevel() const override {
        int best = 0;
        for (int level : heroLevels) best = level > best ? level : best;
        return best;
    }
    PlayerHero* getPlayerHeroById(int) const override { return nullptr; }
    bool isSandbox() const override { return sandbox; }

    static constexpr const char* kClassName = "test.Player";

    std::string uuid;
    std::string name;
    int notifyOption = 0;
    std::optional<int> staminaFullSeconds;
    std::vector<int> heroLevels;
    bool sandbox = false;
    // Raised on each call of generateASObject, so a test can tell how often the player was written
    // out.
    int treesBuilt = 0;

private:
    static std::string text(orn::OrnASObject* tree, const char* key) {
        orn::OrnASObject* value = tree->valueForKey(key);
        return value ? value->getStringValue() : std::string();
    }
};

}  // namespace testing_support
