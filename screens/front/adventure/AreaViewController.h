#pragma once

#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/ui/ScrollView.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
class Image;
}  // namespace engine
class CustomerScrollView;
class QFXMovieClipInstance;
class QFXMovieClipStage;

// The world map, tab 1's page: a picture dragged and pinch-zoomed in a scroll view, a name plate on
// every area shown on the map, and, after an area's first clear, a one-shot clip at each area it
// opened. A tap is looked up by colour in a hidden colour map; an open or cleared area opens its
// chapter screen on the page's parent.
class AreaViewController : public CustomerLayer, public engine::ScrollViewDelegate {
public:
    // The layer of "map.icon" left visible for an area (1 to 18), or 0 when none is.
    static int mapIconLayerFor(int areaId);

    CUSTOMER_LAYER_CREATE(AreaViewController)
    AreaViewController();
    ~AreaViewController() override;
    bool init() override;

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // The back key: the home tab.
    void closeCurLayer() override;
    void cViewDidAppear() override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    virtual void cViewDisAppear() {}

    void refreshData();
    void addAreaNames();
    void showChangeStatusMapClip();
    void hideLayers(QFXMovieClipInstance* clip, int areaId);
    void removeAniFromCurMap();
    // A point of the colour map (y from the top).
    void touchPointHandle(const engine::Point& point);
    // A point of the running scene (design points) that a tap reaches the area at: the middle of the
    // visible points whose colour-map pixel has the area's colours. False when none is visible.
    bool pointOfArea(int areaId, engine::Point& world) const;
    void enterUnofficialArea(int areaId);
    void showChapterView(engine::Object* sender);
    void backBtnPress(engine::Object* sender);
    void menuCallback(engine::Object* sender);

    CustomerScrollView* getMapScroll() const { return mapScroll; }
    engine::Array* getAreaList() const { return areaList; }
    engine::Array* getNameViews() const { return nameViews; }
    bool isTapPending() const { return tapPending; }
    bool isMapClipShown() const { return mapClipShown; }
    QFXMovieClipStage* getMapIconStage() const { return mapIconStage; }

private:
    void openChapterScreen(int areaId);
    // The colour-map pixel at a map point (y from the top); false outside the decoded picture.
    bool colourAt(const engine::Point& point, int& red, int& green, int& blue) const;
    // The colour-map point (y from the top) of a point of the running scene.
    engine::Point mapPointOf(const engine::Point& world) const;

    CustomerScrollView* mapScroll = nullptr;  // held by the tree
    bool tapPending = false;
    engine::Array* areaList = nullptr;   // retained
    engine::Array* nameViews = nullptr;  // retained
    engine::Image* colorMap = nullptr;   // retained
    int colorMapWidth = 0;
    int colorMapHeight = 0;
    const unsigned char* colorMapPixels = nullptr;  // colorMap's bytes
    bool mapClipShown = false;
    bool colorMapHasAlpha = false;
    QFXMovieClipStage* mapIconStage = nullptr;  // held by the tree
    engine::WallTime touchDownTime;
};
