#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/Player.h"
#include "data/PlayerHero.h"
#include "engine/base/Geometry.h"
#include "engine/platform/Image.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/RequestRecorder.h"

class AreaViewController;
class ChapterViewController;

namespace adventure_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
// Within 12 of each channel (pictures are JPEG or blended at their edges).
bool near(Rgb a, Rgb b);

// The arguments of a request as integers.
std::vector<int> intsOf(const testing_support::RequestRecorder::Request& request);

// A rectangle of the hand-painted colour map, in map points from the top left.
struct Block {
    int left, top, right, bottom;
    Rgb colour;
};

// The flat colours of the package's placeholder pictures the screens show.
const Rgb kWorldColour{0x2E, 0x5A, 0x3C};
const Rgb kUnlockPlate{0xD2, 0xA0, 0x50};
const Rgb kLockedPlate{0x5A, 0x5A, 0x64};
const Rgb kAreaPicture{0x46, 0x50, 0x6E};
const Rgb kDialogCommon{0xEB, 0xD6, 0xAA};
const Rgb kDialogHp{0xDC, 0xC8, 0xA0};
const Rgb kSelectionFrame{0x28, 0xC8, 0xDC};
const Rgb kItem2Icon{0xC8, 0x3C, 0x50};
// The battle icon's swords (every shown icon, at its point) and the cleared look's seal around them
// (assets/src/ani/sword.txt, seal.txt).
const Rgb kIconSwords{0xD0, 0xD0, 0xE0};
const Rgb kClearedSeal{0x30, 0xC0, 0x40};

// The main scene launched on the virtual clock with GL, entered without a login: a small registry of
// three areas (two on the map) with their chapters, a hand-painted colour map in the writable
// directory, and a host player set directly. `tall` picks the 320 x 568 design.
class AdventureFixture : public testing_support::MainSceneFixture {
public:
    // Areas: 1 (open, red block, chapters 101 to 103), 2 (needs area 1, green block, chapter 201),
    // 3 (not on the map, blue block).
    static const char* const kRegistry;
    static const std::vector<Block> kBlocks;

protected:
    explicit AdventureFixture(bool tall = false);
    void SetUp() override;
    void TearDown() override;

    // A registry from sections given as JSON; replaces the current one.
    void useRegistry(const std::string& sections);
    // The colour map the world map decodes next, 320 x 480 unless given.
    void paintColorMap(const std::vector<Block>& blocks, int width = 320, int height = 480);

    orn::Player* player() const { return player_.get(); }
    PlayerHero* hero() const;
    void setStamina(int points);

    // Tab 1, built now and given a frame.
    AreaViewController* openMap();
    // The page container's current screen.
    engine::Node* currentPage() const;
    AreaViewController* mapPage() const;
    ChapterViewController* chapterPage() const;
    // The chapter screen of an area pushed over the map, with its slide run out.
    ChapterViewController* openChapters(int areaId);

    // A design point of the running scene (y up) in a screenshot of it.
    Rgb pixelAt(const engine::Image* shot, float x, float y) const;
    // The running scene written with saveScreenImage and decoded again (retained by the caller).
    engine::Retained<engine::Image> screenshot(const std::string& name);

    // The first request of that action sent since the recorder was cleared, or null.
    const testing_support::RequestRecorder::Request* sent(const std::string& action) const;

    float height() const { return tall_ ? 568.0f : 480.0f; }
    bool tall_;
    engine::Retained<orn::Player> player_;
    std::unique_ptr<testing_support::RequestRecorder> requests;
};

}  // namespace adventure_test
