#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
class LabelTTF;
class MenuItem;
class Sprite;
}  // namespace engine
class LoadingInputView;
class PlayerHeroConfig;
class QFXMovieClipInstance;
class QFXMovieClipStage;
class ScrollTextView;

// The choice of a starting hero: the heroes of worlds 1 to 3 on three lines of heads, and the shown
// hero's name, description, element, attack pattern, level-1 values with their bars and growth
// grades. Confirm creates the account named after the hero through a hidden creation form.
class SelectHeroView : public CustomerLayer {
public:
    enum ButtonTag { kConfirmTag = 1, kBackTag = 2 };
    // The eight values, in the order they are shown.
    enum Value { kMaxHp, kMaxSp, kAttack1, kAttack2, kAttack3, kDefence, kAgility, kDexterity, kValueCount };
    static constexpr float kHeadSize = 40;

    CUSTOMER_LAYER_CREATE(SelectHeroView)
    ~SelectHeroView() override;
    bool init() override;

    // The rows of one world, in ascending "orderIndex"; equal values keep the table's order.
    static engine::Array* getHeroListByWorld(int world);
    // The level-1 value of a row; the grade number its picture shows.
    static int valueOf(const PlayerHeroConfig* row, int value);
    static int gradeOf(const PlayerHeroConfig* row, int value);

    void initShowHero(int index);
    // The host player's main hero, both buttons disabled.
    void initShowHeroForTuto();
    void removeThisView(engine::Object* sender);
    void menuCallback(engine::Object* sender);

    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Read by the tests.
    engine::Array* getHeroList() const { return heroList_; }
    int getSelectedIndex() const { return selectedIndex_; }
    engine::Sprite* getHead(int index) const;
    engine::Point getHeadPosition(int index) const;
    float getMaximum(int value) const { return maxima_[value]; }
    engine::LabelTTF* getNameLabel() const { return nameLabel_; }
    ScrollTextView* getDescription() const { return description_; }
    engine::Sprite* getElementIcon() const { return elementIcon_; }
    engine::Sprite* getAttackPattern() const { return attackPattern_; }
    engine::LabelTTF* getValueLabel(int value) const { return valueLabels_[value]; }
    engine::Sprite* getBar(int value) const { return bars_[value]; }
    engine::Sprite* getGrade(int value) const { return grades_[value]; }
    engine::Sprite* getMarker() const { return marker_; }
    QFXMovieClipInstance* getSelectEffect() const { return effect_; }
    engine::MenuItem* getButton(int tag) const;
    LoadingInputView* getCreationForm() const { return form_; }

private:
    void buildHeads();
    void buildPanel();
    void computeMaxima();
    void showValues(const PlayerHeroConfig* row);
    void showEffect(const engine::Point& at);
    PlayerHeroConfig* rowAt(int index) const;

    engine::Array* heroList_ = nullptr;   // retained
    std::vector<engine::Sprite*> heads_;  // children; null where a picture is missing
    std::vector<engine::Point> headPositions_;
    int selectedIndex_ = 0;
    std::array<float, kValueCount> maxima_{};
    engine::LabelTTF* nameLabel_ = nullptr;
    ScrollTextView* description_ = nullptr;
    engine::Sprite* elementIcon_ = nullptr;
    engine::Sprite* attackPattern_ = nullptr;
    std::array<engine::LabelTTF*, kValueCount> valueLabels_{};
    std::array<engine::Sprite*, kValueCount> bars_{};
    std::array<engine::Sprite*, kValueCount> grades_{};
    engine::Sprite* marker_ = nullptr;
    QFXMovieClipStage* effectStage_ = nullptr;  // child
    QFXMovieClipInstance* effect_ = nullptr;    // owned by its stage
    engine::MenuItem* confirm_ = nullptr;
    engine::MenuItem* back_ = nullptr;
    // The one hidden creation form, made at the first confirmation and used for every later one.
    LoadingInputView* form_ = nullptr;  // retained
};
