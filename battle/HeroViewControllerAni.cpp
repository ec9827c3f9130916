// The fighter drawn: its clips and their ends, hit effects and sounds, floating value labels that
// stack in bursts, the HP and SP bars and the move timer.
#include <algorithm>
#include <cstdlib>

#include "app/GameData.h"
#include "battle/BattleContext.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroStatusLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "data/GuildBossConfig.h"
#include "data/Numbers.h"
#include "data/Skill.h"
#include "data/SoldierConfig.h"
#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "ui/kit/PictureHelpers.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"

namespace {

// These names serve twice: as the clip looked up on the fighter's stage and as the key in
// actionListeners. A node registered under one name and a clip played under another would not meet
// at the clip's end.
constexpr const char* kEnter = "enter";
constexpr const char* kWaiting = "waiting";
constexpr const char* kAttacked = "attacked";
constexpr const char* kDead = "dead";
constexpr const char* kSkill = "skill";
// Child order within the parent: a fighter that has just been hit drops to 110, behind one at 120,
// and normal() puts it back. A clone at 119 sits just behind its original.
constexpr int kFighterZ = 120;
constexpr int kHitZ = 110;
constexpr int kCloneZ = 119;
// Hit clips of the text stage.
constexpr float kHitOffsetX = 5.0f, kHitOffsetY = 50.0f;
constexpr float kScreenHitX = 160.0f, kScreenHitTallY = 328.0f, kScreenHitY = 240.0f;
constexpr int kHeroSoundId = 1001;
// Floating labels.
constexpr const char* kLabelStage = "game/piao";
constexpr const char* kLabelItem = "replaceItem";
constexpr const char* kSpecialStage = "game/specialAttackEffect";
constexpr int kLabelZ = 10010;
constexpr float kLabelRise = 90.0f;
constexpr float kLabelStep = 10.0f;
// A gap of more than 500 ms between ticks that have labels starts a new burst. Within a burst the
// labels use slots 1 to 6 and then begin again at 1.
constexpr long long kBurstMillis = 500;
constexpr int kBurstLength = 6;
constexpr float kSpecialX = 160.0f, kSpecialY = 380.0f;
constexpr int kLabelDodge = 34;
constexpr int kLabelCritical = 33;
constexpr float kSignW = 9.0f, kSignH = 12.0f;
constexpr float kBallChangeScale = 0.5f;

std::string labelPicture(int n) {
    return engine::formatString("game/piao/piao_%d.png", n);
}

// Sign and digit pictures of a value label.
const char* labelColour(int n) {
    // The word returned becomes part of the sign and digit file names, so each one needs both a
    // piao_opt_ and a piao_num_ picture in the package. 15 is the defence label, 16 the attack
    // label of kind 0 and 17 that of kind 1.
    if (n == 15) return "hui";
    if (n == 16) return "jin";
    if (n == 17) return "hong";
    return "huang";
}

// A picture of the package, or null (logged) when it is missing.
engine::Sprite* packagePicture(const std::string& file) {
    // The path is checked first, so a missing file never reaches Sprite::create. Callers get null
    // and drop the label.
    engine::Sprite* sprite =
        engine::FileUtils::getInstance().fullPathForFilename(file).empty() ? nullptr : engine::Sprite::create(file);
    if (!sprite) engine::log(engine::LogLevel::Warning, "battle: no label image %s, the label is skipped", file.c_str());
    return sprite;
}

// Joins the two clock fields into milliseconds: 12 s and 345678 microseconds give 12345. tick()
// compares such values to tell one burst from the next.
long long nowMillis() {
    const engine::WallTime t = engine::Clock::get().wallTime();
    return t.seconds * 1000 + t.microseconds / 1000;
}

// Callers divide by this value, so a scale of zero or below is replaced by 1.
float contentScale() {
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    return scale > 0 ? scale : 1.0f;
}

}  // namespace

// --- the three listeners ---

HeroActionListener* HeroActionListener::create(const std::string& clipName, ClipFinishTarget* owner,
                                               std::weak_ptr<void> alive) {
    // The listener holds its owner as a plain pointer, and the weak token is what tells whether
    // that pointer may still be used. It is returned autoreleased, so whoever takes it must retain
    // it to keep it.
    auto* listener = new HeroActionListener();
    listener->clipName_ = clipName;
    listener->owner_ = owner;
    listener->alive_ = std::move(alive);
    listener->autorelease();
    return listener;
}

bool HeroActionListener::onEventListener(QFXMovieClipInstance*, const char*, const char*, int, qfxEventExData*,
                                         _qfxContinueEventState, void*) {
    // The token is tested before the pointer is touched: a clip can outlast the fighter that
    // started it, and its end is then ignored.
    if (alive_.expired() || !owner_) return true;
    // Told once: the owner may play this clip again with a new listener.
    ClipFinishTarget* owner = owner_;
    owner_ = nullptr;
    owner->movieClipFinish(clipName_);
    return true;
}

namespace {

// The clip leaves its stage at its end, and the stage its parent once nothing plays on it.
void removeClipAtEnd(QFXMovieClipInstance* instance) {
    // Used for stages made for a single effect. The clip goes at once, while the stage goes in a
    // later action, and only if it still has a parent.
    QFXMovieClipStage* stage = instance ? instance->getStage() : nullptr;
    if (!stage) return;
    stage->removeMovieClipInstance(instance);
    if (!stage->getParent()) return;
    // Not inside the clip's own event: the stage is still playing it.
    stage->runAction(engine::CallFunc::create([stage] {
        // Looked at when the action runs, not when the clip ended, so a clip started in between
        // keeps the stage alive.
        bool playing = false;
        for (QFXMovieClipInstance* clip : stage->getMovieClipInstances())
            if (!clip->isDead()) playing = true;
        if (!playing) stage->removeFromParentAndCleanup(true);
    }));
}

}  // namespace

bool PiaoActionListener::onEventListener(QFXMovieClipInstance* instance, const char*, const char*, int,
                                         qfxEventExData*, _qfxContinueEventState, void*) {
    removeClipAtEnd(instance);
    return true;
}

bool zhaoHuanActionListener::onEventListener(QFXMovieClipInstance* instance, const char*, const char*, int,
                                             qfxEventExData*, _qfxContinueEventState, void*) {
    removeClipAtEnd(instance);
    return true;
}

// --- set-up ---

void HeroViewController::joinBattle() {
    // The order matters: the old clips and waiting nodes are cleared before "enter" is played,
    // because clearing afterwards would remove the new clip, which carries the same tag. An
    // attribute below 1 gets no attribute clip.
    record("joinBattle");
    setVisible(true);
    cleanOtherAni();
    createStageInstance(kEnter, 0);
    if (GameLayer* layer = GameLayer::current()) layer->initAttributeWhenHeroJoin(this);
    if (attribute >= 1 && effectStage && hero) {
        // The effect stage is the battle's and shared, so the tag has to single out this fighter:
        // gid 7 on side 1 with attribute 3 gives "attrTag.7.1.3" and the clip "attr.3".
        // deadFinish() removes the clip by this tag.
        attributeTag = engine::formatString("attrTag.%d.%d.%d", hero->getGid(), getSide(), attribute);
        attributeClipName = engine::formatString("attr.%d", attribute);
        // Joining again with the same attribute would otherwise leave two looping clips under one
        // tag.
        effectStage->removeMovieClipInstanceByTag(attributeTag);
        if (QFXMovieClipInstance* clip = effectStage->createMovieClipInstanceByName(attributeClipName)) {
            clip->setPosition(position);
            clip->setScaleX(scaleX);
            clip->setScaleY(scaleY);
            clip->setRepeat(-1);
            clip->setTag(attributeTag);
        }
    }
}

// --- clips and their ends ---

QFXMovieClipInstance* HeroViewController::createStageInstance(const std::string& clipName, int repeat) {
    // Nodes that wait for the clip must be registered before this call: when the clip cannot be
    // made, its end is reported before the call returns.
    QFXMovieClipInstance* clip = stage ? stage->createMovieClipInstanceByName(clipName) : nullptr;
    if (!clip) {
        // A looping clip has no end to report. This also stops a recursion: movieClipFinish()
        // calls normal(), which asks for the looping "waiting" clip, and reporting that one when
        // it is missing would lead straight back here.
        if (repeat >= 0) {
            // Whoever waits for it must not wait for ever.
            if (stage) engine::log(engine::LogLevel::Warning, "battle: fighter %s has no clip %s, ended at once",
                                   heroTag.c_str(), clipName.c_str());
            movieClipFinish(clipName);
        }
        return nullptr;
    }
    clip->setPosition(position);
    clip->setScaleX(scaleX);
    clip->setScaleY(scaleY);
    clip->setRepeat(repeat);
    // All clips made here share the fighter's tag, which lets cleanOtherAni() take them down
    // without knowing their names.
    clip->setTag(heroTag);
    if (repeat >= 0)
        clip->addEventListener(QFXMovieClipInstance::kEventRound,
                               qfxevent_selector(HeroActionListener::onEventListener),
                               HeroActionListener::create(clipName, this, livenessToken()));
    return clip;
}

// Removes the fighter's clips and finishes every node that was waiting for one, since those clips
// will no longer reach their end. Callers therefore clean first and register their own node
// afterwards; the other way round, the new node would be finished before its clip began.
void HeroViewController::cleanOtherAni() {
    if (stage) stage->removeMovieClipInstanceByTag(heroTag);
    if (!actionListeners || actionListeners->count() == 0) return;
    // The old dictionary is kept alive here and replaced before any node is told. A node that
    // registers a new wait while finishing lands in the fresh dictionary and is not finished by
    // this loop.
    engine::Retained<engine::Dictionary> waiting(actionListeners.get());
    actionListeners.reset(engine::Dictionary::create());
    for (const std::string& key : waiting->keys())
        if (auto* nodes = waiting->get<engine::Array>(key))
            for (engine::Object* object : *nodes)
                if (auto* node = dynamic_cast<HeroShowAction*>(object)) node->heroActionFinish();
}

// The end of a clip passes through here whether it was played or could not be made. First the
// battle layer hears of "enter", then the waiting nodes finish, and last the fighter picks its
// next state: a clone leaves, a dead fighter stays without a clip, and the rest return to
// "waiting".
void HeroViewController::movieClipFinish(const std::string& clipName) {
    if (clipName == kEnter) {
        if (GameLayer* layer = GameLayer::current()) layer->heroActionFinish(this);
    }
    if (auto* waiting = actionListeners->get<engine::Array>(clipName)) {
        // Removing the key drops the dictionary's reference, so the list is retained for the loop.
        // The key goes first so that normal(), further down, does not finish the same nodes a
        // second time through cleanOtherAni().
        engine::Retained<engine::Array> told(waiting);
        actionListeners->removeObjectForKey(clipName);
        for (engine::Object* object : *told)
            if (auto* node = dynamic_cast<HeroShowAction*>(object)) node->heroActionFinish();
    }
    // A clone lives for one clip. It returns here, so it does not fall back to the "waiting" loop.
    if (isClone) {
        // Not inside the clip's own event: the stage is still playing it.
        runAction(engine::CallFunc::create([this] { removeFromParentAndCleanup(true); }));
        return;
    }
    if (clipName == kDead) {
        deadFinish();
    } else {
        normal();
    }
}

// The resting state: whatever still plays or waits is ended, the "waiting" clip loops, and the
// child order lowered by a hit is restored to 120.
void HeroViewController::normal() {
    cleanOtherAni();
    createStageInstance(kWaiting, -1);
    if (getParent()) getParent()->reorderChild(this, kFighterZ);
}

void HeroViewController::deadFinish() {
    // The attribute clip plays on the battle's stage, not on the fighter's own, so cleanOtherAni()
    // does not reach it. The tag is empty if joinBattle() never set one.
    if (effectStage && !attributeTag.empty()) effectStage->removeMovieClipInstanceByTag(attributeTag);
    cleanOtherAni();
}

// --- the show nodes' animations ---

void HeroViewController::attackAni(int kind, HeroShowAction* node) {
    // Shared by the three attacks and by the clone's attack. Cleaning, registering the node and
    // playing the clip must stay in this order: cleaning later would finish the node early, and
    // registering later would miss the end of a clip that cannot be made.
    record(engine::formatString("Attack%d", kind));
    cleanOtherAni();
    riloAudio::AudioManager* audio = riloAudio::AudioManager::getInstance();
    std::string clip;
    // Soldiers and bosses have one "attack" clip for every kind and show no label. Other fighters
    // have one per kind: kind 2 queues piao_2.png, plays 1001_2.mp3 and runs "attack.2".
    if (hero && (hero->getIsSoldier() || hero->getBossConfig())) {
        if (const GuildBossConfig* boss = hero->getBossConfig()) {
            audio->playSound(engine::formatString("%d_1.mp3", boss->resourceId));
        } else if (const SoldierConfig* soldier = hero->getSoldierConfig()) {
            audio->playSound(soldier->getAttackSound());
        }
        clip = "attack";
    } else {
        showLabelAni(kind);
        audio->playSound(engine::formatString("%d_%d.mp3", kHeroSoundId, kind));
        clip = engine::formatString("attack.%d", kind);
    }
    addHeroActionListener(node, clip);
    createStageInstance(clip, 0);
}

void HeroViewController::Attack1(HeroShowAction* node) {
    attackAni(1, node);
}
void HeroViewController::Attack2(HeroShowAction* node) {
    attackAni(2, node);
}
void HeroViewController::Attack3(HeroShowAction* node) {
    attackAni(3, node);
}

QFXMovieClipInstance* HeroViewController::playOnStage(QFXMovieClipStage* on, const std::string& clipName,
                                                      const engine::Point& at, float scale, const std::string& tag) {
    // Plays once and attaches no listener. A caller whose stage must go at the end of the clip
    // adds its own, as playLabel() does; null means nothing was played.
    QFXMovieClipInstance* clip = on ? on->createMovieClipInstanceByName(clipName) : nullptr;
    if (!clip) return nullptr;
    clip->setPosition(at);
    clip->setScale(scale);
    clip->setRepeat(0);
    if (!tag.empty()) clip->setTag(tag);
    return clip;
}

void HeroViewController::beAttack(HeroShowAction* node, int source) {
    record(engine::formatString("beAttack(%d)", source));
    beAttackAniWaiting(node);
    // Sources 1 to 3 add the hit clip of that attack above the fighter. Any other source shows the
    // plain reaction alone.
    if (source >= 1 && source <= 3) {
        GameLayer* layer = GameLayer::current();
        playOnStage(layer ? layer->textStage() : nullptr, engine::formatString("beAttack.attack%d", source),
                    engine::Point(position.x + kHitOffsetX, position.y + kHitOffsetY), 2.0f * scaleY, "");
    }
}

void HeroViewController::beAttackAni() {
    beAttackAniWaiting(nullptr);
}

void HeroViewController::beAttackAniWaiting(HeroShowAction* node) {
    // Side 0 also gets a hit clip at a fixed place on the screen, in a version that depends on the
    // screen height. The other side skips it.
    if (getSide() == 0) {
        GameLayer* layer = GameLayer::current();
        QFXMovieClipStage* text = layer ? layer->textStage() : nullptr;
        const bool tall = GameData::getInstance()->tallScreen;
        playOnStage(text, tall ? "beattack.i5" : "beAttack",
                    engine::Point(kScreenHitX, tall ? kScreenHitTallY : kScreenHitY), 1.0f / contentScale(),
                    "beAttackAni");
    }
    const GuildBossConfig* boss = hero ? hero->getBossConfig() : nullptr;
    riloAudio::AudioManager::getInstance()->playSound(
        engine::formatString("%d_4.mp3", boss ? boss->resourceId : kHeroSoundId));
    cleanOtherAni();
    // Registered after the cleaning and before the clip: the end of "attacked" finishes this node,
    // and normal() then lifts the fighter back to the front.
    addHeroActionListener(node, kAttacked);
    createStageInstance(kAttacked, 0);
    if (getParent()) getParent()->reorderChild(this, kHitZ);
}

// The end of "dead" leads to deadFinish() instead of normal(), so no "waiting" loop starts after
// it.
void HeroViewController::heroDieAni(HeroShowAction* node) {
    record("heroDieAni");
    riloAudio::AudioManager::getInstance()->playSound("heroDead.mp3");
    cleanOtherAni();
    addHeroActionListener(node, kDead);
    createStageInstance(kDead, 0);
}

// The skill is used for the record alone, where 0 stands for no skill. Every skill plays the same
// "skill" clip.
void HeroViewController::useSkillAni(Skill* skill, HeroShowAction* node) {
    record(engine::formatString("useSkillAni(%d)", skill ? skill->configID : 0));
    cleanOtherAni();
    addHeroActionListener(node, kSkill);
    createStageInstance(kSkill, 0);
}

void HeroViewController::fenshenShow() {
    record("fenshenShow");
    // An earlier clone that has not attacked yet is replaced. It leaves the scene first, and then
    // the reference taken below is given back. If no new clone can be made, the pointer stays
    // null.
    if (clone) {
        clone->removeFromParentAndCleanup(true);
        clone->release();
        clone = nullptr;
    }
    GameLayer* layer = GameLayer::current();
    HeroViewController* made = hero && layer ? createWithHero(hero, true) : nullptr;
    if (!made) return;
    // The clone member owns a reference of its own besides the layer's, so the pointer stays valid
    // until fenShenAttack() or the next fenshenShow() gives it up.
    made->retain();
    clone = made;
    layer->addChild(made, kCloneZ);
}

void HeroViewController::fenShenAttack(int kind, HeroShowAction* node) {
    record(engine::formatString("fenShenAttack(%d)", kind));
    // Without a clone there is no clip to wait for, so the node is finished at once and whatever
    // waits on it can go on.
    if (!clone) {
        if (node) node->heroActionFinish();
        return;
    }
    HeroViewController* attacker = clone;
    // The member is cleared and its reference returned before the attack, because the clone
    // removes itself when its clip ends. The local reference keeps it alive during the call, in
    // which a missing clip would end at once. A clone therefore attacks once.
    clone = nullptr;
    engine::Retained<HeroViewController> keep(attacker);
    attacker->release();
    // A kind outside 1 to 3 plays the first attack.
    attacker->attackAni(kind >= 1 && kind <= 3 ? kind : 1, node);
}

// The summoned soldier plays its "attack" clip on a stage of its own, a child of this view, placed
// and scaled like the fighter. The node is neither registered nor finished here, so this clip does
// not decide when it ends.
void HeroViewController::zhaohuanHero(int soldierId, HeroShowAction* node) {
    record(engine::formatString("zhaohuanHero(%d)", soldierId));
    (void)node;
    const auto* row = configRow<SoldierConfig>("SoldierConfig", soldierId);
    if (!row) {
        engine::log(engine::LogLevel::Warning, "battle: no soldier %d to summon", soldierId);
        return;
    }
    auto* summoned =
        dynamic_cast<QFXMovieClipStage*>(QFResourceCenter::sharedInstance()->loadTaxAniNode(row->getAni(), false));
    if (!summoned) {
        engine::log(engine::LogLevel::Warning, "battle: no stage %s, the summon is skipped", row->getAni().c_str());
        return;
    }
    addChild(summoned);
    QFXMovieClipInstance* clip = summoned->createMovieClipInstanceByName("attack");
    if (!clip) {
        // With no clip there would be no end event to take the stage away, so it is removed here.
        summoned->removeFromParentAndCleanup(true);
        return;
    }
    clip->setPosition(position);
    clip->setScaleX(scaleX);
    clip->setScaleY(scaleY);
    clip->setRepeat(0);
    clip->setTag("zhaohuanTAG");
    clip->addEventListener(QFXMovieClipInstance::kEventRound,
                           qfxevent_selector(zhaoHuanActionListener::onEventListener),
                           zhaoHuanActionListener::create());
}

void HeroViewController::showBallChangeSkillAni(const std::string& clipName) {
    record("showBallChangeSkillAni(" + clipName + ")");
    playOnStage(effectStage, clipName, position, kBallChangeScale, clipName + "_tag");
}

// The stage becomes a sibling of the fighter, so z is compared with the fighters' own 110 to 120.
// Null without a parent or when the stage cannot be loaded.
QFXMovieClipStage* HeroViewController::addParentStage(const char* name, int z) {
    if (!getParent()) return nullptr;
    auto* made = dynamic_cast<QFXMovieClipStage*>(QFResourceCenter::sharedInstance()->loadTaxAniNode(name, true));
    if (!made) {
        engine::log(engine::LogLevel::Warning, "battle: no stage %s, the label is skipped", name);
        return nullptr;
    }
    getParent()->addChild(made, z);
    return made;
}

void HeroViewController::playLabel(engine::Sprite* picture, const std::string& clipName, const engine::Point& at,
                                   int z, const std::string& tag) {
    // Each label gets a stage of its own, so swapping the picture behind kLabelItem affects this
    // label alone. The listener added at the end removes clip and stage together.
    QFXMovieClipStage* labels = addParentStage(kLabelStage, z);
    if (!labels) return;
    labels->replaceMovieClip(kLabelItem, picture);
    QFXMovieClipInstance* clip = playOnStage(labels, clipName, at, 1.0f / contentScale(), tag);
    if (!clip) {
        labels->removeFromParentAndCleanup(true);
        return;
    }
    clip->addEventListener(QFXMovieClipInstance::kEventRound, qfxevent_selector(PiaoActionListener::onEventListener),
                           PiaoActionListener::create());
}

namespace {

void specialAttackLabel(QFXMovieClipStage* stage, int n, const char* clipName) {
    if (!stage) return;
    // The width shrinks with the content scale: at 2 the picture is made 93 wide. If the picture
    // is missing the clip still plays, without the replacement.
    if (engine::Sprite* picture = packagePicture(labelPicture(n)))
        stage->replaceMovieClip(kLabelItem, CreateWidthCGImageFromCGImage(picture, 186.0f / contentScale()));
    QFXMovieClipInstance* clip = stage->createMovieClipInstanceByName(clipName);
    if (!clip) {
        stage->removeFromParentAndCleanup(true);
        return;
    }
    clip->setPosition(engine::Point(kSpecialX, kSpecialY));
    clip->setScale(1.0f / contentScale());
    clip->setRepeat(0);
    clip->addEventListener(QFXMovieClipInstance::kEventRound, qfxevent_selector(PiaoActionListener::onEventListener),
                           PiaoActionListener::create());
}

}  // namespace

void HeroViewController::shanbiAni() {
    record("shanbiAni");
    specialAttackLabel(addParentStage(kSpecialStage, kLabelZ), kLabelDodge, "beAttackEffect_sb");
}

void HeroViewController::baojiAni() {
    record("baojiAni");
    specialAttackLabel(addParentStage(kSpecialStage, kLabelZ), kLabelCritical, "beAttackEffect_bj");
}

// The node does not wait for the effect: it finishes as soon as the effect has started, while the
// effect runs on through tick() until its time is up or the move ends.
void HeroViewController::showSkillStatusAni(HeroShowAction* node) {
    record("showSkillStatusAni");
    if (node) startStatusEffect(dynamic_cast<HeroStatusLayer*>(node->statusLayer.get()));
    if (node) node->heroActionFinish();
}

void HeroViewController::changeHeroAttackAttribute(int, int) {}
void HeroViewController::showSpecialSkillEffect() {}
HeroShowAction* HeroViewController::attackEvent() {
    return nullptr;
}

// The result follows the order of skillViews. The pointers are borrowed from that array and hold
// no reference of their own.
std::vector<BoardShapeSkill*> HeroViewController::skillsWaitingForShape() {
    std::vector<BoardShapeSkill*> waiting;
    for (engine::Object* object : *skillViews) {
        auto* skill = dynamic_cast<SkillViewController*>(object);
        if (skill && skill->waitingForShape) waiting.push_back(skill);
    }
    return waiting;
}

// --- labels ---

void HeroViewController::showLabelAni(int n) {
    // Only queued here; tick() gives the label its place and plays it.
    if (engine::Sprite* picture = packagePicture(labelPicture(n))) pendingLabels->addObject(picture);
}

// Builds one picture from the label's name, a sign and the digits of the value. All three source
// pictures must exist, otherwise the whole label is dropped. With now set it plays at once,
// outside the queue and its stacking.
void HeroViewController::showLabelAni(int n, int op, int value, bool now) {
    const std::string colour = labelColour(n);
    engine::Sprite* name = packagePicture(labelPicture(n));
    engine::Sprite* sign = packagePicture("game/piao/piao_opt_" + colour + ".png");
    const std::string digits = "game/piao/piao_num_" + colour + ".png";
    engine::Sprite* sheet = packagePicture(digits);
    if (!name || !sign || !sheet) return;
    // The sign picture holds two signs side by side, each 9 wide: op 0 cuts the left one, any
    // other op the right one.
    engine::Sprite* signCut =
        engine::Sprite::createWithTexture(sign->getTexture(), engine::Rect(op == 0 ? 0 : kSignW, 0, kSignW, kSignH));
    // The digit sheet holds ten digits of equal width, so a sheet 120 wide gives 12 to each.
    engine::Sprite* number =
        getNumImageByNum(value, digits.c_str(), 0.0f, sheet->getContentSize().width / 10.0f);
    engine::Sprite* joined = addThreeImageToOne(name, signCut, number);
    engine::Sprite* picture = joined ? CreateWidthCGImageFromCGImage(joined, 186.0f / contentScale()) : nullptr;
    // Without a GL context nothing can be composed: the label's own picture stands in.
    if (!picture) picture = name;
    if (now) {
        const std::string tag = engine::formatString("move.instant_%d", getSide());
        playLabel(picture, "move.instant", engine::Point(position.x, position.y + kLabelRise), kLabelZ, tag);
    } else {
        pendingLabels->addObject(picture);
    }
}

void HeroViewController::showSkillLabelAni(int id) {
    // Ids 2053 to 2110 share the picture of 2052, number 52. Others use the remainder: 2010 shows
    // 10 and 2111 shows 111.
    const int shown = id >= 2053 && id <= 2110 ? 2052 % 2000 : id % 2000;
    if (engine::Sprite* picture = packagePicture(engine::formatString("game/piao/piao_skill_%d.png", shown)))
        pendingLabels->addObject(picture);
    // From 2111 up, a second label named by the full id is queued as well, such as piao_2111.png.
    if (id >= 2111) showLabelAni(id);
}

void HeroViewController::tick(float dt) {
    if (pendingLabels && !pendingLabels->empty()) {
        const long long now = nowMillis();
        // Measured on the wall clock, not with dt, and lastLabelTime moves only on ticks that have
        // labels. Labels queued on neighbouring ticks thus go on stacking instead of covering each
        // other.
        if (now - lastLabelTime > kBurstMillis) labelCounter = 0;
        lastLabelTime = now;
        // The queue is swapped for an empty one before playing, so a label added meanwhile waits
        // for the next tick.
        engine::Retained<engine::Array> batch(pendingLabels.get());
        pendingLabels.reset(engine::Array::create());
        for (std::size_t i = 0; i < batch->count(); ++i) {
            const int n = ++labelCounter;
            // Labels fan out upwards, alternating sides. The first sits at x + 0, y + 90, the
            // second at x + 10, y + 100, the third at x - 20, y + 110 and the sixth at x + 50, y +
            // 140.
            const float step = kLabelStep * static_cast<float>(n - 1);
            const float d = n % 2 == 1 ? -step : step;
            const std::string clip = engine::formatString("move%d", n);
            playLabel(batch->at<engine::Sprite>(i), clip, engine::Point(position.x + d, position.y + kLabelRise + step),
                      kLabelZ + static_cast<int>(i), clip + "_" + std::to_string(getSide()));
            // The clips are named move1 to move6, so after the sixth label the next one starts
            // again at move1 and its position.
            if (labelCounter >= kBurstLength) labelCounter = 0;
        }
    }
    tickStatusEffects(dt);
}

// --- bars, timers and value labels ---

namespace {

// Turns a multiplier into the amount shown: base 200 with factor 1.25 gives 50, and so does 0.75.
// The direction is lost here, so callers pass op along for the sign.
int changeOf(float base, float factor) {
    return std::abs(truncateToInt(base * (factor - 1.0f)));
}

}  // namespace

void HeroViewController::attackChangeAni(int kind, int op, float value) {
    record(engine::formatString("attackChangeAni(%d,%d,%g)", kind, op, static_cast<double>(value)));
    // Kind 0 has a label of its own, 16, but takes its amount from the first attack. Kinds 1 to 3
    // use labels 17 to 19 and their own base.
    const float base = hero ? hero->baseAttack(kind <= 1 ? 1 : kind) : 0.0f;
    showLabelAni(16 + std::clamp(kind, 0, 3), op, changeOf(base, value), false);
}

void HeroViewController::defenceChangeAni(int op, float value) {
    record(engine::formatString("defenceChangeAni(%d,%g)", op, static_cast<double>(value)));
    showLabelAni(15, op, std::abs(truncateToInt((value - 1.0f) * (hero ? hero->getBaseDefence() : 0.0f))), false);
}

// Moves shownHp, the value on the bar, and leaves the hero's record alone. The label is made
// before the floor at 0 is applied: with 30 shown and 50 lost it reads 50, while the bar runs from
// 30 down to 0. A non-zero counterFlag plays the label at once instead of queueing it.
void HeroViewController::hpChangeAni(int value, int op, bool showLabel, int counterFlag) {
    record(engine::formatString("hpChangeAni(%d,%d,%d,%d)", value, op, showLabel ? 1 : 0, counterFlag));
    const int old = shownHp;
    // Added in 64 bits and then clamped, so a large gain on a large value cannot wrap round to a
    // negative one.
    const long long next = static_cast<long long>(shownHp) + (op == kOptDesc ? -value : value);
    shownHp = static_cast<int>(std::clamp<long long>(next, -2147483647LL, 2147483647LL));
    if (showLabel) showLabelAni(23, op, value, counterFlag != 0);
    if (shownHp < 0) {
        engine::log(engine::LogLevel::Warning, "battle: %s shown HP below 0, shown as 0", heroTag.c_str());
        shownHp = 0;
    }
    const int total = hero ? hero->getTotalHp() : 0;
    // A total of 0 would divide by zero below, so the bar is left as it is; shownHp has already
    // changed.
    if (total <= 0) return;
    if (GameLayer* layer = GameLayer::current())
        layer->setHpProgress(static_cast<float>(old) / static_cast<float>(total),
                             std::max(static_cast<float>(shownHp) / static_cast<float>(total), 0.0f), getSide());
}

void HeroViewController::spChangeAni(float value, int op, bool showLabel) {
    record(engine::formatString("spChangeAni(%g,%d,%d)", static_cast<double>(value), op, showLabel ? 1 : 0));
    const int old = shownSp;
    // The sum is made in float and its fraction dropped on each change: from 10, adding 2.5 three
    // times gives 12, 14 and 16.
    shownSp = truncateToInt(op == kOptDesc ? static_cast<float>(shownSp) - value : static_cast<float>(shownSp) + value);
    if (showLabel) showLabelAni(24, op, truncateToInt(value), false);
    const int total = hero ? hero->getTotalSp() : 0;
    if (total <= 0) return;
    if (GameLayer* layer = GameLayer::current())
        layer->setEXProgress(static_cast<float>(old) / static_cast<float>(total),
                             static_cast<float>(shownSp) / static_cast<float>(total), getSide());
}

// Shows a label and nothing more: 12 for an increase, 13 otherwise. The value is recorded but not
// applied, and the same holds for the sp and combo factor calls below.
void HeroViewController::changeBallDisTimeAni(float value, int op) {
    record(engine::formatString("changeBallDisTimeAni(%g,%d)", static_cast<double>(value), op));
    showLabelAni(op == kOptAdd ? 12 : 13);
}

void HeroViewController::spFacterChange(float value, int op) {
    record(engine::formatString("spFacterChange(%g,%d)", static_cast<double>(value), op));
    showLabelAni(op == kOptAdd ? 4 : 5);
}

void HeroViewController::comboFactorChange(float value, int op) {
    record(engine::formatString("comboFactorChange(%g,%d)", static_cast<double>(value), op));
    showLabelAni(op == kOptAdd ? 6 : 7);
}

void HeroViewController::moveTimeChange(float value, int op) {
    record(engine::formatString("moveTimeChange(%g,%d)", static_cast<double>(value), op));
    GameLayer* layer = GameLayer::current();
    // Without a move clock still running there is nothing to lengthen or shorten, and no animation
    // is shown.
    if (!layer || layer->moveTimeLeft() <= 0) return;
    // The clock belongs to the player's move, so a change on the other view plays the animation
    // but leaves the time as it is. A cut stops at 0: 3 left minus 5 gives 0.
    if (layer->playerView() == this) {
        const float left = op == kOptDesc ? std::max(layer->moveTimeLeft() - value, 0.0f) : layer->moveTimeLeft() + value;
        layer->setMoveTimeLeft(left);
    }
    layer->showTimeChangeAni();
}

void HeroViewController::attributeBeAttackChange(float value) {
    record(engine::formatString("attributeBeAttackChange(%g)", static_cast<double>(value)));
    showLabelAni(10);
}

void HeroViewController::aupDupBallChange(int a, int b) {
    record(engine::formatString("aupDupBallChange(%d,%d)", a, b));
    GameLayer* layer = GameLayer::current();
    // A 0 stands for a group: a = 0 marks kinds 4 and 5, b = 0 marks kinds 1 to 3, and a positive
    // number marks that kind alone. If either is negative, neither is marked, but label 11 still
    // appears.
    if (getSide() == 0 && layer && a >= 0 && b >= 0) {
        if (a == 0) {
            layer->showNumChangeAni(4);
            layer->showNumChangeAni(5);
        } else {
            layer->showNumChangeAni(a);
        }
        if (b == 0) {
            for (int kind = 1; kind <= 3; ++kind) layer->showNumChangeAni(kind);
        } else {
            layer->showNumChangeAni(b);
        }
    }
    showLabelAni(11);
}

void HeroViewController::changeBallToGray(float value) {
    record(engine::formatString("changeBallToGray(%g)", static_cast<double>(value)));
    showLabelAni(14);
    // The value and the pending flag are stored on either side, while the board is greyed for side
    // 0 alone.
    grayValue = value;
    grayPending = true;
    GameLayer* layer = GameLayer::current();
    if (getSide() == 0 && layer) layer->changeToGray(true);
}

void HeroViewController::changeAGI(float value, int op) {
    record(engine::formatString("changeAGI(%g,%d)", static_cast<double>(value), op));
    showLabelAni(20, op, changeOf(hero ? static_cast<float>(hero->getBaseAgility()) : 0.0f, value), false);
}

void HeroViewController::changeDEX(float value, int op) {
    record(engine::formatString("changeDEX(%g,%d)", static_cast<double>(value), op));
    showLabelAni(21, op, changeOf(hero ? static_cast<float>(hero->getDexterity()) : 0.0f, value), false);
}

void HeroViewController::changeTypeBall(float value, int op) {
    record(engine::formatString("changeTypeBall(%g,%d)", static_cast<double>(value), op));
    // Here the value is an amount rather than a multiplier, so it is shown as it is, without its
    // fraction.
    showLabelAni(22, op, truncateToInt(value), false);
}

void HeroViewController::attributeAttackChangeAni(int attr, int op, float value) {
    record(engine::formatString("attributeAttackChangeAni(%d,%d,%g)", attr, op, static_cast<double>(value)));
    // Labels come in two runs of four, 25 to 28 for an increase and 29 to 32 otherwise. Attribute
    // 17 shows the whole run, and 18 to 21 pick one: 20 with a decrease gives 29 + 20 - 18 = 31.
    // Other attributes show no label.
    const int first = op == kOptAdd ? 25 : 29;
    if (attr == 17) {
        for (int i = 0; i < 4; ++i) showLabelAni(first + i);
    } else if (attr >= 18 && attr <= 21) {
        showLabelAni(first + attr - 18);
    }
}

void HeroViewController::record(const std::string& call) {
    animationCalls_.push_back(call);
}
