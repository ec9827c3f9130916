/*
 * Checks that the battle's asset pack is complete by loading it through the loaders the tests name
 * and asking for clips, frames, pictures and effects by name. Long name families are built from a
 * pattern and a number range, then looked up in a loaded stage, the sprite frame cache or the file
 * search path. Beyond mere presence, the tests pin frame and layer counts, because code that picks
 * a layer by index breaks when an exported clip has fewer. The three tests do not depend on one
 * another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "net/QFResourceCenter.h"
#include "tests/support/ScreenFixture.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/PPNode.h"
#include "ui/particles/QFPPNode.h"

namespace {

// The battle's pack as the game loads it: every stage with every clip the battle names, the sprite
// frames, the pictures and the weather effects.
class BattlePack : public testing_support::ScreenFixture {
public:
    // A missing file and a node of another type both end as an empty holder, because dynamic_cast
    // gives null for either. Callers therefore assert on get() before the first use. The Retained
    // result keeps the stage alive while the test reads clips from it.
    engine::Retained<QFXMovieClipStage> stage(const std::string& name) {
        engine::Node* node = QFResourceCenter::sharedInstance()->loadTaxAniNode(name, false);
        return engine::Retained<QFXMovieClipStage>(dynamic_cast<QFXMovieClipStage*>(node));
    }
};

// Both ends of the range are included, so numbered("attr.%d", 1, 4) gives attr.1 to attr.4, and a
// last below first gives an empty list. The pattern must contain "%d": without it find returns
// npos and replace throws std::out_of_range.
std::vector<std::string> numbered(const std::string& pattern, int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        std::string name = pattern;
        name.replace(name.find("%d"), 2, std::to_string(n));
        names.push_back(name);
    }
    return names;
}

TEST_F(BattlePack, EveryStageHasTheClipsTheBattlePlays) {
    struct Stage {
        const char* name;
        std::vector<std::string> clips;
    };
    std::vector<std::string> text = numbered("c%d", 0, 9);
    for (const char* c : {"round", "combo", "combox2", "beAttack", "beattack.i5", "beAttack.attack1",
                          "beAttack.attack2", "beAttack.attack3"})
        text.push_back(c);
    std::vector<std::string> effects = numbered("attr.%d", 1, 4);
    // The row number is put in first and "%d" is left for numbered to fill, giving tline.1.1 to
    // tline.5.6. That is 5 x 6 = 30 names on top of the four attr clips.
    for (int row = 1; row <= 5; ++row)
        for (const std::string& line : numbered("tline." + std::to_string(row) + ".%d", 1, 6)) effects.push_back(line);
    std::vector<std::string> icons = numbered("skill.%d", 1, 8);
    for (const char* c : {"skill.disable", "skill.enable", "skill.enable.disable", "skill.disable.enable",
                          "skill.ready", "skill.release"})
        icons.push_back(c);
    std::vector<std::string> labels = numbered("move%d", 1, 6);
    labels.push_back("move.instant");
    labels.push_back("replaceItem");
    const std::vector<std::string> fighter = {"enter",    "waiting",  "attack",   "attack.1", "attack.2",
                                              "attack.3", "attacked", "dead",     "skill"};
    std::vector<Stage> stages = {
        {"game/text", text},
        {"game/skill", effects},
        {"game/skill_icon", icons},
        {"game/piao", labels},
        {"game/specialAttackEffect", {"replaceItem", "beAttackEffect_sb", "beAttackEffect_bj"}},
    };
    // Heroes, soldiers and the guild boss are held to the same nine clip names, so a fighter
    // exported without one of them fails here under its own path.
    for (const char* f : {"var/animation/hero/ani/1011", "var/animation/hero/ani/1012", "var/animation/hero/ani/1013",
                          "var/animation/soldier/ani/2001", "var/animation/soldier/ani/2002",
                          "var/animation/soldier/ani/2005", "var/animation/guildBoss/ani/3001"})
        stages.push_back({f, fighter});
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.name);
        engine::Retained<QFXMovieClipStage> loaded = stage(s.name);
        // A stage that does not load stops the test, since the next line dereferences it. A
        // missing clip is only an expectation, so one run reports all the gaps of a stage.
        ASSERT_NE(loaded.get(), nullptr);
        for (const std::string& clip : s.clips) EXPECT_NE(loaded->getMovieClipByName(clip), nullptr) << clip;
    }
    // The label picture and the digits are one frame of one item, so they can be re-skinned.
    engine::Retained<QFXMovieClipStage> piao = stage("game/piao");
    EXPECT_EQ(piao->getMovieClipByName("replaceItem")->getFrameCount(), 1);
    engine::Retained<QFXMovieClipStage> digits = stage("game/text");
    EXPECT_EQ(digits->getMovieClipByName("c7")->getItemCount(0), 1);
    EXPECT_EQ(digits->getMovieClipByName("round")->getItemCount(0), 3) << "the word, the tens and the ones";
}

TEST_F(BattlePack, TheFightLayerFramesThePicturesAndTheWeatherLoad) {
    auto& frames = engine::SpriteFrameCache::getInstance();
    // The sheet has to be registered before its frames can be found by name, so a failure here
    // ends the test instead of reporting eight missing frames.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("game/fight_layer.plist"));
    for (const char* frame : {"fight_left_exp.png", "fight_right_exp.png", "fight_menu_normal.png", "fight_menu_down.png",
                              "fight_menu_disable.png", "fight_time_bg.png", "hero_hp_progress.jpg",
                              "hero_ex_progress.png"})
        EXPECT_NE(frames.spriteFrameByName(frame), nullptr) << frame;

    std::vector<std::string> pictures = {"game/ball_game_bg.jpg", "game/gameTime.jpg",      "game/fightResultBg.jpg",
                                         "game/time_red_bg.png",  "game/numbers.png",       "game/fight_time_num.png",
                                         "var/chapter/1.jpg",     "var/chapter/pk.jpg",     "var/chapter/dl.jpg"};
    // The numbering has a gap: 1 to 7 and 10 to 34 are required, 7 + 25 = 32 pictures, and nothing
    // is asked of 8 and 9.
    for (const std::string& n : numbered("game/piao/piao_%d.png", 1, 7)) pictures.push_back(n);
    for (const std::string& n : numbered("game/piao/piao_%d.png", 10, 34)) pictures.push_back(n);
    for (const std::string& n : numbered("game/piao/piao_skill_%d.png", 1, 8)) pictures.push_back(n);
    for (const char* colour : {"hui", "jin", "hong", "huang"}) {
        pictures.push_back(std::string("game/piao/piao_num_") + colour + ".png");
        pictures.push_back(std::string("game/piao/piao_opt_") + colour + ".png");
    }
    for (const std::string& picture : pictures) {
        engine::Sprite* sprite = engine::Sprite::create(picture);
        EXPECT_NE(sprite, nullptr) << picture;
    }
    // The character maps: 12 cells of 8 x 16 points from '.', 10 of 12 x 15 from '0'.
    EXPECT_FLOAT_EQ(engine::Sprite::create("game/numbers.png")->getContentSize().width, 12 * 8);
    EXPECT_FLOAT_EQ(engine::Sprite::create("game/numbers.png")->getContentSize().height, 16);
    // Width is cells times cell width, 10 x 12 = 120 points. A picture of another size would no
    // longer divide into whole digits.
    EXPECT_FLOAT_EQ(engine::Sprite::create("game/fight_time_num.png")->getContentSize().width, 10 * 12);
    EXPECT_FLOAT_EQ(engine::Sprite::create("game/fight_time_num.png")->getContentSize().height, 15);

    for (const char* weather : {"game/blue.pyro", "game/snow.pyro", "game/red.pyro", "game/maopao.pyro",
                                "game/maopao1.pyro"})
        EXPECT_NE(PPLib::PPNode::createWithPPFilePath(weather, nullptr, false), nullptr) << weather;
}

TEST_F(BattlePack, ThePanelAndStatusAnimationsHaveTheLayersTheyAreShownBy) {
    engine::Retained<QFXMovieClipStage> panel = stage("animation/tools/clearing");
    ASSERT_NE(panel.get(), nullptr);
    struct Clip {
        std::string name;
        int items;  // digit places x 10 plus the fixed layers
    };
    // The counts follow the rule above: 53 is five digit places and three fixed layers, 43 is four
    // and three, 22 is two and two. A clip with 1 has no digits at all.
    std::vector<Clip> clips = {{"effect.1", 53}, {"effect.2", 53}, {"effect.3", 53}, {"effect.4", 43},
                               {"effect.5", 43}, {"combo", 22},    {"skill.name", 1}, {"skill.icon", 1}};
    for (const std::string& name : numbered("jump.%d", 1, 5)) clips.push_back({name, 31});
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        QFXMovieClip* clip = panel->getMovieClipByName(c.name);
        ASSERT_NE(clip, nullptr);
        // The count is compared on all frames, not just the first, because a layer that is absent
        // from a later frame could not be shown there.
        for (int frame = 0; frame < clip->getFrameCount(); ++frame) EXPECT_EQ(clip->getItemCount(frame), c.items);
    }
    EXPECT_EQ(panel->getMovieClipByName("skill.name")->getFrameCount(), 1) << "re-skinned, so one frame";
    EXPECT_NE(panel->getMovieClipByName("skill"), nullptr);
    EXPECT_NE(panel->getMovieClipByName("skill.light"), nullptr);
    // Each counter names "CHANGE" on one of its frames.
    for (const std::string& name : numbered("jump.%d", 1, 5)) {
        QFXMovieClip* clip = panel->getMovieClipByName(name);
        // Each comparison adds 0 or 1, and a frame without events gives null and is skipped. Two
        // such events on one frame would also add up to 2 and fail.
        int changes = 0;
        for (int frame = 0; frame < clip->getFrameCount(); ++frame)
            if (const auto* events = clip->getEvent(frame))
                for (const auto& info : *events) changes += info.event->name == "CHANGE";
        EXPECT_EQ(changes, 1) << name;
    }
    // The clip packages' status clip carries every layer the status effects choose: type 4's cell pairs
    // reach (5 x 6 - 0 + 12) x 2 + 1 = 85.
    engine::Retained<QFXMovieClipStage> skill(QFXMovieClipStage::createWithZipFile("var/skill/ani/2001.ani"));
    ASSERT_NE(skill.get(), nullptr);
    QFXMovieClip* main = skill->getMovieClipByName("main");
    ASSERT_NE(main, nullptr);
    // Layers count from 0, so reaching index 85 takes 86 of them.
    for (int frame = 0; frame < main->getFrameCount(); ++frame) EXPECT_EQ(main->getItemCount(frame), 86) << frame;
    std::shared_ptr<QFPPNode> sequence = QFPPNode::createWithANIZipFile("var/skill/particle/2120.pd");
    ASSERT_NE(sequence, nullptr);
    // Strictly greater, so that frame 25 exists and is not the last one.
    EXPECT_GT(sequence->getLastFrame(), 25) << "the effect restarts its sequence at frame 25";
}

}  // namespace
