/*
 * Draws one area's plate on the world map and opens its unofficial area. init builds the button,
 * picture and label once; initWithAreaId then ties them to an area and a map, and refresh sets
 * their look from the area's status and the host player's data. The unofficial area's id found by
 * refresh is kept for the button's handler, which passes it to the map. init has to succeed before
 * refresh, which uses the label untested.
 */
#include "screens/front/adventure/AreaNameView.h"

#include "data/AreaConfig.h"
#include "data/ModelContext.h"
#include "data/Player.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Value.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "screens/front/adventure/AreaViewController.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/NodeFit.h"
#include "util/Utilities.h"

namespace {

const char* const kLockedPlate = "ui/map/locked-area.png";
const char* const kOpenPlate = "ui/map/unlock-area.png";
const char* const kUnofficialImage = "ui/map/unofficial-area.png";
constexpr float kPlateWidth = 79, kPlateHeight = 23;
constexpr int kMenuPriorityOffset = 128;
constexpr int kButtonZ = 1;
constexpr int kLabelZ = 10;
const engine::Point kLabelPosition(0, 20);
constexpr float kLabelFontSize = 7;
const engine::Point kUnofficialPosition(70, 0);
const engine::Color3B kOpenColour(135, 38, 12);
const engine::Color3B kClearedColour(0, 0, 0);

}  // namespace

bool AreaNameView::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    // Placed by its top-left corner: the plate's own size, and the anchor counts for the position.
    setContentSize(engine::Size(kPlateWidth, kPlateHeight));
    ignoreAnchorPointForPosition(false);

    unofficialButton = engine::MenuItemImage::create(kUnofficialImage, kUnofficialImage, this,
                                                     menu_selector(AreaNameView::unofficialBtnClick));
    if (unofficialButton) {
        unofficialButton->setAnchorPoint(engine::Point(0, 0));
        unofficialButton->setVisible(false);
        engine::Menu* menu = engine::Menu::createWithItem(unofficialButton);
        menu->setPosition(engine::Point(0, 0));
        // The map creates its plates with its own touch priority, so the button's menu gets the
        // map's value minus 128.
        menu->setTouchPriority(getTouchPriority() - kMenuPriorityOffset);
        addChild(menu, kButtonZ);
    }
    plate = engine::Sprite::create(kLockedPlate);
    if (plate) {
        plate->setAnchorPoint(engine::Point(0, 0));
        plate->setPosition(engine::Point(0, 0));
        addChild(plate);
    }
    nameLabel = engine::LabelTTF::create("", FONT_ZH_USE, kLabelFontSize, engine::Size(kPlateWidth, 0),
                                         engine::TextHAlignment::Center);
    // Anchored by its top edge: at kLabelPosition the text hangs down from y 20, 3 points below
    // the top of the 23-point plate.
    nameLabel->setAnchorPoint(engine::Point(0, 1));
    addChild(nameLabel, kLabelZ);
    return true;
}

// Can be called again on a plate already in use; the map does so when an area's status has
// changed.
void AreaNameView::initWithAreaId(int id, AreaViewController* map) {
    areaId = id;
    mapView = map;
    refresh();
}

void AreaNameView::refresh() {
    // 1.
    auto* area = configRow<AreaConfig>("AreaConfig", areaId);
    // A missing row counts as status 0, so past the early return below the area is known to exist.
    const int status = area ? area->getStatus() : 0;
    // 2.
    if (status == 0) {
        setVisible(false);
        // Each part is hidden on its own as well, so the plate stays blank even if the map makes
        // the node itself visible again. The path for an open area therefore has to switch each
        // part back on.
        if (plate) plate->setVisible(false);
        nameLabel->setVisible(false);
        if (unofficialButton) unofficialButton->setVisible(false);
        return;
    }
    // 3.
    setVisible(true);
    nameLabel->setVisible(true);
    nameLabel->setString(area->getName());
    if (plate) {
        plate->setVisible(true);
        if (engine::Texture2D* open = engine::TextureCache::getInstance().addImage(kOpenPlate)) {
            plate->setTexture(open);
            // The rectangle follows the new picture's own size, since the sprite was made from the
            // locked one; scaling to 79 x 23 comes after.
            plate->setTextureRect(engine::Rect(engine::Point(0, 0), open->getContentSize()));
        }
        plate->setPosition(engine::Point(0, 0));
        scaleNodeToSize(plate, kPlateWidth, kPlateHeight);
    }
    nameLabel->setPosition(kLabelPosition);
    nameLabel->setDimensions(engine::Size(kPlateWidth, 0));
    nameLabel->setFontSize(kLabelFontSize);
    // Status 2 gives black; other non-zero values give the brown.
    nameLabel->setColor(status == 2 ? kClearedColour : kOpenColour);
    // 4.
    unofficialAreaId = 0;
    // The id is 0 from here on, so each early return leaves the button's handler with nothing to
    // open.
    if (!unofficialButton) return;
    unofficialButton->setVisible(false);
    orn::Player* host = ModelContext::hostPlayer();
    engine::Dictionary* entries = host ? host->visibleUnofficialAreas.get() : nullptr;
    if (!entries || entries->count() == 0) return;
    // Keys are the area ids as decimal text: area 7 is looked up as "7", and the entry's value is
    // the unofficial area's id.
    auto* entry = entries->get<engine::Integer>(converIntToString(areaId));
    if (!entry) return;
    unofficialButton->setPosition(kUnofficialPosition);
    unofficialButton->setVisible(true);
    unofficialAreaId = entry->getValue();
}

void AreaNameView::unofficialBtnClick(engine::Object*) {
    if (unofficialAreaId != 0 && mapView) mapView->enterUnofficialArea(unofficialAreaId);
}
