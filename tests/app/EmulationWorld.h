/*
 * Lets a test play the client against the emulated server: a request goes out through the gateway,
 * one tick delivers its answer, and the caller's side is then examined. The fixture first resets
 * the shared game state, then files a few config rows and installs a host player. Callers made for
 * requests stay alive until the fixture goes, because replies reach them through callbacks bound
 * to their addresses. The helpers for refusals and shortages encode the whole player before and
 * after a request, so a change to any encoded field shows up as a difference.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DataManager.h"
#include "app/GameData.h"
#include "app/ServerEmulation.h"
#include "app/cppCallback.h"
#include "data/AreaConfig.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/GachaConfig.h"
#include "data/GameError.h"
#include "data/GrowthSimConfig.h"
#include "data/IngotConfig.h"
#include "data/ItemConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnASObject.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SamplePlayer.h"
#include "tests/support/SaveDirFixture.h"

namespace emulation_test {

using orn::OrnASObject;

// The caller's side of a request: what arrived, and how often.
class Caller : public engine::Object {
public:
    // Both proxies are bound to this address, so a Caller must not move while a reply may still be
    // on its way.
    Caller() : success(this, &Caller::onSuccess), failure(this, &Caller::onFailure) {}
    // Invalidates the proxies before the members go, so that a late delivery does not call into a
    // destroyed Caller.
    ~Caller() override {
        success.setInvalid();
        failure.setInvalid();
    }
    // Counts together with onFailure: answers == 1 means exactly one callback of either kind. A
    // second payload would replace the first, and only the count would show it.
    void onSuccess(OrnASObject* payload, std::string) {
        ++answers;
        object.reset(payload);
    }
    // A null error still counts as an answer but records 0, the value of a Caller that never
    // failed. Check answers along with errorCode.
    void onFailure(orn::GameError* error, std::string) {
        ++answers;
        errorCode = error ? error->errorCode : 0;
    }
    // A child of the answer's object, or null.
    OrnASObject* at(const char* key) const { return object ? object->valueForKey(key) : nullptr; }
    // Gives -999 when there is no answer or no such child, so that a missing key is not mistaken
    // for a real 0.
    int intAt(const char* key) const {
        OrnASObject* node = at(key);
        return node ? node->getIntValue() : -999;
    }

    callback_proxy<Caller> success;
    callback_proxy<Caller> failure;
    int answers = 0;
    int errorCode = 0;
    // Retained, so the payload can still be read after the callback and the tick have ended.
    engine::Retained<OrnASObject> object;
};

// Sends through the gateway and delivers on the next tick, as the main scene does; the caller is kept.
inline Caller& sendAndTick(std::vector<std::unique_ptr<Caller>>& callers, const char* action,
                           OrnASObject* arguments) {
    // Each request gets its own Caller on the heap. When the vector grows it moves the pointers
    // and not the Callers, so earlier references and the proxies' addresses stay good.
    callers.emplace_back(new Caller());
    Caller& caller = *callers.back();
    DataManager* gateway = GameData::getInstance()->dataManager;
    gateway->send(action, &caller.success, &caller.failure, arguments, false, false, false);
    // The reply has to wait for the tick; a count above 0 here means that the callback ran inside
    // send, before the sender had finished its own work.
    EXPECT_EQ(caller.answers, 0) << "answered inside send";
    gateway->tick(0.1f);
    return caller;
}

// Argument lists as the screens build them.
inline OrnASObject* args() {
    return OrnASObject::objectArrayWithCapacity(4);
}
// Returns the list it was given so that calls nest in argument order: withInt(withText(args(),
// "a"), 3) yields the arguments "a" and 3.
inline OrnASObject* withText(OrnASObject* list, const std::string& value) {
    orn::appendAmfArgument(list, OrnASObject::objectWithString(value.c_str(), orn::kStringLength));
    return list;
}
inline OrnASObject* withInt(OrnASObject* list, int value) {
    orn::appendAmfArgument(list, OrnASObject::objectWithInt(value));
    return list;
}
inline OrnASObject* ints(std::initializer_list<int> values) {
    OrnASObject* list = args();
    for (int value : values) withInt(list, value);
    return list;
}

// The AMF3 bytes of a player's tree: two equal encodings mean nothing of the player changed.
inline std::string encoding(orn::Player* player) {
    engine::Retained<orn::OrnAMFCodec> codec(orn::OrnAMFCodec::create());
    if (!player || !codec->inputASObject(player->generateASObject())) return "<none>";
    // The length is passed explicitly because the encoding may contain zero bytes, at which a
    // plain C string would end.
    return std::string(reinterpret_cast<const char*>(codec->data()), codec->length());
}

// A game state with a small registry and a host player, driven through the gateway and its tick.
class EmulationWorld : public testing_support::SaveDirTest {
protected:
    // The singletons are reset here as well as in TearDown, so a test does not depend on what ran
    // before it in the same process. The registry is attached before the rows are filed, and the
    // player comes last.
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::UserDefault::resetInstance();
        GameData::resetInstance();
        emulation::resetState();
        GameData* game = GameData::getInstance();
        game->initialize();
        game->setMessagePresenter(&messages);
        registry_.reset(engine::Dictionary::create());
        game->setConfigRegistry(registry_.get());

        auto* system = row<SystemConfig>("SystemConfig", 1);
        system->skillConsumedCoin = 50;
        system->equipConsumedCoin = 10;
        system->unitsMoneyConversionToGold = 10;
        system->staRPS = 60;
        // The arguments are id, ctype and rarity. The four kinds have ctypes 1 to 4, one each,
        // while 103 and 13013 share rarity 1.
        equipmentKind(101, 1, 2);
        equipmentKind(102, 2, 3);
        equipmentKind(103, 3, 1);
        equipmentKind(13013, 4, 1);
        skillKind(201);
        skillKind(202);
        row<ItemConfig>("ItemConfig", 2)->price = 50;
        auto* growth = row<GrowthSimConfig>("GrowthSimConfig", 1);
        growth->values.reset(engine::Array::create());
        growth->values->addObject(engine::Float::create(1.0f));
        auto* heroKind = row<PlayerHeroConfig>("PlayerHeroConfig", 1);
        heroKind->stamina = 20;
        heroKind->staminaGR = 1;

        player_ = testing_support::makeSampleHostPlayer();
        player_->gpoint = 100;
        hero_ = player_->getMainPlayerHero();
        game->setHostPlayer(player_.get());
    }
    // Runs before the fixture's members are destroyed, so the game state goes while the message
    // recorder, the registry and the player it was given still exist.
    void TearDown() override {
        emulation::resetState();
        GameData::resetInstance();
        engine::UserDefault::resetInstance();
        SaveDirTest::TearDown();
    }

    // Files a new row under its id in the section's table and creates that table on first use, so
    // tests can add sections that SetUp does not know. The returned pointer is borrowed.
    template <typename Row>
    Row* row(const char* section, int id) {
        auto* table = dynamic_cast<engine::Dictionary*>(registry_->objectForKey(section));
        if (!table) {
            table = engine::Dictionary::create();
            registry_->setObject(table, section);
        }
        auto* made = new Row();
        // Hands the creating reference to the autorelease pool; from then on the table is what
        // keeps the row.
        made->autorelease();
        made->id = id;
        table->setObject(made, id);
        return made;
    }
    EquipmentConfig* equipmentKind(int id, int ctype, int rarity) {
        auto* kind = row<EquipmentConfig>("EquipmentConfig", id);
        kind->ctype = ctype;
        kind->rarity = rarity;
        kind->maxLv = 20;
        return kind;
    }
    SkillConfig* skillKind(int id) {
        auto* kind = row<SkillConfig>("SkillConfig", id);
        kind->gid = id;
        kind->maxLevel = 10;
        return kind;
    }
    GachaConfig* chest(int id, int money, int gold, int gpoint) {
        auto* made = row<GachaConfig>("GachaConfig", id);
        made->money = money;
        made->gold = gold;
        made->gpoint = gpoint;
        return made;
    }

    PlayerHero* addHero(int gid) {
        auto* hero = new PlayerHero();
        hero->autorelease();
        hero->gid = gid;
        // Refers to the PlayerHeroConfig row with id 1, which SetUp files.
        hero->configID = 1;
        hero->level = 1;
        player_->heroes->addObject(hero);
        return hero;
    }
    // Here kind is a config id such as 101, while gid is the number of this one card; several
    // cards may share a kind.
    Equipment* addEquipment(int gid, int kind, int level = 1) {
        auto* card = new Equipment();
        card->autorelease();
        card->gid = gid;
        card->configID = kind;
        card->level = level;
        player_->equipments->addObject(card);
        return card;
    }
    Skill* addSkill(int gid, int kind, int level = 1) {
        Skill* card = Skill::create();
        card->gid = gid;
        card->configID = kind;
        card->level = level;
        player_->skills->addObject(card);
        return card;
    }
    // Takes the card out of the bag and onto a hero's slot.
    void wear(engine::Retained<Equipment>& slot, Equipment* card) {
        // The slot takes its reference first. In the opposite order the bag could drop the last
        // one and leave card dangling.
        slot.reset(card);
        player_->equipments->removeObject(card);
    }

    // The returned reference stays valid for the rest of the test, since callers_ holds each
    // Caller.
    Caller& send(const char* action, OrnASObject* arguments) {
        return sendAndTick(callers_, action, arguments);
    }
    DataManager* gateway() { return GameData::getInstance()->dataManager; }

    // Sends a request that must be refused with -1 and must leave the player as it was.
    void expectRefused(const char* action, OrnASObject* arguments, const std::string& what) {
        // Encoded before the send, so a change made inside send is caught as well as one made on
        // delivery.
        const std::string before = encoding(player_.get());
        Caller& caller = send(action, arguments);
        EXPECT_EQ(caller.answers, 1) << what;
        EXPECT_EQ(caller.errorCode, -1) << what;
        EXPECT_FALSE(caller.object) << what;
        EXPECT_EQ(encoding(player_.get()), before) << what << ": the player changed";
    }
    // A shortage: the message, no callback on this or later ticks, and the player unchanged.
    void expectShortage(const char* action, OrnASObject* arguments, const std::string& message,
                        const std::string& what) {
        const std::string before = encoding(player_.get());
        const std::size_t shown = messages.dialogTexts().size();
        Caller& caller = send(action, arguments);
        // The send has already ticked once; this second tick would bring out a callback that was
        // only delayed.
        gateway()->tick(0.1f);
        EXPECT_EQ(caller.answers, 0) << what;
        const std::vector<std::string> texts = messages.dialogTexts();
        // Exactly one new message is wanted: with 2 shown before, there must be 3 now. The
        // assertion also keeps back() from running on an empty list.
        ASSERT_EQ(texts.size(), shown + 1) << what;
        EXPECT_EQ(texts.back(), message) << what;
        EXPECT_EQ(encoding(player_.get()), before) << what << ": the player changed";
    }

    testing_support::MessageRecorder messages;
    engine::Retained<engine::Dictionary> registry_;
    engine::Retained<orn::Player> player_;
    // Borrowed from player_ in SetUp, so it is good only while that player keeps the hero.
    PlayerHero* hero_ = nullptr;
    // Declared last and therefore destroyed first, which invalidates the proxies before the other
    // members go.
    std::vector<std::unique_ptr<Caller>> callers_;
};

}  // namespace emulation_test
