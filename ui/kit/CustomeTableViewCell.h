#pragma once

#include <string>

#include "engine/ui/TableView.h"

// A one-line table cell: a sand band of 122 x 17 and a red "Arial" 10 label.
class CustomeTableViewCell : public engine::TableViewCell {
public:
    static constexpr int kLabelTag = 110;

    CustomeTableViewCell();
    void initWithString(const std::string& text);
};
