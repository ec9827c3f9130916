/*
 * Runs the tutorial lessons: it prepares the data a lesson plays with, feeds its steps one by one
 * to the overlay and tracks the current stage. A show method calls beginLesson, sets up players if
 * the lesson needs them, then calls playLesson, which appends the steps and shows the first; later
 * showNextStep calls advance from there. Some lessons replace the host player with a sandbox and
 * park the real one in GameData until cleanTutoStatus brings it back. Prepared data comes from
 * SystemConfig texts, with constants standing in for a text or piece of the wrong length.
 */
#include "screens/front/tutorial/TutoHelper.h"

#include <string>
#include <vector>

#include "app/GameData.h"
#include "data/Equipment.h"
#include "data/Player.h"
#include "data/PlayerHero.h"
#include "data/PlayerHeroConfig.h"
#include "data/Skill.h"
#include "data/SystemConfig.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"
#include "platform/DeviceQueries.h"
#include "platform/ZURManager.h"
#include "screens/front/tutorial/TutoConfig.h"
#include "screens/front/tutorial/TutoLessons.h"
#include "screens/front/tutorial/TutoOverlay.h"
#include "util/Utilities.h"

namespace {

// Both ends of the stage ranges are inclusive: 4998 still belongs to the combine lesson and 4999
// does not.
constexpr int kCombineFirstStage = 4000;
constexpr int kCombineLastStage = 4998;
constexpr int kOnceFirstStage = 7000;
constexpr int kOnceLastStage = 9998;

// Game entry: the player's "tutoStage" (1 to 10) picks the once-only lesson's first step.
constexpr int kResumeTable[] = {1, 1, 1, 7, 14, 28, 32, 0, 0, 0};
constexpr int kResumeTableSize = 10;

// The sandbox player's fallbacks, when "tutoPlayerInfo" is not five pieces.
constexpr int kSandboxHero = 1002;
constexpr int kSandboxMoney = 100000;
constexpr int kSandboxGold = 100000;
// The length matters as well as the ids: a configured skill list is accepted only when it has
// exactly as many entries as this one. The other fallback lists work the same way.
const std::vector<int> kSandboxSkills = {2111, 2008, 2027, 2001, 2002, 2003, 2004, 2017, 2022};

// The PvP opponent's fallbacks, when "tutoPVPEnermyInfo" is not four pieces.
constexpr int kOpponentHero = 1010;
const std::vector<int> kOpponentSkills = {2001, 2120, 2119};
const std::vector<int> kOpponentEquipment = {13033, 25006, 33032};
constexpr int kOpponentSkillRate = 100;

// What the PvP lesson's sandbox hero wears.
constexpr int kPvpWeapon = 14011;
constexpr int kPvpArmor = 24007;
constexpr int kPvpAccessory = 23016;

// The combine lesson's fallbacks, piece by piece of "tutoEvolution".
constexpr int kCombineWeapon = 14011;
const std::vector<int> kGachaResult = {45001, 45011, 45021, 44002, 44012, 44022, 43003, 43013, 43023};
constexpr int kEvolutionResult = 15005;
const std::vector<int> kEvolutionMaterials = {34017, 33031, 33036, 33065, 31050};

std::vector<int> decimals(const std::vector<std::string>& pieces) {
    std::vector<int> values;
    values.reserve(pieces.size());
    for (const std::string& piece : pieces) values.push_back(engine::parseLeadingInt(piece.c_str()));
    return values;
}

// The ids of a ","-separated text when it has exactly `count` of them, else the fallback.
std::vector<int> idsOr(const std::string& text, std::size_t count, const std::vector<int>& fallback) {
    // The result always has exactly `count` entries as long as the fallback does, which is what
    // lets callers index it or take front() without a check.
    const std::vector<std::string> pieces = quillfen_split(text, ",");
    return pieces.size() == count ? decimals(pieces) : fallback;
}

// Piece `index` of "tutoEvolution" as `count` ids, when the text has its four pieces.
std::vector<int> evolutionIds(std::size_t index, std::size_t count, const std::vector<int>& fallback) {
    const std::vector<std::string> pieces = quillfen_split(SystemConfig::current()->tutoEvolution, ";");
    // Falls back at two levels: a text without four pieces drops all of them, while one piece with
    // the wrong number of ids drops only that piece and leaves the others configured.
    return pieces.size() == 4 ? idsOr(pieces[index], count, fallback) : fallback;
}

// The card is autoreleased, so it must go into an array or a hero's slot to survive. Lesson cards
// mostly use their config id as gid as well; the PvP opponent's use 0.
Equipment* equipmentCard(int configId, int gid) {
    auto* card = new Equipment();
    card->autorelease();
    card->configID = configId;
    card->gid = gid;
    card->level = 1;
    return card;
}

bool hasHeroRow(int heroConfigId) {
    return configRow<PlayerHeroConfig>("PlayerHeroConfig", heroConfigId) != nullptr;
}

GameData* game() {
    return GameData::getInstance();
}

orn::Player* hostRecord() {
    return dynamic_cast<orn::Player*>(game()->getHostPlayer());
}

// The real player goes aside while a lesson plays with prepared data. A sandbox is never parked, so
// starting a lesson twice cannot push the real player out of the park.
void parkHostPlayer() {
    orn::PlayerModel* host = game()->getHostPlayer();
    if (host && !host->isSandbox()) game()->setParkedPlayer(host);
}

// The sandbox as host, with a new empty bag.
orn::Player* hostSandbox(TutoHelper* director) {
    // parkHostPlayer has to run before this. Once the sandbox is host, the real player can no
    // longer be reached through getHostPlayer, and cleanTutoStatus would have nobody to restore.
    orn::Player* sandbox = director->createPlayerTuto();
    sandbox->equipments.reset(engine::Array::create());
    game()->setHostPlayer(sandbox);
    return sandbox;
}

// Appends the cards to the host player's bag (made when it has none); without a host player nothing is
// kept.
void addToHostBag(engine::Array* cards) {
    orn::Player* host = hostRecord();
    if (!host) {
        engine::log(engine::LogLevel::Warning, "tutorial: no host player to receive %u cards",
                    static_cast<unsigned>(cards->count()));
        return;
    }
    if (!host->equipments) host->equipments.reset(engine::Array::create());
    // The bag receives the same card objects the caller holds, not copies, so a later change to a
    // returned card shows in the bag too.
    host->equipments->addObjectsFromArray(cards);
}

}  // namespace

TutoHelper* TutoHelper::getInstance() {
    static TutoHelper* helper = new TutoHelper();
    return helper;
}

bool TutoHelper::isInTuto() const {
    return stage != kFinishedStep;
}

bool TutoHelper::isShowCombine() const {
    return stage >= kCombineFirstStage && stage <= kCombineLastStage;
}

bool TutoHelper::isOnceTuto() const {
    return stage >= kOnceFirstStage && stage <= kOnceLastStage;
}

void TutoHelper::showNextStep() {
    // There are no steps before the first lesson or after cleanTutoStatus, so a late call does
    // nothing.
    if (!steps_) return;
    ++stepIndex;
    // stepIndex counts from 1 and was just advanced. With 5 steps, index 5 still shows the last
    // one and index 6 ends the lesson.
    if (stepIndex > static_cast<int>(steps_->count())) {
        if (logFinish) ZURManager::getInstance()->logEvent("PLAYER_FINISH_TUTORIAL");
        if (overlay_) overlay_->hideTuto();
        return;
    }
    TutoConfig* step =
        stepIndex >= 1 ? steps_->at<TutoConfig>(static_cast<std::size_t>(stepIndex - 1)) : nullptr;
    if (!step) {
        engine::log(engine::LogLevel::Warning, "tutorial: no step %d", stepIndex);
        return;
    }
    // A step with clientStage 0 stays in the stage of the step before it. The stage and the logged
    // event are updated before the overlay is checked, so progress counts even when nothing can be
    // drawn.
    if (step->clientStage > 0) stage = step->clientStage;
    const engine::Rect& hotRect = isIphone5() ? step->hotRect5 : step->hotRect;
    // The lesson's base is added so that its steps get their own range of event numbers: base 100
    // and step 3 would log TUTORIAL_STEP_103.
    ZURManager::getInstance()->logEvent(engine::formatString("TUTORIAL_STEP_%d", stepLogBase + stepIndex));
    if (!overlay_) {
        // Warns once rather than at each step; setTutoLayer and reset arm the warning again.
        if (!missingOverlayLogged_) {
            engine::log(engine::LogLevel::Warning, "tutorial: no overlay to show the steps on");
            missingOverlayLogged_ = true;
        }
        return;
    }
    overlay_->showTuto(step->desc, step->name, step->talkPosition, hotRect, step->hotType, step->handType,
                       step->headName, step->headType, step->eventName, step->clickEventName, step->showSkip,
                       step->clientStage);
}

void TutoHelper::initTutoLayer() {
    // A fresh array drops the previous lesson's steps, since playLesson only appends.
    steps_.reset(engine::Array::create());
    if (overlay_) overlay_->showOverlay();
}

void TutoHelper::beginLesson(TutoLessonKind lesson) {
    const TutoLessonInfo& info = tutoLessonInfo(lesson);
    logFinish = info.logFinish;
    stepLogBase = info.stepLogBase;
    initTutoLayer();
    // The once-only lesson can resume in the middle: checkTutoStage has already set stepIndex, and
    // clearing it here would restart from step 1. Its stage comes from the steps themselves.
    if (lesson != TutoLessonKind::Once) {
        stepIndex = 0;
        stage = info.firstStage;
    }
}

void TutoHelper::playLesson(TutoLessonKind lesson) {
    // Whether a player is parked is passed along with the steps, so any parking has to be done
    // before this call.
    appendTutoSteps(lesson, steps_.get(), isIphone5(), game()->parkedPlayer != nullptr);
    showNextStep();
}

void TutoHelper::showTutoFight() {
    beginLesson(TutoLessonKind::Fight);
    orn::PlayerModel* host = game()->getHostPlayer();
    // The host is parked only when it already has a name. No sandbox takes its place here, unlike
    // in the PvP and combine lessons.
    if (host && !host->getPlayerName().empty()) parkHostPlayer();
    playLesson(TutoLessonKind::Fight);
}

void TutoHelper::showPVEFight() {
    beginLesson(TutoLessonKind::Adventure);
    playLesson(TutoLessonKind::Adventure);
}

void TutoHelper::showPVPFight() {
    beginLesson(TutoLessonKind::Pvp);
    // Stays set for the whole lesson; cleanTutoStatus and reset clear it.
    freezeMoveTimer = true;
    parkHostPlayer();
    orn::Player* sandbox = hostSandbox(this);
    if (PlayerHero* hero = sandbox->getMainPlayerHero()) {
        hero->weapon.reset(equipmentCard(kPvpWeapon, kPvpWeapon));
        hero->armor.reset(equipmentCard(kPvpArmor, kPvpArmor));
        hero->accessories.reset(equipmentCard(kPvpAccessory, kPvpAccessory));
    }
    playLesson(TutoLessonKind::Pvp);
}

void TutoHelper::showCombineTuto() {
    beginLesson(TutoLessonKind::Combine);
    parkHostPlayer();
    orn::Player* sandbox = hostSandbox(this);
    const std::vector<std::string> pieces = quillfen_split(SystemConfig::current()->tutoEvolution, ";");
    // The first piece of tutoEvolution is a single id, so it is parsed directly instead of through
    // evolutionIds. The pieces after it are the gacha cards, the evolution result and the
    // materials.
    const int weapon = pieces.size() == 4 ? engine::parseLeadingInt(pieces[0].c_str()) : kCombineWeapon;
    if (PlayerHero* hero = sandbox->getMainPlayerHero()) hero->weapon.reset(equipmentCard(weapon, weapon));
    engine::Array* materials = getEvolutionMate();
    // The materials come as plain ids, and each becomes a card in the sandbox's bag. The array
    // hostSandbox has just made is there to take them.
    for (engine::Object* object : *materials) {
        if (auto* id = dynamic_cast<engine::Integer*>(object))
            sandbox->equipments->addObject(equipmentCard(id->getValue(), id->getValue()));
    }
    playLesson(TutoLessonKind::Combine);
}

void TutoHelper::showRewardTuto() {
    beginLesson(TutoLessonKind::Reward);
    playLesson(TutoLessonKind::Reward);
}

void TutoHelper::showOnceTuto() {
    beginLesson(TutoLessonKind::Once);
    if (overlay_) overlay_->hideTutoBg();
    playLesson(TutoLessonKind::Once);
}

void TutoHelper::checkTutoStage() {
    orn::Player* host = hostRecord();
    if (host && host->tutoFinish) {
        stage = kFinishedStep;
        return;
    }
    // Without a host record the lesson starts as for stage 1, which the built-in table maps to
    // step 1.
    const int resume = host ? host->tutoStage : 1;

    std::vector<int> table(std::begin(kResumeTable), std::end(kResumeTable));
    const std::string& config = SystemConfig::current()->tutoStageConfig;
    // A configured table replaces the built-in one only with exactly ten entries, so the lookups
    // below stay in range for stages 1 to 10.
    if (!config.empty()) table = idsOr(config, kResumeTableSize, table);

    // A stage outside the table, or an entry naming no step, ends the lesson without a step.
    if (resume < 1 || resume > kResumeTableSize || table[static_cast<std::size_t>(resume - 1)] < 1) {
        engine::log(engine::LogLevel::Info, "tutorial: resume stage %d names no step; tutorial over", resume);
        stage = kFinishedStep;
        return;
    }
    const int first = table[static_cast<std::size_t>(resume - 1)];
    // One less than the wanted step, because showNextStep advances before it reads: stage 5 gives
    // step 14, stored as 13. It has to be set before showOnceTuto, which shows the step at once.
    stepIndex = first - 1;
    showOnceTuto();
    // Past the lesson's last step nothing ran to end the tutorial: end it here, or the stage would stay
    // in the tutorial for the whole session.
    if (steps_ && first > static_cast<int>(steps_->count())) stage = kFinishedStep;
}

void TutoHelper::cleanTutoStatus() {
    // A running fight ends as won, and nothing reports it.
    game()->quitChapter(1, false);
    freezeMoveTimer = false;
    aiMoveRunning = false;
    stepIndex = 0;
    stage = kFinishedStep;
    steps_.reset();
    if (overlay_) overlay_->cleanTutoStatus();
    // The real player becomes host again before the park is emptied. With nobody parked, the
    // current host stays.
    if (orn::PlayerModel* parked = game()->parkedPlayer) {
        game()->setHostPlayer(parked);
        game()->setParkedPlayer(nullptr);
    }
}

orn::Player* TutoHelper::createPlayerTuto() {
    auto* player = new orn::Player();
    player->autorelease();
    // Marks the player so that parkHostPlayer leaves it alone when another lesson starts on top of
    // this one.
    player->sandbox = true;
    player->skills.reset(engine::Array::create());

    int heroId = kSandboxHero;
    std::vector<int> skills = kSandboxSkills;
    const std::vector<std::string> pieces = quillfen_split(SystemConfig::current()->tutoPlayerInfo, ";");
    // The pieces are name, hero id, skill ids, money and gold, separated by ";". A skill list that
    // does not have nine ids falls back alone, while a text without five pieces falls back as a
    // whole and leaves the name unset.
    if (pieces.size() == 5) {
        player->name = pieces[0];
        heroId = engine::parseLeadingInt(pieces[1].c_str());
        skills = idsOr(pieces[2], kSandboxSkills.size(), kSandboxSkills);
        player->money = engine::parseLeadingInt(pieces[3].c_str());
        player->gold = engine::parseLeadingInt(pieces[4].c_str());
    } else {
        player->money = kSandboxMoney;
        player->gold = kSandboxGold;
    }
    // An id without a config row would give a hero with no HP or SP, so it is replaced before the
    // hero is made.
    if (!hasHeroRow(heroId)) {
        engine::log(engine::LogLevel::Warning, "tutorial: no hero %d for the sandbox player; hero %d", heroId,
                    kSandboxHero);
        heroId = kSandboxHero;
    }

    // Holds the same ids as the skill cards, in the same order, joined by commas: 2111 and 2008
    // give "2111,2008". Both are built in one loop so that they cannot differ.
    std::string skillInfo;
    for (int id : skills) {
        player->skills->addObject(Skill::createTutoSkill(id));
        if (!skillInfo.empty()) skillInfo += ",";
        skillInfo += std::to_string(id);
    }
    player->skillInfo = skillInfo;
    player->heroes.reset(engine::Array::create());
    player->heroes->addObject(createPlayerHeroForTuto(heroId));
    return player;
}

PlayerHero* TutoHelper::createPlayerHeroForTuto(int heroConfigId) {
    PlayerHero* hero = PlayerHero::createPlayerHero(heroConfigId);
    hero->skillIndex = 0;
    if (PlayerHeroConfig* row = hero->getConfig()) {
        hero->maxHP = row->getMaxHp(1);
        hero->maxSP = row->getMaxSp(1);
    } else {
        engine::log(engine::LogLevel::Warning, "tutorial: no PlayerHeroConfig row %d; HP and SP 0",
                    heroConfigId);
    }
    return hero;
}

PlayerHero* TutoHelper::createPVPEnermyPlayerHero() {
    int heroId = kOpponentHero;
    std::vector<int> skills = kOpponentSkills;
    std::vector<int> equipment = kOpponentEquipment;
    const std::vector<std::string> pieces = quillfen_split(SystemConfig::current()->tutoPVPEnermyInfo, ";");
    if (pieces.size() == 4) {
        // The opponent's name is not part of the hero, so it goes to GameData; with a text of the
        // wrong length the name there is left as it was.
        game()->pvpOpponentName = pieces[0];
        heroId = engine::parseLeadingInt(pieces[1].c_str());
        skills = idsOr(pieces[2], kOpponentSkills.size(), kOpponentSkills);
        equipment = idsOr(pieces[3], kOpponentEquipment.size(), kOpponentEquipment);
    }
    if (!hasHeroRow(heroId)) {
        engine::log(engine::LogLevel::Warning, "tutorial: no hero %d for the PvP opponent; hero %d", heroId,
                    kOpponentHero);
        heroId = kOpponentHero;
    }

    PlayerHero* hero = createPlayerHeroForTuto(heroId);
    engine::Array* ownSkills = engine::Array::createWithCapacity(skills.size());
    for (std::size_t i = 0; i < skills.size(); ++i) {
        Skill* card = Skill::createTutoSkill(skills[i]);
        // The gid is the position in the list, which keeps the cards distinct even when the
        // configured ids repeat.
        card->gid = static_cast<int>(i);
        card->rate = kOpponentSkillRate;
        ownSkills->addObject(card);
    }
    hero->setOwnSkills(ownSkills);
    hero->equipments.reset(engine::Array::create());
    // Indexes 0 to 2 are valid because idsOr accepts only three ids. Their order is fixed: weapon,
    // armor, accessory.
    hero->weapon.reset(equipmentCard(equipment[0], 0));
    hero->armor.reset(equipmentCard(equipment[1], 0));
    hero->accessories.reset(equipmentCard(equipment[2], 0));
    return hero;
}

engine::Array* TutoHelper::getEquipmentForOpenGacha() {
    engine::Array* cards = engine::Array::createWithCapacity(kGachaResult.size());
    // Each call adds a new set of cards to the host's bag, so calling it twice leaves two sets
    // there.
    for (int id : evolutionIds(1, kGachaResult.size(), kGachaResult)) cards->addObject(equipmentCard(id, id));
    addToHostBag(cards);
    return cards;
}

int TutoHelper::getEvolutaionMate() {
    // The first id of the list getEquipmentForOpenGacha deals from, so it matches the first card
    // of that draw: 45001 with the fallback. Nothing is added to the bag.
    return evolutionIds(1, kGachaResult.size(), kGachaResult).front();
}

Equipment* TutoHelper::getEvolutionResult() {
    const int id = evolutionIds(2, 1, {kEvolutionResult}).front();
    Equipment* card = equipmentCard(id, id);
    engine::Array* cards = engine::Array::create();
    cards->addObject(card);
    // The new card joins the bag, but the materials used for it are not taken out here.
    addToHostBag(cards);
    return card;
}

engine::Array* TutoHelper::getEvolutionMate() {
    const std::vector<int> ids = evolutionIds(3, kEvolutionMaterials.size(), kEvolutionMaterials);
    engine::Array* materials = engine::Array::createWithCapacity(ids.size());
    // These are ids and not cards, and the host's bag is left alone; showCombineTuto makes the
    // cards from them.
    for (int id : ids) materials->addObject(engine::Integer::create(id));
    return materials;
}

void TutoHelper::setTutoLayer(engine::Node* overlay) {
    layer = overlay;
    // Null when the node is null or not a TutoOverlay. Lessons then still advance and log their
    // steps, but show nothing.
    overlay_ = dynamic_cast<TutoOverlay*>(overlay);
    missingOverlayLogged_ = false;
}

// Clears only this object's state. A running fight, the host and a parked player in GameData stay
// as they are; cleanTutoStatus is the one that deals with those.
void TutoHelper::reset() {
    layer = nullptr;
    overlay_ = nullptr;
    missingOverlayLogged_ = false;
    steps_.reset();
    stepIndex = 0;
    stepLogBase = 0;
    stage = 0;
    freezeMoveTimer = false;
    aiMoveRunning = false;
    logFinish = false;
}
