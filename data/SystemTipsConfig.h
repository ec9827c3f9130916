#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A tip of the battle loading screen; its text is looked up by id.
class SystemTipsConfig : public GameConfig {
public:
    static SystemTipsConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SystemTipsConfig>& reader();

    // A row drawn with the engine's random source; null without the section or rows.
    static SystemTipsConfig* getRandomTip();
    std::string getContent() const;
};

// A line of the tutorial's dialogue; its text is looked up by id.
class TotuDialogConfig : public GameConfig {
public:
    static TotuDialogConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<TotuDialogConfig>& reader();

    std::string getContent() const;
};
