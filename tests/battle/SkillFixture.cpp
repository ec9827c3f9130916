/*
 * Turns lists of effect codes into JSON skill rows, remakes a fight from them, and searches or
 * plays the trees of action nodes that skills answer with. A test calls withRows first, then
 * releases a skill and looks through the returned tree or steps it to its end. The rows stay in
 * rows_, from which skillRows builds its text.
 */
#include "tests/battle/SkillFixture.h"

#include <set>

#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"

namespace battle_test {

namespace {

// Nothing is escaped, so an item must hold no quote or backslash. An empty list gives "[]".
std::string quoted(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "\"" : ", \"") + item + "\"";
    return "[" + text + "]";
}

}  // namespace

std::string SkillFixture::row(int gid, const std::vector<std::string>& codes,
                              const std::vector<std::string>& values,
                              const std::vector<std::string>& releaseTimes, const std::string& more) {
    // The gid has to stay the first member, because skillRows reads the number after a row's first
    // colon.
    return "{\"gid\": " + std::to_string(gid) +
           ", \"maxLevel\": 10, \"consumed\": 5, \"effectes\": " + quoted(codes) +
           ", \"speces\": " + quoted(values) + ", \"releaseTime\": " + quoted(releaseTimes) +
           (more.empty() ? "" : ", " + more) + "}";
}

std::string SkillFixture::skillRows() const {
    std::set<int> given;
    std::string text;
    for (const std::string& r : rows_) {
        given.insert(std::stoi(r.substr(r.find(':') + 1)));
        text += (text.empty() ? "" : ", ") + r;
    }
    for (int gid : {2001, 2002, 2003, 2005})
        if (!given.count(gid))
            text += (text.empty() ? "" : ", ") + std::string("{\"gid\": ") + std::to_string(gid) +
                    ", \"maxLevel\": 10, \"consumed\": 5}";
    return text;
}

void SkillFixture::withRows(const std::vector<std::string>& rows, const std::string& systemMembers,
                            int enemyHp) {
    // Stored before the remake, so that a skillRows call made during it sees the new rows.
    rows_ = rows;
    remake(systemMembers, enemyHp);
}

SkillViewController* SkillFixture::enemySkill() const {
    return battle->skillIcons(1)->at<SkillViewController>(0);
}

bool SkillFixture::play(HeroShowAction* node, int maxFrames) {
    if (!node) return false;
    // Holds a reference while the steps run, so the node can still be asked after others let go of
    // it.
    engine::Retained<HeroShowAction> keep(node);
    node->startAction();
    for (int i = 0; i < maxFrames; ++i) {
        // Asked before each step: a node that is already finished costs no step, while one that
        // finishes only in the last step still gives false.
        if (node->isFinish() == 1) return true;
        step();
    }
    return false;
}

std::vector<HeroShowAction*> SkillFixture::nodes(HeroShowAction* root) {
    std::vector<HeroShowAction*> list;
    if (!root) return list;
    list.push_back(root);
    // A child of another type becomes null in the cast and adds nothing. Parents come before their
    // children, so index 1 is the root's first child.
    if (engine::Array* children = root->getChildren())
        for (engine::Object* object : *children)
            for (HeroShowAction* below : nodes(dynamic_cast<HeroShowAction*>(object))) list.push_back(below);
    return list;
}

int SkillFixture::countType(HeroShowAction* root, int type) {
    int n = 0;
    for (HeroShowAction* node : nodes(root)) n += node->actionType == type ? 1 : 0;
    return n;
}

HeroShowAction* SkillFixture::attributeNode(HeroShowAction* root, int attribute) {
    for (HeroShowAction* node : nodes(root))
        if (node->actionType == kShowAttributeChange && node->attribute == attribute) return node;
    return nullptr;
}

HeroShowAction* SkillFixture::release(SkillViewController* skill, int event) {
    // Queued first, because the icon's leaving is part of the answer only for a queued skill.
    skill->getOwner()->addSkill(skill);
    return skill->onGamePhase(event, 1);
}

}  // namespace battle_test
