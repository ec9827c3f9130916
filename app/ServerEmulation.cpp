/*
 * Answers the game's server requests inside the program, working on the host player and the
 * configuration tables. install registers a handler under each action name; an incoming request
 * has its argument kinds checked, is wrapped in a Request and goes to that handler. Handlers that
 * change the host player make their checks first, then change it and put a serialized result under
 * "object" in the reply. A reply without "object" means the request was not carried out, and
 * Refused is returned when a currency falls short. fightStart and fightCompleted share one fight
 * state, so they must run in that order, while the account record and the credited orders live in
 * files.
 */
#include "app/ServerEmulation.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "app/GameData.h"
#include "data/AreaConfig.h"
#include "data/EnhancementCost.h"
#include "data/Equipment.h"
#include "data/EquipmentConfig.h"
#include "data/GachaConfig.h"
#include "data/IngotConfig.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroExpSheetConfig.h"
#include "data/PlayerModel.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/StaminaRefill.h"
#include "data/SystemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "util/Crypto.h"
#include "util/CustomerRandom.h"
#include "util/FileHelpers.h"
#include "util/I18nManager.h"
#include "util/Keys.h"
#include "util/Utilities.h"

using orn::OrnASObject;
using Emulation = DataManager::Emulation;

namespace emulation {

namespace {

// Returns null when there is no argument tree, no child list or a negative position. The cast is
// unchecked, so the child list must hold OrnASObject nodes.
OrnASObject* argumentAt(OrnASObject* arguments, int position) {
    engine::Array* children = arguments ? arguments->getChildren() : nullptr;
    if (!children || position < 0) return nullptr;
    return static_cast<OrnASObject*>(children->objectAtIndex(static_cast<std::size_t>(position)));
}

// A missing argument fits no kind. Int takes integer and double nodes alike, because handlers read
// both through getIntValue.
bool fits(const OrnASObject* node, ArgKind kind) {
    if (!node) return false;
    if (kind == ArgKind::Text) return node->getType() == orn::kTypeString;
    if (kind == ArgKind::IntOrText && node->getType() == orn::kTypeString) return true;
    return node->getType() == orn::kTypeInteger || node->getType() == orn::kTypeDouble;
}

// Entries get their names through put. The 4 is not treated as a limit: a won fight puts up to
// seven entries into such an array.
OrnASObject* keyedArray() {
    return OrnASObject::objectArrayWithCapacity(4);
}

// The key is stored on the value node itself, not in the parent, so one node cannot be put under
// two different names.
void put(OrnASObject* parent, const char* key, OrnASObject* value) {
    orn::setValueKey(value, key);
    orn::appendAmfArgument(parent, value);
}

OrnASObject* text(const std::string& value) {
    return OrnASObject::objectWithString(value.c_str(), orn::kStringLength);
}

// The version the start-up screen takes for the configuration's.
constexpr int kConfigVersion = 1100003;

Emulation getConfigVersion(Request& request) {
    request.answer(OrnASObject::objectWithInt(kConfigVersion));
    return Emulation::Answered;
}

// The name is fixed rather than random: each call offers the same text.
Emulation getRandomPlayerName(Request& request) {
    OrnASObject* object = OrnASObject::objectWithoutClassName(1);
    put(object, "name", text("PLAYER"));
    request.answer(object);
    return Emulation::Answered;
}

// Restores the saved player. A missing save, a save without a name and a wrong credential all end
// in a reply without "object", so the caller sees them alike; only the last is logged.
Emulation autoLogin(Request& request) {
    orn::PlayerModel* saved = GameData::getInstance()->readPlayerInfo();
    if (!saved || saved->getPlayerName().empty()) return Emulation::Answered;
    const std::string credential = request.textAt(0);
    // The credential is checked against the record for this save's uuid, so a save that does not
    // belong to the stored account fails too.
    if (!account::verify(saved->getUuid(), credential)) {
        engine::log(engine::LogLevel::Warning, "autoLogin: the credential does not match the account");
        return Emulation::Answered;
    }
    OrnASObject* tree = saved->generateASObject();
    if (!tree) return Emulation::Answered;
    OrnASObject* object = keyedArray();
    put(object, "player", tree);
    put(object, "sessionToken", text(keys::sessionToken()));
    put(object, "password", text(credential));
    request.answer(object);
    return Emulation::Answered;
}

// Succeeds only if the root is an object, because callers look members up by name, which JsonCpp
// does not allow on an array or a scalar.
bool readJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

// ---- The host player, replies and the shortage rule ----

orn::Player* host() {
    // Null when there is no host player or it is not an orn::Player, so handlers test the result
    // before using it.
    return dynamic_cast<orn::Player*>(GameData::getInstance()->getHostPlayer());
}

// Wraps the tree in an object with a single "player" member. Some other handlers answer with the
// bare player tree instead, so the two shapes must not be swapped.
OrnASObject* playerWrapper(orn::Player* player) {
    OrnASObject* object = OrnASObject::objectWithoutClassName(1);
    put(object, "player", player->generateASObject());
    return object;
}

// The user is told and nothing is parked: neither of the caller's callbacks ever runs.
Emulation shortage(const char* key, const char* fallback) {
    GameData::getInstance()->showCommonMessage(getLocalizedString(key, fallback));
    return Emulation::Refused;
}

// Callers add or subtract in 64 bits first and test the result here, since signed int overflow is
// undefined. A balance of 2147483647 plus 1 arrives as 2147483648 and is refused.
bool fitsInt(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Every row of a section in the registry's order.
template <typename Row>
std::vector<Row*> rowsOf(const char* section) {
    std::vector<Row*> rows;
    // An unknown section gives an empty list, so callers must cope with having no rows to pick
    // from.
    engine::Dictionary* table = GameConfig::getConfig(section);
    if (!table) return rows;
    // The order matters: chests and fight drops pick a row by random index, so another order would
    // give other cards for the same seed.
    for (engine::Object* key : *table->allKeys()) {
        auto* name = dynamic_cast<engine::String*>(key);
        if (!name) continue;
        if (auto* row = dynamic_cast<Row*>(table->objectForKey(name->getString()))) rows.push_back(row);
    }
    return rows;
}

// Collects the trailing arguments as card ids: from position 0 for sales and from 5 for
// enhancement. argumentsFit has already checked that they are numbers.
std::vector<int> gidsFrom(const Request& request, int first) {
    std::vector<int> gids;
    for (int i = first; i < request.count(); ++i) gids.push_back(request.intAt(i));
    return gids;
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Draws are reproducible within a 1000-second window of the game clock.
uint32_t drawSeed() {
    // The fraction is cut off, so clock values 1234000 and 1234999 both give seed 1234. Each
    // handler that draws starts a fresh generator from this seed, so equal seeds repeat the same
    // sequence.
    return static_cast<uint32_t>(static_cast<int64_t>(GameData::getInstance()->now() / 1000.0));
}

// ---- Currencies ----

constexpr const char* kFreeGemsCapSetting = "RILO_FREE_GEMS_CAP";
constexpr int kDefaultFreeGemsCap = 10000;
constexpr const char* kCreditedOrdersFile = "var/creditedorders.json";

Emulation getFreeIngot(Request& request) {
    orn::Player* player = host();
    const int n = request.intAt(0);
    // Read on each call, so a changed setting counts for the next request. The cap bounds the
    // amount of one request.
    const int cap =
        engine::UserDefault::getInstance().getIntegerForKey(kFreeGemsCapSetting, kDefaultFreeGemsCap);
    if (!player || n < 1 || n > cap || !fitsInt(int64_t{player->money} + n)) return Emulation::Answered;
    player->money += n;
    request.answer(playerWrapper(player));
    return Emulation::Answered;
}

// Loads the ids of orders already paid out. A missing or unparsable file and a root that is not an
// array all count as an empty list, and entries that are not text are skipped. It parses by itself
// because readJson accepts only an object root.
std::vector<std::string> creditedOrders() {
    std::vector<std::string> ids;
    Json::Value list;
    const std::string text = readBteaFile(kCreditedOrdersFile, false);
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (text.empty() || !reader->parse(text.data(), text.data() + text.size(), &list, &errors) ||
        !list.isArray())
        return ids;
    for (const Json::Value& id : list)
        if (id.isString()) ids.push_back(id.asString());
    return ids;
}

// Rewrites the whole file with the new id at the end and returns whether the save succeeded. The
// list is taken by value, so the caller can move its copy in.
bool recordCredited(std::vector<std::string> ids, const std::string& orderId) {
    ids.push_back(orderId);
    Json::Value list(Json::arrayValue);
    for (const std::string& id : ids) list.append(id);
    return saveBteaFile(kCreditedOrdersFile, Json::writeString(Json::StreamWriterBuilder(), list), false);
}

// The request text holds comma-separated parts and the second one is the product id: "a,b" looks
// for the row whose product id is "b". Fewer than two parts or no matching row gives null.
IngotConfig* packOf(const std::string& productID) {
    const std::vector<std::string> parts = quillfen_split(productID, ",");
    if (parts.size() < 2) return nullptr;
    for (IngotConfig* row : rowsOf<IngotConfig>("IngotConfig"))
        if (row->getProductID() == parts[1]) return row;
    return nullptr;
}

// Gems only for a genuine, signed purchase of this very pack, each order once.
Emulation buyIngot(Request& request) {
    orn::Player* player = host();
    IngotConfig* pack = packOf(request.textAt(0));
    if (!player || !pack) return Emulation::Answered;
    const std::string data = request.textAt(3);
    Json::Value purchase;
    // The signature is checked over the raw text before it is parsed, so the fields read below are
    // the ones that were signed.
    if (!verifyStorePurchase(data, request.textAt(4)) || !readJson(data, purchase)) {
        engine::log(engine::LogLevel::Warning, "buyIngot: a purchase without a valid signature is refused");
        return Emulation::Answered;
    }
    // JsonCpp gives a null value for a member that is absent, and the type tests below then refuse
    // it.
    const Json::Value& orderId = purchase["orderId"];
    const Json::Value& productId = purchase["productId"];
    const Json::Value& state = purchase["purchaseState"];
    // The order id must be non-empty text, the product must be the pack asked for, and the state
    // must be the number 0; a state given as text is refused.
    if (!orderId.isString() || orderId.asString().empty() || !productId.isString() ||
        productId.asString() != pack->getProductID() || !state.isIntegral() || state.asInt64() != 0) {
        engine::log(engine::LogLevel::Warning, "buyIngot: the purchase does not match the pack");
        return Emulation::Answered;
    }
    std::vector<std::string> credited = creditedOrders();
    if (std::find(credited.begin(), credited.end(), orderId.asString()) == credited.end()) {
        // The range is tested before the order is recorded. An order recorded but not credited
        // would be lost, since any later request for it would take the repeat path.
        if (pack->count < 0 || !fitsInt(int64_t{player->money} + pack->count)) return Emulation::Answered;
        // Recorded first: a credit that could not be recorded could be claimed again.
        if (!recordCredited(std::move(credited), orderId.asString())) return Emulation::Answered;
        player->money += pack->count;
    }
    // A repeat answers with the player as it is, so the store can drop its pending entry.
    request.answer(playerWrapper(player));
    return Emulation::Answered;
}

// Exchanges n units of money for n times the configured rate in gold: at a rate of 100, selling 10
// adds 1000. The product is computed in 64 bits, and both balances change only once the new gold
// total is known to fit.
Emulation sellMoneyToGold(Request& request) {
    orn::Player* player = host();
    const int n = request.intAt(0);
    if (!player || n < 1) return Emulation::Answered;
    if (player->money < n) return shortage("MONEY_NOT_ENOUGH", "Not enough money");
    const int64_t gold =
        int64_t{player->gold} + int64_t{n} * SystemConfig::current()->unitsMoneyConversionToGold;
    if (!fitsInt(gold)) return Emulation::Answered;
    player->money -= n;
    player->gold = static_cast<int>(gold);
    request.answer(player->generateASObject());
    return Emulation::Answered;
}

// ---- Sales ----

// Sells the named cards of the list once each; a protected or used card refuses the whole request.
template <typename Card>
Emulation sell(Request& request, orn::Player* player, engine::Retained<engine::Array>& list,
               const std::function<bool(int gid)>& inUse, const std::function<int64_t(Card*)>& price) {
    const std::vector<int> gids = gidsFrom(request, 0);
    // All named ids are tested before the list is searched, so a single used card stops the sale
    // even if the list does not hold it.
    for (int gid : gids)
        if (inUse(gid)) return Emulation::Answered;
    std::vector<Card*> sold;
    int64_t sum = 0;
    if (list) {
        // Walking the list rather than the ids means that a card named twice is sold once and an
        // id that is not in the list is ignored.
        for (engine::Object* object : *list) {
            auto* card = dynamic_cast<Card*>(object);
            if (!card || !contains(gids, card->gid)) continue;
            if (card->isProtection != 0) return Emulation::Answered;
            // Cards are only collected here. Removing them now would disturb the loop over the
            // list, and a protected card found later must still be able to refuse with nothing
            // sold.
            sold.push_back(card);
            sum += price(card);
        }
    }
    // The total is checked before the first card is removed, so a refusal leaves both the list and
    // the gold as they were.
    if (sum < 0 || !fitsInt(int64_t{player->gold} + sum)) return Emulation::Answered;
    for (Card* card : sold) list->removeObject(card);
    player->gold += static_cast<int>(sum);
    request.answer(player->generateASObject());
    return Emulation::Answered;
}

Emulation sellSkill(Request& request) {
    orn::Player* player = host();
    if (!player) return Emulation::Answered;
    // Held in 64 bits so that the product with the level is computed in 64 bits as well. A coin
    // value of 100 and a level 3 card give 300.
    const int64_t coin = SystemConfig::current()->skillConsumedCoin;
    return sell<Skill>(
        request, player, player->skills, [player](int gid) { return player->skillIsUsed(gid); },
        [coin](Skill* card) { return coin * card->level; });
}

Emulation sellEquipment(Request& request) {
    orn::Player* player = host();
    if (!player) return Emulation::Answered;
    const int64_t coin = SystemConfig::current()->equipConsumedCoin;
    return sell<Equipment>(
        request, player, player->equipments, [player](int gid) { return player->equipIsUsed(gid); },
        [coin](Equipment* card) {
            // Coin value times rarity times level: 10, 3 and 5 give 150. A card without a
            // configuration row counts as rarity 0 and so brings no gold.
            EquipmentConfig* kind = card->getConfig();
            return coin * (kind ? kind->rarity : 0) * card->level;
        });
}

Emulation recoverHeroSta(Request& request) {
    orn::Player* player = host();
    PlayerHero* hero = player ? player->getMainPlayerHero() : nullptr;
    // Charged by item row 2 only; the price comes from the one function the screens show it with.
    if (!hero || !staminaRefillItem()) return Emulation::Answered;
    const int price = staminaRefillPrice();
    // A negative price must stop here, because subtracting it would add money.
    if (price < 0) return Emulation::Answered;
    if (player->money < price) return shortage("MONEY_NOT_ENOUGH", "Not enough money");
    player->money -= price;
    // No stamina amount is written, unlike in fightStart: zeroing lrStaminaTime is the only change
    // made to the hero.
    hero->lrStaminaTime = 0;
    request.answer(player->generateASObject());
    return Emulation::Answered;
}

// ---- Accounts ----

Emulation createPlayer(Request& request) {
    orn::Player* created =
        orn::Player::createPlayer(request.textAt(0), request.intAt(1), request.textAt(2), request.intAt(3));
    // The account record must be stored before the reply goes out; without it autoLogin could not
    // verify this player later.
    if (!created || !account::create(created->getUuid())) return Emulation::Answered;
    OrnASObject* tree = created->generateASObject();
    if (!tree) return Emulation::Answered;
    OrnASObject* object = keyedArray();
    put(object, "player", tree);
    put(object, "sessionToken", text(keys::sessionToken()));
    // This is the same credential whose salted hash account::create has just stored, so sending it
    // back through autoLogin matches. The three keys are those of the autoLogin reply.
    put(object, "password", text(keys::accountCredential()));
    request.answer(object);
    return Emulation::Answered;
}

// ---- Chests ----

constexpr int kTutorialChest = 62;
// The one card in the pool of chest 62, so each draw from that chest gives it.
constexpr int kTutorialCard = 13013;
constexpr int kMaxDraw = 10;

// Groups chest rows by what they contain. Kind 6 draws skills; the other kinds draw equipment and
// decide its ctype in buyGacha. Unlisted rows, the tutorial chest among them, are kind 3.
int chestKind(int rowId) {
    switch (rowId) {
        case 52:
        case 63:
            return 4;
        case 53:
        case 64:
            return 5;
        case 12:
            return 6;
        case 54:
        case 65:
            return 7;
        default:
            return 3;
    }
}

// With a price of 300, eight cards cost 2400, nine cost 2500 and ten cost 3000. A currency the row
// prices at 0 stays at 0 for nine cards, so the flat price does not fall on currencies the chest
// does not use.
int64_t chestPrice(int price, int n) {
    // Nine cards cost a flat price, whatever the row asks per card.
    if (n == 9) return price > 0 ? 2500 : price;
    return int64_t{price} * n;
}

Emulation buyGacha(Request& request) {
    orn::Player* player = host();
    const int n = request.intAt(1);
    // The upper limit also bounds the result arrays and the draw loop below.
    if (!player || n < 1 || n > kMaxDraw) return Emulation::Answered;
    // At tutorial stage 1 the chest asked for is replaced by the tutorial chest, whatever the
    // request names.
    const int rowId = player->tutoStage == 1 ? kTutorialChest : request.intAt(0);
    auto* row = configRow<GachaConfig>("GachaConfig", rowId);
    if (!row) return Emulation::Answered;
    const int kind = chestKind(rowId);
    std::vector<SkillConfig*> skillPool;
    std::vector<EquipmentConfig*> equipmentPool;
    if (kind == 6) {
        skillPool = rowsOf<SkillConfig>("SkillConfig");
    } else if (rowId == kTutorialChest) {
        if (auto* card = configRow<EquipmentConfig>("EquipmentConfig", kTutorialCard))
            equipmentPool.push_back(card);
    } else {
        // Kinds 3, 4 and 5 map to ctype 1, 2 and 3, and kind 7 maps to ctype 4.
        const int ctype = kind == 7 ? 4 : kind - 2;
        for (EquipmentConfig* card : rowsOf<EquipmentConfig>("EquipmentConfig"))
            if (card->ctype == ctype) equipmentPool.push_back(card);
    }
    // An empty pool must end the request before anything is charged, and the draws below need at
    // least one card to index.
    if (skillPool.empty() && equipmentPool.empty()) return Emulation::Answered;

    // The flat price for nine cards applies to each currency separately, so a row that asks for
    // two currencies charges 2500 of both.
    const int64_t money = chestPrice(row->money, n), gold = chestPrice(row->gold, n),
                  gpoint = chestPrice(row->gpoint, n);
    if (player->money < money) return shortage("MONEY_NOT_ENOUGH", "Not enough money");
    if (player->gold < gold) return shortage("GOLD_NOT_ENOUGH", "Not enough gold");
    if (player->gpoint < gpoint) return shortage("GPOINT_NOT_ENOUGH", "Not enough guild points");
    // The balances already cover the prices here, so the currency tests can fail only when a
    // negative price in the row would lift a balance above the int range.
    if (!fitsInt(player->money - money) || !fitsInt(player->gold - gold) ||
        !fitsInt(player->gpoint - gpoint) || !fitsInt(int64_t{player->tutoStage} + 3))
        return Emulation::Answered;

    // Each purchase moves the stage on by 3, not just the tutorial one. Stage 1 becomes 4, so the
    // next purchase uses the chest it asks for.
    player->tutoStage += 3;
    player->gold -= static_cast<int>(gold);
    player->money -= static_cast<int>(money);
    player->gpoint -= static_cast<int>(gpoint);
    CustomerRandom random;
    // The seed depends on the clock alone, so two purchases from the same pool with the same seed
    // draw the same cards in the same order.
    random.seed = drawSeed();
    OrnASObject* skills = OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(n));
    OrnASObject* equipments = OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(n));
    for (int i = 0; i < n; ++i) {
        if (kind == 6) {
            Skill* card =
                skillPool[static_cast<std::size_t>(random.rand_int(static_cast<int>(skillPool.size())))]
                    ->createSkill();
            player->addSkill(card);
            // The reply carries the whole card here, while fightCompleted reports only the gid of
            // a dropped card.
            orn::appendAmfArgument(skills, card->generateASObject());
        } else {
            Equipment* card = equipmentPool[static_cast<std::size_t>(
                                                random.rand_int(static_cast<int>(equipmentPool.size())))]
                                  ->createEquipment();
            player->addEquipment(card);
            orn::appendAmfArgument(equipments, card->generateASObject());
        }
    }
    OrnASObject* object = keyedArray();
    // Serialized after the loop so that the tree already holds the new cards and the reduced
    // balances.
    put(object, "player", player->generateASObject());
    put(object, "gainSkills", skills);
    put(object, "gainEquipments", equipments);
    // 1 stands for skills and 0 for equipment, matching the keys "1" and "0" of the gains in
    // fightCompleted.
    put(object, "itemType", OrnASObject::objectWithInt(kind == 6 ? 1 : 0));
    request.answer(object);
    return Emulation::Answered;
}

// ---- Team ----

template <typename Card>
Card* findCard(engine::Array* list, int gid) {
    // A null list is allowed and finds nothing, so callers can pass a bag or an equipment list
    // that has not been created yet.
    if (!list) return nullptr;
    for (engine::Object* object : *list) {
        auto* card = dynamic_cast<Card*>(object);
        if (card && card->gid == gid) return card;
    }
    return nullptr;
}

// A card the hero may wear: in the bag or already on this hero.
Equipment* wearable(orn::Player* player, PlayerHero* hero, int gid) {
    // Cards worn by another hero are found in neither place, so they count as missing and
    // changeTeam refuses them.
    if (Equipment* card = findCard<Equipment>(player->equipments.get(), gid)) return card;
    return findCard<Equipment>(hero->getAllEquipment(), gid);
}

Emulation changeTeam(Request& request) {
    orn::Player* player = host();
    PlayerHero* hero = player ? player->getPHeroById(request.intAt(1)) : nullptr;
    if (!hero) return Emulation::Answered;

    // The whole request is resolved before a card is moved. The first bad id clears valid, after
    // which take returns null for the rest, so one test at the end covers the slots and the
    // extras.
    std::vector<int> seen;
    bool valid = true;
    // An id of 0 or below means an empty slot and is no error. A ctype above 0 must match the
    // card's configuration, while 0, used for the extras, accepts any type. The seen list keeps
    // one card out of two places.
    auto take = [&](int gid, int ctype) -> Equipment* {
        if (gid <= 0 || !valid) return nullptr;
        Equipment* card = wearable(player, hero, gid);
        EquipmentConfig* kind = card ? card->getConfig() : nullptr;
        if (!card || contains(seen, gid) || (ctype > 0 && (!kind || kind->ctype != ctype))) {
            valid = false;
            return nullptr;
        }
        seen.push_back(gid);
        return card;
    };
    // The chosen cards are held by their own references because they are about to be moved between
    // the hero and the bag, and might otherwise lose their last owner on the way.
    engine::Retained<Equipment> weapon(take(request.intAt(2), 1));
    engine::Retained<Equipment> armor(take(request.intAt(3), 2));
    engine::Retained<Equipment> accessory(take(request.intAt(4), 3));
    std::vector<std::pair<engine::Retained<Equipment>, int>> extras;
    const std::string extraText = request.textAt(0);
    if (!extraText.empty()) {
        const std::vector<std::string> parts = quillfen_split(extraText, ",");
        // The place is the position in the text counted from 1, and empty entries still use up a
        // number: "7,0,9" puts card 7 at place 1 and card 9 at place 3.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (Equipment* card = take(engine::parseLeadingInt(parts[i].c_str()), 0))
                extras.emplace_back(engine::Retained<Equipment>(card), static_cast<int>(i) + 1);
    }
    // Nothing has changed up to this point, so an invalid request leaves the team as it was.
    if (!valid) return Emulation::Answered;

    // Everything off, back into the bag; then the new cards out of it.
    if (!player->equipments) player->equipments.reset(engine::Array::create());
    engine::Array* bag = player->equipments.get();
    // The cards go into the bag before the hero's list is dropped, so they keep an owner
    // throughout.
    if (hero->equipments)
        for (engine::Object* card : *hero->equipments) bag->addObject(card);
    hero->equipments.reset(nullptr);
    for (engine::Retained<Equipment>* slot : {&hero->weapon, &hero->armor, &hero->accessories}) {
        if (*slot) bag->addObject(slot->get());
        slot->reset(nullptr);
    }
    // This must come after the slots are cleared: a card worn until now is in the bag again, so
    // old and new cards can be taken out of it in the same way.
    for (auto [slot, card] : {std::pair{&hero->weapon, &weapon}, std::pair{&hero->armor, &armor},
                              std::pair{&hero->accessories, &accessory}}) {
        // An id of 0 leaves its slot empty, and the card worn there before stays in the bag.
        if (!*card) continue;
        (*card)->extPosition = 0;
        slot->reset(card->get());
        bag->removeObject(card->get());
    }
    engine::Array* extraList = engine::Array::create();
    // Extras carry their place from 1 upwards in extPosition, while the three main slots use 0.
    for (auto& [card, place] : extras) {
        card->extPosition = place;
        extraList->addObject(card.get());
        bag->removeObject(card.get());
    }
    hero->equipments.reset(extraList);
    // Until the tutorial is finished, changing the team sets stage 5, the stage fightCompleted
    // looks for when it ends the tutorial.
    if (!player->tutoFinish) player->tutoStage = 5;
    player->skillInfo = request.textAt(5);
    hero->skillIndex = request.intAt(6);
    request.answer(player->generateASObject());
    return Emulation::Answered;
}

// ---- Fights ----

struct FightState {
    int areaId = 0;
    int chapterId = 0;
    std::string key;  // of the start not yet completed; empty when none is outstanding
};
// One state for the whole program, created on first use. It is not saved in this code, so a fight
// outstanding when the program ends cannot be completed later.
FightState& fight() {
    static FightState state;
    return state;
}

Emulation fightStart(Request& request) {
    orn::Player* player = host();
    auto* area = configRow<AreaConfig>("AreaConfig", request.intAt(0));
    ChapterConfig* chapter = area ? area->getChapterConfig(request.intAt(1)) : nullptr;
    PlayerHero* hero = player ? player->getMainPlayerHero() : nullptr;
    if (!chapter || !hero) return Emulation::Answered;
    const int stamina = hero->stamine();
    // Too little stamina gives a reply without "object" and no message, and an earlier outstanding
    // fight stays as it was.
    if (stamina < chapter->needSta) return Emulation::Answered;
    // Overwrites an earlier start, so only the latest fight can be completed.
    fight().areaId = request.intAt(0);
    fight().chapterId = request.intAt(1);
    hero->changeStaminaAmount(stamina - chapter->needSta);
    // The key is the clock divided by 1000 with the fraction cut off, written as text. The client
    // gets it in the reply and must send it back as the first argument of fightCompleted.
    fight().key = std::to_string(static_cast<int64_t>(GameData::getInstance()->now() / 1000.0));
    request.answer(text(fight().key));
    return Emulation::Answered;
}

// A chapter's battle list may hold full rows or integer ids. Ids are looked up in the BattleConfig
// section, and those without a row are skipped.
std::vector<BattleConfig*> battlesOf(const ChapterConfig* chapter) {
    std::vector<BattleConfig*> rows;
    if (!chapter->battles) return rows;
    for (engine::Object* object : *chapter->battles) {
        if (auto* row = dynamic_cast<BattleConfig*>(object))
            rows.push_back(row);
        else if (auto* id = dynamic_cast<engine::Integer*>(object))
            if (auto* byId = configRow<BattleConfig>("BattleConfig", id->getValue())) rows.push_back(byId);
    }
    return rows;
}

// Avoids a leading comma: adding 5 to an empty list gives "5", and adding 7 to that gives "5,7".
std::string joined(const std::string& list, int id) {
    return list.empty() ? std::to_string(id) : list + "," + std::to_string(id);
}

// fMiss lists cleared chapters of areas that are not complete, and fMissSet lists completed areas.
// If area 2 has chapters 4 and 5 and fMiss is "1,4", clearing 5 makes it "1,4,5"; the area is then
// complete, so fMiss shrinks to "1" and 2 is added to fMissSet.
void recordCleared(orn::Player* player, const AreaConfig* area, const ChapterConfig* chapter) {
    player->fMiss = joined(player->fMiss, chapter->id);
    // Ids are compared as numbers, since a text search for 1 would also find 12.
    std::vector<int> cleared;
    for (const std::string& part : quillfen_split(player->fMiss, ","))
        cleared.push_back(engine::parseLeadingInt(part.c_str()));
    std::vector<int> chapters;
    if (area->chapters)
        for (engine::Object* object : *area->chapters)
            if (auto* row = dynamic_cast<ChapterConfig*>(object)) chapters.push_back(row->id);
    // One chapter still open ends the work here, with the new id already added to fMiss.
    for (int id : chapters)
        if (!contains(cleared, id)) return;
    std::string rest;
    for (const std::string& part : quillfen_split(player->fMiss, ","))
        if (!contains(chapters, engine::parseLeadingInt(part.c_str())))
            rest = rest.empty() ? part : rest + "," + part;
    player->fMiss = rest;
    player->fMissSet = joined(player->fMissSet, area->id);
}

// Shared by skill and equipment drops over the whole fight, not granted to each kind.
constexpr int kMaxDrops = 3;

Emulation fightCompleted(Request& request) {
    orn::Player* player = host();
    // The area and chapter come from the recorded start and not from the request, so rewards
    // follow the fight that was paid for with stamina.
    FightState& state = fight();
    auto* area = configRow<AreaConfig>("AreaConfig", state.areaId);
    ChapterConfig* chapter = area ? area->getChapterConfig(state.chapterId) : nullptr;
    PlayerHero* hero = player ? player->getMainPlayerHero() : nullptr;
    // The test for an empty key is needed on its own: with no fight outstanding, an empty text in
    // the request would otherwise equal the stored key.
    if (!chapter || !hero || state.key.empty() || request.textAt(0) != state.key) return Emulation::Answered;
    const std::vector<BattleConfig*> battles = battlesOf(chapter);
    // A result above 0 counts as won and brings gold, experience and drops; stars are given only
    // for exactly 1.
    const bool won = request.intAt(1) > 0;
    int64_t goldSum = 0, expSum = 0;
    for (BattleConfig* battle : battles) {
        goldSum += battle->gainCoin;
        expSum += battle->gainExp;
    }
    // A lost fight credits nothing, so the sums matter only for a win. Refusing here keeps the
    // key, and the fight stays outstanding.
    if (won && (!fitsInt(goldSum) || !fitsInt(expSum) || !fitsInt(player->gold + goldSum)))
        return Emulation::Answered;
    // From here on the fight is settled: sending the same key again is refused, so its rewards are
    // paid once.
    state.key.clear();

    OrnASObject* object = keyedArray();
    put(object, "curChapterId", OrnASObject::objectWithInt(chapter->id));
    // The stars and the status are read before the rewards, because the code below adds stars and
    // records the clear.
    const int starsBefore = chapter->getStat();
    const int fightTimes = chapter->getStatus(area) == 2 ? 1 : 0;
    put(object, "fightTimes", OrnASObject::objectWithInt(fightTimes));
    if (won) {
        CustomerRandom random;
        random.seed = drawSeed();
        OrnASObject* gains = keyedArray();
        OrnASObject* skillGains = OrnASObject::objectArrayWithCapacity(kMaxDrops);
        OrnASObject* equipmentGains = OrnASObject::objectArrayWithCapacity(kMaxDrops);
        // The free room is read once and counted down with each drop, so the drops of one fight
        // cannot exceed it.
        int skillRoom = player->getRemainSkillCardCapacity();
        int equipmentRoom = player->getRemainEquipCardCapacity();
        const std::vector<EquipmentConfig*> equipmentRows = rowsOf<EquipmentConfig>("EquipmentConfig");
        int drops = 0;
        for (BattleConfig* battle : battles) {
            // The random number is drawn last in the condition, so a battle that cannot drop a
            // skill uses none. Reordering the tests would shift all later draws for the same seed.
            if (drops < kMaxDrops && skillRoom > 0 && battle->isMain == 0 && battle->skillDrop > 0 &&
                random.rand_float() * 10000.0f < static_cast<float>(battle->skillDrop)) {
                // The skill row is the one with the battle's charID. Without such a row nothing
                // drops, but the random number has been used.
                if (auto* kind = configRow<SkillConfig>("SkillConfig", battle->charID)) {
                    Skill* card = kind->createSkill();
                    player->addSkill(card);
                    orn::appendAmfArgument(skillGains, OrnASObject::objectWithInt(card->gid));
                    --skillRoom;
                    ++drops;
                }
            }
            if (drops < kMaxDrops && equipmentRoom > 0) {
                // Thresholds are out of 10000: an itemDrop of 2500 needs a draw below 0.25. Unless
                // the chapter's status was 2 beforehand, the threshold is 10000 whatever the
                // battle asks.
                const int threshold = fightTimes == 0 ? 10000 : battle->itemDrop;
                if (threshold > 0 && random.rand_float() * 10000.0f < static_cast<float>(threshold)) {
                    const int pick = random.rand_int(static_cast<int>(equipmentRows.size()));
                    // Also covers an empty equipment table, for which no index is valid.
                    if (pick >= 0 && static_cast<std::size_t>(pick) < equipmentRows.size()) {
                        Equipment* card = equipmentRows[static_cast<std::size_t>(pick)]->createEquipment();
                        player->addEquipment(card);
                        orn::appendAmfArgument(equipmentGains, OrnASObject::objectWithInt(card->gid));
                        --equipmentRoom;
                        ++drops;
                    }
                }
            }
        }
        put(gains, "1", skillGains);
        put(gains, "0", equipmentGains);
        put(object, "gains", gains);

        player->gold += static_cast<int>(goldSum);
        // The factor is applied to the sum rather than to each battle, and the fraction is cut
        // off: 101 with a factor of 1.5 gives 151.
        int64_t experience = static_cast<int64_t>(static_cast<float>(expSum) * hero->expGetEffectFactor());
        // The first win at stage 5 ends the tutorial and raises the experience to at least the
        // maxExp of sheet row 1.
        if (!player->tutoFinish && player->tutoStage == 5) {
            player->tutoStage = 6;
            player->tutoFinish = true;
            if (auto* first = configRow<PlayerHeroExpSheetConfig>("PlayerHeroExpSheetConfig", 1))
                experience = std::max<int64_t>(experience, first->maxExp);
        }
        // Keeps the addition below within int: with 2147483600 already held, at most 47 is added.
        // A negative exp counts as 0 here, so the upper bound stays within int as well.
        experience = std::clamp<int64_t>(experience, 0,
                                         std::numeric_limits<int>::max() - int64_t{std::max(hero->exp, 0)});
        hero->exp += static_cast<int>(experience);
        // Must follow the addition, since it works on the hero's new exp value.
        hero->validExp();
        put(object, "gainGold", OrnASObject::objectWithInt(static_cast<int>(goldSum)));
        // Reports the amount really added, after the factor, the tutorial minimum and the range
        // limit.
        put(object, "gainExp", OrnASObject::objectWithInt(static_cast<int>(experience)));
        if (request.intAt(1) == 1) {
            const int stars = player->tutoFinish ? 1 : 3;
            // Stars are only ever raised: a chapter that already has as many keeps them, while the
            // reply still names the count for this fight.
            if (starsBefore < stars) player->AddBattleStars(chapter->id, stars);
            put(object, "chapterStars", OrnASObject::objectWithInt(stars));
        }
        // Only status 1 records a clear, so winning again in a chapter of status 2 does not add
        // its id to fMiss a second time.
        if (chapter->getStatus(area) == 1) recordCleared(player, area, chapter);
    }
    // Serialized last so that the tree contains the rewards. After a loss the reply holds just the
    // chapter id, fightTimes and the player.
    put(object, "player", player->generateASObject());
    request.answer(object);
    return Emulation::Answered;
}

// ---- Enhancement ----

// The target and its distinct, free materials from the bag; false when any is missing or refused.
template <typename Card>
bool enhancementCards(const Request& request, engine::Array* all, engine::Array* bag,
                      const std::function<bool(int gid)>& inUse, Card*& target,
                      std::vector<Card*>& materials) {
    // The target is looked up among all cards, so a worn one can be enhanced, while the materials
    // must lie in the bag.
    target = findCard<Card>(all, request.intAt(0));
    // Argument 2 is the item count and argument 4 the experience to add. Negative values are
    // refused, as they would lower the target's experience.
    if (!target || request.intAt(2) < 0 || request.intAt(4) < 0) return false;
    // Starting with the target's own gid keeps a card from being used as material for itself.
    std::vector<int> seen{target->gid};
    for (int gid : gidsFrom(request, 5)) {
        Card* card = findCard<Card>(bag, gid);
        if (!card || contains(seen, gid) || card->isProtection != 0 || inUse(gid)) return false;
        seen.push_back(gid);
        materials.push_back(card);
    }
    return true;
}

// Horns (or other items) are spent only when the player holds as many as asked.
void spendItems(orn::Player* player, const Request& request) {
    // Argument 1 names the item and argument 2 the number to spend.
    const std::string key = std::to_string(request.intAt(1));
    const int count = request.intAt(2);
    if (count > 0 && player->getItemCountByKey(key) >= count) player->useItem(key, count);
}

OrnASObject* enhancementReply(orn::Player* player, int levelUp, OrnASObject* item) {
    OrnASObject* object = keyedArray();
    put(object, "levelUp", OrnASObject::objectWithInt(levelUp));
    put(object, "item", item);
    put(object, "player", player->generateASObject());
    return object;
}

// Checks the whole request, then charges the previewed cost, spends the items, adds the experience and
// consumes the materials.
template <typename Card>
Emulation enhance(Request& request, orn::Player* player, EnhancementKind kind, engine::Array* all,
                  engine::Array* list, const std::function<bool(int gid)>& inUse, bool itemsAsked,
                  bool alwaysInList) {
    Card* target = nullptr;
    std::vector<Card*> materials;
    // On failure the materials list may be partly filled, so it must not be used after this test
    // fails.
    if (!list || !enhancementCards<Card>(request, all, list, inUse, target, materials) ||
        !fitsInt(int64_t{target->exp} + request.intAt(4)) || !fitsInt(int64_t{player->combineTimes} + 1))
        return Emulation::Answered;
    // The cost depends on the level before the enhancement and on the number of materials, so it
    // has to be computed before validExp runs.
    const int cost = enhancementCost(kind, target->level, static_cast<int>(materials.size()));
    if (player->gold < cost) return shortage("GOLD_NOT_ENOUGH", "Not enough gold");

    if (itemsAsked) spendItems(player, request);
    player->gold -= cost;
    target->exp += request.intAt(4);
    // Kept so that the reply can report the levels gained: a card that goes from 4 to 6 gives a
    // levelUp of 2.
    const int before = target->level;
    target->validExp();
    for (Card* card : materials) list->removeObject(card);
    // The target moves to the end of the list; a worn card keeps its place on the hero.
    engine::Retained<Card> keep(target);
    // Skills pass true, so the target is in the list afterwards in any case. Equipment passes
    // false: adding a worn target would leave it both on the hero and in the bag.
    if (alwaysInList || list->containsObject(target)) {
        list->removeObject(target);
        list->addObject(target);
    }
    ++player->combineTimes;
    request.answer(enhancementReply(player, target->level - before, target->generateASObject()));
    return Emulation::Answered;
}

Emulation compositeEquipment(Request& request) {
    orn::Player* player = host();
    if (!player) return Emulation::Answered;
    // Targets come from all equipment and materials from the bag alone. Argument 3 asks for items
    // to be spent when it is above 0.
    return enhance<Equipment>(
        request, player, EnhancementKind::Equipment, player->getAllEquips(), player->equipments.get(),
        [player](int gid) { return player->equipIsUsed(gid); }, request.intAt(3) > 0, false);
}

Emulation compositeSkill(Request& request) {
    orn::Player* player = host();
    if (!player) return Emulation::Answered;
    // Items are spent only when argument 3 is exactly 1, whereas compositeEquipment takes any
    // value above 0.
    return enhance<Skill>(
        request, player, EnhancementKind::Skill, player->getAllSkills(), player->skills.get(),
        [player](int gid) { return player->skillIsUsed(gid); }, request.intAt(3) == 1, true);
}

}  // namespace

// A missing argument reads as 0, so a handler for which 0 is a valid value must have that position
// listed in its action's reads.
int Request::intAt(int position) const {
    OrnASObject* node = argumentAt(arguments_, position);
    return node ? node->getIntValue() : 0;
}

// A missing argument reads as empty text, which cannot be told apart from an empty one that was
// sent.
std::string Request::textAt(int position) const {
    OrnASObject* node = argumentAt(arguments_, position);
    return node ? node->getStringValue() : std::string();
}

int Request::count() const {
    engine::Array* children = arguments_ ? arguments_->getChildren() : nullptr;
    return children ? static_cast<int>(children->count()) : 0;
}

// Each call appends another "object" entry, so a handler must call it at most once per request.
void Request::answer(OrnASObject* object) {
    put(reply_, "object", object);
}

// Each listed position must be present and of its kind. From restFrom on, whatever was sent must
// fit restKind, and sending nothing there is fine; -1 turns this part off. With restFrom 5 and
// seven arguments, positions 5 and 6 are checked. Positions covered by neither rule are not looked
// at.
bool argumentsFit(const Action& action, OrnASObject* arguments) {
    for (const ArgRead& read : action.reads)
        if (!fits(argumentAt(arguments, read.position), read.kind)) return false;
    if (action.restFrom >= 0) {
        engine::Array* children = arguments ? arguments->getChildren() : nullptr;
        const int count = children ? static_cast<int>(children->count()) : 0;
        for (int i = action.restFrom; i < count; ++i)
            if (!fits(argumentAt(arguments, i), action.restKind)) return false;
    }
    return true;
}

// Empties the fight key, so fightCompleted refuses until fightStart has run again.
void resetState() {
    fight() = FightState();
}

void install(DataManager& gateway) {
    using K = ArgKind;
    // Each row gives the action name, the positions with their kinds, the start and kind of the
    // trailing arguments, and the handler. Where the start is -1 the kind after it has no effect.
    // A handler that reads a new position needs it added here.
    const std::vector<Action> actions = {
        {"ShopAction.getFreeIngotForAmazon", {{0, K::Int}}, -1, K::Int, getFreeIngot},
        {"ShopAction.buyIngotForAmazon", {{0, K::Text}, {3, K::Text}, {4, K::Text}}, -1, K::Int, buyIngot},
        {"PlayerAction.sellMoneyToGold", {{0, K::Int}}, -1, K::Int, sellMoneyToGold},
        {"SkillAction.sellSkill", {}, 0, K::Int, sellSkill},
        {"EquipmentAction.sellEquipment", {}, 0, K::Int, sellEquipment},
        {"HeroAction.recoverHeroSta", {}, -1, K::Int, recoverHeroSta},
        {"GameConfigAction.getConfigVersion", {}, -1, K::Int, getConfigVersion},
        {"PlayerAction.getRandomPlayerName", {}, -1, K::Int, getRandomPlayerName},
        {"PlayerAction.autoLogin", {{0, K::Text}}, -1, K::Int, autoLogin},
        {"PlayerAction.createPlayerWithHero",
         {{0, K::Text}, {1, K::Int}, {2, K::Text}, {3, K::IntOrText}},
         -1,
         K::Int,
         createPlayer},
        {"PlayerAction.createPlayerWithHeroForTest",
         {{0, K::Text}, {1, K::Int}, {2, K::Text}, {3, K::IntOrText}},
         -1,
         K::Int,
         createPlayer},
        {"ShopAction.buyGacha", {{0, K::Int}, {1, K::Int}}, -1, K::Int, buyGacha},
        {"HeroAction.changeSkillAndEquipmentNew",
         {{0, K::Text}, {1, K::Int}, {2, K::Int}, {3, K::Int}, {4, K::Int}, {5, K::Text}, {6, K::Int}},
         -1,
         K::Int,
         changeTeam},
        {"FightAction.fightStart", {{0, K::Int}, {1, K::Int}}, -1, K::Int, fightStart},
        {"FightAction.fightCompleted",
         {{0, K::Text}, {1, K::Int}, {2, K::Int}, {3, K::Int}},
         -1,
         K::Int,
         fightCompleted},
        {"EquipmentAction.compositeEquipment",
         {{0, K::Int}, {1, K::Int}, {2, K::Int}, {3, K::Int}, {4, K::Int}},
         5,
         K::Int,
         compositeEquipment},
        {"SkillAction.compositeSkill",
         {{0, K::Int}, {1, K::Int}, {2, K::Int}, {3, K::Int}, {4, K::Int}},
         5,
         K::Int,
         compositeSkill},
    };
    for (const Action& action : actions) {
        // The action is captured by value because the table is local and gone when install
        // returns, while the callback is called later.
        gateway.addEmulatedAction(action.name, [action](OrnASObject* arguments, OrnASObject* reply) {
            // A request the handler cannot read is answered without "object" and changes nothing.
            if (!argumentsFit(action, arguments)) return Emulation::Answered;
            Request request(arguments, reply);
            return action.handler(request);
        });
    }
}

namespace account {

// Writes a record that ties the credential to this uuid. It always goes to the same file, so
// creating another account replaces the previous record.
bool create(const std::string& uuid) {
    const std::string salt = randomHex(16);
    // Without a salt or a uuid nothing is written, and createPlayer then answers without "object".
    if (salt.empty() || uuid.empty()) return false;
    Json::Value record(Json::objectValue);
    record["uuid"] = uuid;
    record["salt"] = salt;
    // The salt comes before the credential. verify must join them in the same order, or no login
    // would match.
    record["hash"] = sha256Hex(salt + keys::accountCredential());
    return saveBteaFile(kFileName, Json::writeString(Json::StreamWriterBuilder(), record), false);
}

// Returns false for a missing or malformed record, another uuid or a credential whose hash
// differs; the caller is not told which.
bool verify(const std::string& uuid, const std::string& credential) {
    Json::Value record;
    if (uuid.empty() || !readJson(readBteaFile(kFileName, false), record)) return false;
    // The type tests come first because a damaged record may hold other kinds of value, and a
    // missing member reads as null.
    if (!record["uuid"].isString() || record["uuid"].asString() != uuid) return false;
    if (!record["salt"].isString() || !record["hash"].isString()) return false;
    return sha256Hex(record["salt"].asString() + credential) == record["hash"].asString();
}

}  // namespace account

}  // namespace emulation
