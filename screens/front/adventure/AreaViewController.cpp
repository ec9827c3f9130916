/*
 * Runs the world map: a zoomable picture with name plates, where a tap is turned into an area by
 * the colour under it in a second, undrawn picture. Touches enter through this page's handlers and
 * go on to the scroll view; if tapPending is still set at the end, the touch is a tap and may open
 * a chapter screen. Scrolling or zooming clears that flag, removes the unlock clips and keeps the
 * offset in range. areaList and nameViews run in parallel: one index means the same area in both.
 */
#include "screens/front/adventure/AreaViewController.h"

#include <cmath>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "data/AreaConfig.h"
#include "data/GameConfig.h"
#include "data/RowReader.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/Sprite.h"
#include "net/QFResourceCenter.h"
#include "platform/DeviceQueries.h"
#include "screens/front/adventure/AreaNameView.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "ui/kit/CustomerScrollView.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "util/AudioManager.h"
#include "util/PixelHelpers.h"

namespace {

const char* const kMapPicture = "ui/map/map_world.jpg";
const char* const kColorMap = "ui/map/map_color_block.png";
const char* const kMapIconPackage = "animation/tools/mapicon";
const char* const kMapIconClip = "map.icon";
const char* const kShowChapterView = "SHOW_CHAPTER_VIEW";
const char* const kCloseSound = "close.wav";
constexpr float kMapWidth = 320;
constexpr float kNormalHeight = 480, kTallHeight = 568;
constexpr float kTallTapShift = 44;
constexpr float kMinZoom = 1.5f, kMaxZoom = 3.0f;
constexpr int kChapterPriority = -301000;
// Plates: anchored at their top-left corner at (x, 465 - y), or (x, 553 - y - 44) on the tall screen.
constexpr float kPlateTop = 465, kTallPlateTop = 553 - 44;
constexpr float kPlateScale = 0.65f;
// The map-icon clip: (x, 465 - y), or (x, 553 - y - 22) on the tall screen.
constexpr float kTallClipTop = 553 - 22;
constexpr int kMapIconZ = 200;
constexpr int kMapIconLayers = 18;
constexpr int kAreasPerBand = 4;
// The start offset of each band, before the zoom; the second row is the tall screen's y.
const engine::Point kBandOffsets[] = {{0, -160}, {-106, -160}, {-30, -40}};
const float kTallBandY[] = {-182, -182, -62};
// The scroll clamp: the same limits at every zoom.
constexpr float kMinOffsetX = -160, kMaxOffsetX = 0;
// At zoom 1.5 a 320 x 480 map measures 480 x 720, so offsets of -160 and -240 bring its right and
// top edges exactly to those of the view. The upper y limit lets the bottom edge rise 60 points.
constexpr float kMinOffsetY = -240, kMaxOffsetY = 60;
constexpr int64_t kTapMilliseconds = 150;
constexpr int kHomeTab = 0;

float mapHeight() {
    return isIphone5() ? kTallHeight : kNormalHeight;
}

bool outsideClamp(const engine::Point& offset) {
    return offset.x > kMaxOffsetX || offset.x < kMinOffsetX || offset.y > kMaxOffsetY ||
           offset.y < kMinOffsetY;
}

void switchToHomeTab() {
    // The cast gives null when there is no main scene or it is of another type; then nothing
    // happens.
    if (auto* scene = dynamic_cast<HelloWorld*>(GameData::getInstance()->mainScene))
        scene->tabBarChange(kHomeTab);
}

bool listHolds(const engine::Array* list, int id) {
    if (!list) return false;
    for (std::size_t i = 0; i < list->count(); ++i)
        if (intAt(list, static_cast<int>(i)) == id) return true;
    return false;
}

}  // namespace

// Areas share the clip's 18 layers: 1 to 12 map to themselves, 13 to 30 to layers 1 to 18, and 31
// to 36 to 13 to 18. So area 13 uses layer 1 and area 31 uses layer 13. Any other id gives 0,
// which is no layer at all.
int AreaViewController::mapIconLayerFor(int areaId) {
    if (areaId >= 1 && areaId <= 12) return areaId;
    if (areaId >= 13 && areaId <= 30) return areaId - 12;
    if (areaId >= 31 && areaId <= 36) return areaId - 18;
    return 0;
}

AreaViewController::AreaViewController() {
    // Paired with the removal in the destructor, so that no notification is sent to a page that is
    // gone.
    engine::NotificationCenter::getInstance().addObserver(
        this, callfuncO_selector(AreaViewController::showChapterView), kShowChapterView);
}

AreaViewController::~AreaViewController() {
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    // The scroll view is a child and still exists while this body runs; its delegate pointer must
    // not outlast the page.
    if (mapScroll) mapScroll->setDelegate(nullptr);
    if (areaList) areaList->release();
    if (nameViews) nameViews->release();
    if (colorMap) colorMap->release();
}

bool AreaViewController::init() {
    // 1.
    if (!CustomerLayer::init()) return false;
    const float height = mapHeight();
    // 2.
    engine::Sprite* map = engine::Sprite::create(kMapPicture);
    if (map) {
        map->setAnchorPoint(engine::Point(0, 0));
        map->setPosition(engine::Point(0, 0));
        const engine::Size size = map->getContentSize();
        // Guards the divisions below. The two scales are independent, so the picture is stretched
        // to fill the map area whatever its own proportions.
        if (size.width != 0 && size.height != 0) {
            map->setScaleX(kMapWidth / size.width);
            map->setScaleY(height / size.height);
        }
    }
    // 3. Touches reach the scroll view only through this page's handlers.
    mapScroll = CustomerScrollView::create(engine::Size(kMapWidth, height), nullptr);
    mapScroll->setContentSize(engine::Size(kMapWidth, height));
    mapScroll->setTouchEnabled(false);
    if (map) mapScroll->addChild(map);
    addChild(mapScroll);
    mapScroll->setDirection(engine::ScrollViewDirection::Both);
    mapScroll->setDelegate(this);
    mapScroll->setMaxScale(kMaxZoom);
    mapScroll->setMinScale(kMinZoom);
    // The delegate is already set, so this call may come back through scrollViewDidZoom while
    // nameViews has not been made yet. mapClipShown, which lets removeAniFromCurMap walk that
    // list, is raised only after this.
    mapScroll->setZoomScale(kMinZoom);
    // 4.
    mapClipShown = true;
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(kColorMap);
    colorMap = path.empty() ? nullptr : engine::Image::createWithImageFile(path, engine::ImageFormat::Png);
    if (colorMap) {
        // The pixel pointer read below comes from this image, so the image is held until the
        // destructor releases it.
        colorMap->retain();
        colorMapPixels = colorMap->getData();
        colorMapWidth = colorMap->getWidth();
        colorMapHeight = colorMap->getHeight();
        colorMapHasAlpha = colorMap->hasAlpha();
    } else {
        engine::log(engine::LogLevel::Warning, "world map: no colour map %s: taps open nothing", kColorMap);
    }
    // 5.
    refreshData();
    // Needs the scroll view's container and the lists that refreshData has just made.
    addAreaNames();
    return true;
}

// Drops this page's hold on the old lists and starts empty ones, retained because they must last
// beyond this call. Plates already in the container are not removed here.
void AreaViewController::refreshData() {
    if (areaList) areaList->release();
    if (nameViews) nameViews->release();
    areaList = engine::Array::create();
    areaList->retain();
    nameViews = engine::Array::create();
    nameViews->retain();
}

// Creates a plate for each area shown on the map, then scrolls to the part of the map where an
// area of status 1 lies, and last starts any waiting unlock clips.
void AreaViewController::addAreaNames() {
    const bool tall = isIphone5();
    engine::Node* container = mapScroll->getContainer();
    // 1.
    if (engine::Dictionary* table = GameConfig::getConfig("AreaConfig")) {
        for (const auto& entry : *table) {
            auto* area = dynamic_cast<AreaConfig*>(entry.second);
            if (!area || area->showInMap == 0) continue;
            AreaNameView* plate = AreaNameView::create(getTouchPriority());
            // Tested before either list grows, so that areaList and nameViews keep the same
            // indexes.
            if (!plate) continue;
            areaList->addObject(area);
            plate->initWithAreaId(area->id, this);
            plate->setAnchorPoint(engine::Point(0, 1));
            // Table y counts down from the top, scene y up from the bottom: an area at y 100 is
            // placed at 365, or at 409 on the tall screen.
            plate->setPosition(engine::Point(static_cast<float>(area->x), (tall ? kTallPlateTop : kPlateTop) -
                                                                              static_cast<float>(area->y)));
            nameViews->addObject(plate);
            plate->setScale(kPlateScale);
            container->addChild(plate);
        }
    }
    // 2.
    int band = 0;
    for (engine::Object* object : *areaList) {
        auto* area = static_cast<AreaConfig*>(object);
        if (area->getStatus() == 1) {
            // The first area of status 1 in list order decides: ids 1 to 4 give band 0, 5 to 8
            // band 1, 9 to 12 band 2. Higher bands have no entry in kBandOffsets and leave the
            // offset at (0, 0); with no such area, band 0 is used.
            band = (area->id - 1) / kAreasPerBand;
            break;
        }
    }
    // 3.
    if (mapScroll->getZoomScale() != kMinZoom) mapScroll->setZoomScale(kMinZoom);
    // 4.
    engine::Point offset(0, 0);
    if (band >= 0 && band < static_cast<int>(sizeof(kBandOffsets) / sizeof(kBandOffsets[0]))) {
        offset = kBandOffsets[band];
        if (tall) offset.y = kTallBandY[band];
    }
    const float zoom = mapScroll->getZoomScale();
    // Band 1 on the normal screen at zoom 1.5 gives (-159, -240), just inside the clamp. This has
    // to come before the clips start, because a scroll callback would remove them again.
    mapScroll->setContentOffset(engine::Point(offset.x * zoom, offset.y * zoom), false);
    // 5.
    showChangeStatusMapClip();
}

// Plays the unlock clip on each area that lists the newly cleared one among its preIds. Several
// areas can match; their clips share one stage, loaded at the first match.
void AreaViewController::showChangeStatusMapClip() {
    // 1.
    GameData* game = GameData::getInstance();
    const int cleared = game->newlyClearedAreaId;
    if (cleared == 0) return;
    // Zeroed as soon as it is read, so the next time the page appears the same clip does not play
    // again.
    game->newlyClearedAreaId = 0;
    // 2.
    const bool tall = isIphone5();
    for (std::size_t i = 0; i < areaList->count(); ++i) {
        auto* area = static_cast<AreaConfig*>(areaList->objectAtIndex(i));
        if (!listHolds(area->preIds.get(), cleared)) continue;
        // Raised again because an earlier scroll may have lowered it; otherwise
        // removeAniFromCurMap would return early and leave clip and hidden plate as they are.
        mapClipShown = true;
        if (!mapIconStage) {
            mapIconStage = dynamic_cast<QFXMovieClipStage*>(
                QFResourceCenter::sharedInstance()->loadQfxAniNode(kMapIconPackage, true));
            if (!mapIconStage) {
                engine::log(engine::LogLevel::Warning, "world map: %s cannot be loaded", kMapIconPackage);
                return;
            }
            mapScroll->getContainer()->addChild(mapIconStage, kMapIconZ);
        }
        QFXMovieClipInstance* clip = mapIconStage->createMovieClipInstanceByName(kMapIconClip);
        if (!clip) continue;
        clip->setRepeat(0);
        hideLayers(clip, area->id);
        clip->setPosition(engine::Point(static_cast<float>(area->x),
                                        (tall ? kTallClipTop : kPlateTop) - static_cast<float>(area->y)));
        clip->gotoAndPlay(1);
        if (i < nameViews->count()) {
            auto* plate = static_cast<AreaNameView*>(nameViews->objectAtIndex(i));
            plate->initWithAreaId(area->id, this);
            // Has to follow initWithAreaId, whose refresh makes an open area's plate visible. The
            // plate stays hidden behind the clip until removeAniFromCurMap brings it back.
            plate->setVisible(false);
        }
    }
}

void AreaViewController::hideLayers(QFXMovieClipInstance* clip, int areaId) {
    if (!clip) return;
    const int shown = mapIconLayerFor(areaId);
    std::vector<int> hidden;
    // Layers count from 1, so an area without a layer of its own (0) has all 18 hidden.
    for (int layer = 1; layer <= kMapIconLayers; ++layer)
        if (layer != shown) hidden.push_back(layer);
    clip->setHiddenLayersByArray(hidden);
}

// Ends the unlock clips and brings the plates back up to date. It is called on every scroll and
// zoom callback, so the flag reduces repeated calls to one test.
void AreaViewController::removeAniFromCurMap() {
    if (!mapClipShown) return;
    mapClipShown = false;
    if (mapIconStage) {
        mapIconStage->removeFromParentAndCleanup(true);
        // The stage was held by the tree only; the pointer is cleared so that the next unlock
        // loads a new one.
        mapIconStage = nullptr;
    }
    for (engine::Object* object : *nameViews) {
        auto* plate = static_cast<AreaNameView*>(object);
        plate->refresh();
        // Also applies to status 0 plates, but refresh has hidden their picture, label and button
        // one by one, so they still show nothing.
        plate->setVisible(true);
    }
}

// --- touches --------------------------------------------------------------------------------------

bool AreaViewController::ccTouchBegan(engine::Touch* touch, engine::Event* event) {
    const bool claimed = CustomerLayer::ccTouchBegan(touch, event);
    if (claimed) {
        touchDownTime = engine::Clock::get().wallTime();
        mapScroll->ccTouchBegan(touch, event);
        // Set after the scroll view has had the touch, since a scroll callback during that call
        // would clear it.
        tapPending = true;
    }
    return claimed;
}

// Holds moves back from the scroll view for the first 150 ms, so a slightly shaky finger still
// counts as a tap. The time is checked only here: a touch that never moves remains a tap however
// long it is held.
void AreaViewController::ccTouchMoved(engine::Touch* touch, engine::Event* event) {
    if (tapPending) {
        const engine::WallTime now = engine::Clock::get().wallTime();
        // The microsecond part may be negative and then corrects the seconds: from 10 s 900000 to
        // 11 s 100000 is 1000 - 800 = 200 ms, too long for a tap.
        const int64_t elapsed = 1000 * (now.seconds - touchDownTime.seconds) +
                                (now.microseconds - touchDownTime.microseconds) / 1000;
        if (elapsed > kTapMilliseconds) tapPending = false;
    }
    if (tapPending) return;
    // Once the offset has left the allowed range, the drag is ended instead of being carried
    // further.
    if (outsideClamp(mapScroll->getContentOffset()))
        mapScroll->ccTouchEnded(touch, event);
    else
        mapScroll->ccTouchMoved(touch, event);
}

void AreaViewController::ccTouchEnded(engine::Touch* touch, engine::Event* event) {
    // Keeps the page alive to the end of the handler, as a tap can put another screen in its
    // place.
    engine::Retained<AreaViewController> self(this);
    mapScroll->ccTouchEnded(touch, event);
    // Tested after the scroll view's own handling, which can still clear the flag by scrolling.
    if (!tapPending) return;
    tapPending = false;
    touchPointHandle(mapPointOf(touch->getLocation()));
}

// Turns a screen point into a colour-map point. Converting into the container's space takes out
// scroll and zoom, then y is flipped because picture rows count from the top: map y 100 becomes
// 380, or 568 - 100 - 44 = 424 on the tall screen. There the result can be negative or beyond row
// 480, which colourAt has to reject.
engine::Point AreaViewController::mapPointOf(const engine::Point& world) const {
    const engine::Point inMap = mapScroll->getContainer()->convertToNodeSpace(world);
    const float shift = isIphone5() ? kTallTapShift : 0;
    return engine::Point(inMap.x, mapHeight() - inMap.y - shift);
}

void AreaViewController::ccTouchCancelled(engine::Touch* touch, engine::Event* event) {
    mapScroll->ccTouchCancelled(touch, event);
    tapPending = false;
}

// --- scroll view ----------------------------------------------------------------------------------

void AreaViewController::scrollViewDidScroll(engine::ScrollView* view) {
    tapPending = false;
    removeAniFromCurMap();
    engine::Point offset = view->getContentOffset();
    // Correcting the offset may call this method again. The comparisons are strict, so an offset
    // lying on the limit is left alone and the nesting ends: x 12 becomes 0, and 0 passes.
    if (offset.x > kMaxOffsetX) {
        offset.x = kMaxOffsetX;
        view->setContentOffset(offset, false);
    } else if (offset.x < kMinOffsetX) {
        offset.x = kMinOffsetX;
        view->setContentOffset(offset, false);
    }
    // Read afresh, because a nested callback from the x correction may already have changed y.
    offset = view->getContentOffset();
    if (offset.y > kMaxOffsetY) {
        offset.y = kMaxOffsetY;
        view->setContentOffset(offset, false);
    } else if (offset.y < kMinOffsetY) {
        offset.y = kMinOffsetY;
        view->setContentOffset(offset, false);
    }
}

void AreaViewController::scrollViewDidZoom(engine::ScrollView*) {
    tapPending = false;
    removeAniFromCurMap();
}

// --- taps and navigation --------------------------------------------------------------------------

void AreaViewController::touchPointHandle(const engine::Point& point) {
    // 1. A point outside the decoded picture (the tall screen's bands over a 480-row map) matches no
    // area; the pixel is read with the picture's own row length.
    int red = 0, green = 0, blue = 0;
    if (!colourAt(point, red, green, blue)) return;
    // 2.
    for (engine::Object* object : *areaList) {
        auto* area = static_cast<AreaConfig*>(object);
        if (area->showInMap == 0) continue;
        engine::Array* colours = area->colors.get();
        if (!colours || colours->count() < 3) continue;
        // The match is exact, without tolerance, so each area's colors must equal the picture's
        // pixels to the digit.
        if (intAt(colours, 0) != red || intAt(colours, 1) != green || intAt(colours, 2) != blue) continue;
        // A status 0 area is passed over without ending the search, so another area of the same
        // colour can still be opened.
        if (area->getStatus() == 0) continue;
        removeAniFromCurMap();
        openChapterScreen(area->id);
        return;
    }
}

// Reads the colour map at a point; on false the three outputs are left as they were.
bool AreaViewController::colourAt(const engine::Point& point, int& red, int& green, int& blue) const {
    if (!colorMapPixels) return false;
    // The range test uses rounded values: x 319.6 becomes 320 and is already outside a picture 320
    // wide.
    const long px = std::lround(point.x), py = std::lround(point.y);
    if (px < 0 || py < 0 || px >= colorMapWidth || py >= colorMapHeight) return false;
    const uint32_t rgb =
        getTouchAreaPixelRGB(point, colorMapWidth, colorMapHeight, colorMapPixels, colorMapHasAlpha);
    // Red is in the lowest byte: 0x0A141E gives red 30, green 20 and blue 10.
    red = static_cast<int>(rgb & 0xff);
    green = static_cast<int>((rgb >> 8) & 0xff);
    blue = static_cast<int>((rgb >> 16) & 0xff);
    return true;
}

// The reverse of a tap: finds a world point that would hit the given area at the present scroll
// and zoom. It samples the view every 4 points (80 x 120 = 9600 samples for 320 x 480) through the
// same conversion a tap uses. It returns false, with `world` untouched, when no sample has the
// area's colour, as when the area is scrolled out of view.
bool AreaViewController::pointOfArea(int areaId, engine::Point& world) const {
    auto* area = configRow<AreaConfig>("AreaConfig", areaId);
    engine::Array* colours = area ? area->colors.get() : nullptr;
    if (!colours || colours->count() < 3 || !mapScroll) return false;
    const engine::Point corner = mapScroll->convertToWorldSpace(engine::Point(0, 0));
    const engine::Size view = mapScroll->getViewSize();
    constexpr float kStep = 4;
    std::vector<engine::Point> matches;
    for (float y = kStep / 2; y < view.height; y += kStep) {
        for (float x = kStep / 2; x < view.width; x += kStep) {
            const engine::Point at(corner.x + x, corner.y + y);
            int red = 0, green = 0, blue = 0;
            if (!colourAt(mapPointOf(at), red, green, blue)) continue;
            if (intAt(colours, 0) == red && intAt(colours, 1) == green && intAt(colours, 2) == blue)
                matches.push_back(at);
        }
    }
    if (matches.empty()) return false;
    // Takes the middle match in scan order, not an average, so the point is one whose colour was
    // really checked: of 5 matches, the third.
    world = matches[matches.size() / 2];
    return true;
}

// The common way into a chapter screen for taps, plate buttons and the notification. The page
// container shows the new screen; without one only a warning is logged.
void AreaViewController::openChapterScreen(int areaId) {
    CustomerLayer* owner = getParentLayer();
    ChapterViewController* chapters = ChapterViewController::create(kChapterPriority);
    if (!chapters) return;
    // The area is set before the push, so the container receives a screen that already knows its
    // area.
    chapters->initWithAreaId(areaId);
    if (owner)
        owner->pushNormalLayer(chapters, true);
    else
        engine::log(engine::LogLevel::Warning, "world map: no page container for the chapter screen");
}

// Called by a plate's button; an unofficial area's id takes the same route as an ordinary one.
void AreaViewController::enterUnofficialArea(int areaId) {
    openChapterScreen(areaId);
}

// Answers the SHOW_CHAPTER_VIEW notification and opens area 1 whatever object comes with it.
void AreaViewController::showChapterView(engine::Object*) {
    removeAniFromCurMap();
    openChapterScreen(1);
}

// Closing does not remove the page here; it asks the main scene to change to the home tab.
void AreaViewController::closeCurLayer() {
    switchToHomeTab();
}

// Picks up an area cleared since the map was built; with nothing waiting the call returns at once.
void AreaViewController::cViewDidAppear() {
    showChangeStatusMapClip();
}

void AreaViewController::backBtnPress(engine::Object*) {
    riloAudio::AudioManager::getInstance()->playSound(kCloseSound);
    switchToHomeTab();
}

void AreaViewController::menuCallback(engine::Object*) {
    riloAudio::AudioManager::getInstance()->playSound(kCloseSound);
    switchToHomeTab();
}
