#pragma once

#include "ui/kit/CustomerLayer.h"

namespace engine {
class LabelTTF;
class MenuItemImage;
class Sprite;
}  // namespace engine
class AreaViewController;

// The name plate of one area on the world map, with the button into the area's unofficial area.
// The plate itself takes no touch; its button does. It is placed by its top-left corner.
class AreaNameView : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(AreaNameView)
    bool init() override;

    void initWithAreaId(int areaId, AreaViewController* map);
    // The plate's look from the area's status and the host player's unofficial areas.
    void refresh();
    void unofficialBtnClick(engine::Object* sender);

    int getAreaId() const { return areaId; }
    int getUnofficialAreaId() const { return unofficialAreaId; }
    engine::MenuItemImage* getUnofficialButton() const { return unofficialButton; }
    engine::Sprite* getPlate() const { return plate; }
    engine::LabelTTF* getNameLabel() const { return nameLabel; }

private:
    int areaId = 0;
    AreaViewController* mapView = nullptr;  // not retained: the map owns the plate
    int unofficialAreaId = 0;
    engine::MenuItemImage* unofficialButton = nullptr;  // held by the tree
    engine::Sprite* plate = nullptr;                    // held by the tree
    engine::LabelTTF* nameLabel = nullptr;              // held by the tree
};
