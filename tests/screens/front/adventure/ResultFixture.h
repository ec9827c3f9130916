#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "tests/screens/front/adventure/AdventureFixture.h"
#include "tests/support/MessageRecorder.h"

class FightResultViewController;
class QFXMovieClipInstance;

namespace adventure_test {

// The package's flat colours on the result screen (assets/src/placeholders, assets/src/ani/bresult.json).
const Rgb kPanel{0x5A, 0x3C, 0x28};
const Rgb kInviteBanner{0x3C, 0x5A, 0x9A};
const Rgb kMoneyIcon{0xF0, 0xD0, 0x40};
const Rgb kEquip11001Icon{0xB4, 0x50, 0x3C};
const Rgb kEquip12001Icon{0x3C, 0xB4, 0x50};
const Rgb kWinBanner{0xE6, 0xB4, 0x32};
const Rgb kLossBanner{0x6E, 0x78, 0x90};
const Rgb kStar{0xFF, 0xE6, 0x50};

// "PLAYER_FIGHT_WIN_WITH_NPC" posts from construction on, their dictionaries retained.
class Outcomes {
public:
    Outcomes();
    ~Outcomes();
    Outcomes(const Outcomes&) = delete;
    Outcomes& operator=(const Outcomes&) = delete;
    std::vector<engine::Retained<engine::Dictionary>> posts;

private:
    class Listener;
    engine::Retained<Listener> listener_;
};

int intOf(engine::Dictionary* info, const char* key);

// The adventure fixture with the result screen's tables (the invitation switch, the share messages,
// equipment and item rows), four equipment cards (gids 501 to 504) and a heroes' level-up view
// counter; messages go to a recorder.
class ResultFixture : public AdventureFixture {
public:
    // Registry sections beside the adventure fixture's areas.
    static std::string registry(int facebookEnable, bool rowTwo, const std::string& areas);

protected:
    explicit ResultFixture(bool tall = false) : AdventureFixture(tall) {}
    void SetUp() override;
    void TearDown() override;

    void useResultRegistry(int facebookEnable, bool rowTwo);
    // The real screen made by name, on the main scene as the fight session puts it, after chapter
    // `chapterId` of area 1 was fought.
    FightResultViewController* openResult(const std::string& replyJson, int won, int chapterId = 102);
    // The newest live instance of that clip of the result package, or null.
    QFXMovieClipInstance* clip(const std::string& name) const;
    static std::vector<int> drawnLayers(QFXMovieClipInstance* clip);
    engine::Node* animationLayer() const;
    bool touchesHeld() const;
    std::vector<std::string> loggedEvents() const;
    static std::string equipmentName(int id);
    static std::string itemName(int id);
    // The text of the label anchored at its top-left corner at the point, among root's children.
    static std::string labelAt(engine::Node* root, const engine::Point& at);
    // A centred label of that text at the point.
    void expectCaptionAt(engine::Node* root, const std::string& text, const engine::Point& at) const;

    testing_support::MessageRecorder messages;
    int levelUpViews = 0;
    uint32_t seedUsed_ = 0;

private:
    CommonMessagePresenter* previousPresenter_ = nullptr;
};

}  // namespace adventure_test
