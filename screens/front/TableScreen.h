#pragma once

#include "engine/base/Geometry.h"
#include "engine/ui/TableView.h"
#include "ui/kit/CustomerLayer.h"

namespace engine {
class Array;
}

// A screen around one table view that is its own data source and delegate: the touches it takes go
// on to the table (begin after the screen base's test), and the scroll callbacks do nothing.
class TableScreen : public CustomerLayer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    engine::TableView* getTableView() const { return tableView; }

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    // The rows' cells: a background picture and a centred title label, by tag.
    struct TitledCell {
        const char* background;
        engine::Point backgroundAt;
        int backgroundTag;
        engine::Size titleSize;
        engine::Point titleAt;
        float titleFontSize;
        int titleTag;
    };
    static engine::TableViewCell* makeTitledCell(const TitledCell& layout);
    // The title of row `idx` from the texts (engine strings); empty past their end.
    static void setRowTitle(engine::TableViewCell* cell, int titleTag, engine::Array* titles, unsigned idx);
    static unsigned rowCount(engine::Array* titles);

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    engine::TableView* tableView = nullptr;  // child, made by the screen's init
};
