#pragma once

#include <string>
#include <vector>

#include "data/GameConfig.h"
#include "data/RowReader.h"
#include "engine/base/Geometry.h"

class ChapterConfig;

// An enemy fought in a chapter; also made from an endless-cave row.
class BattleConfig : public GameConfig {
public:
    static BattleConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<BattleConfig>& reader();

    int charID = 0;  // a PlayerHeroConfig row when isMain is set, else a SoldierConfig row
    int charLv = 0;
    int isMain = 0;
    int sk1 = 0;
    int sk2 = 0;
    int sk3 = 0;
    int skr1 = 0;  // chance in percent per round of each skill
    int skr2 = 0;
    int skr3 = 0;
    int chapterID = 0;
    float enermyAttackFactor = 0.0f;
    float heroAttackFactor = 0.0f;
    int gainCoin = 0;
    int gainExp = 0;
    int skillDrop = 0;
    int itemID = 0;
    int itemDrop = 0;
    int itemID1 = 0;
    int itemDrop1 = 0;
};

// A story line shown before or after a chapter's fight.
class DialogConfig : public GameConfig {
public:
    static DialogConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<DialogConfig>& reader();

    std::string getContent() const;

    int battleId = 0;
    int heroId = 0;
    int itemId = 0;
    int isMain = 0;
    int afterBattle = 0;
    int equipmentId = 0;
    int quantity = 0;
};

// An area of the world map with its chapters; a registry section.
class AreaConfig : public GameConfig {
public:
    static AreaConfig* generateByAmf(const orn::OrnASObject* amf);
    // The scalar and list fields; "chapters" is read beside it.
    static const RowReader<AreaConfig>& reader();
    // Every key the row reads, "chapters" included, in reading order.
    static std::vector<std::string> keys();

    engine::Point getPosition() const;
    std::string getName() const;
    // The same image for every area.
    std::string getImage() const;
    ChapterConfig* getChapterConfig(int chapterId) const;
    // 0 locked, 1 open, 2 cleared, from the host player's cleared areas ("fMissSet").
    int getStatus() const;
    // The lowest star count of the area's chapters: 3 without chapters, 0 once one has no stars.
    static int areaMinStar(const AreaConfig* area);

    int x = 0;
    int y = 0;
    ListField colors;    // integers
    ListField preIds;    // integers; a single 0 means none
    ListField chapters;  // ChapterConfig, in packet order
    int stage = 0;
    int showInMap = 0;
    int unofficial = 0;
    int associateAreaId = 0;
    int associateHeroId = 0;
    int x3 = 0;
    int x2 = 0;
    int y3 = 0;
    int y2 = 0;
};

// A chapter of an area: its enemies and its story lines. Lives only inside its area.
class ChapterConfig : public GameConfig {
public:
    static ChapterConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<ChapterConfig>& reader();

    // The same image for every chapter.
    std::string getImageName() const;
    // The host player's stars for this chapter; 0 when absent.
    int getStat() const;
    AreaConfig* getAreaConfig() const;
    std::string getAreaName() const;
    // Zero-size rectangle at the chapter's i-th map point (0, 0 past the lists).
    engine::Rect getRect(int i) const;
    // 0 locked, 1 playable, 2 cleared, from the host player's cleared chapters ("fMiss").
    int getStatus(const AreaConfig* area) const;

    ListField x;  // integers
    ListField y;  // integers
    int stage = 0;
    int enemyNum = 0;
    int areaID = 0;
    std::string blocks;
    ListField battles;        // BattleConfig
    ListField beforeDialogs;  // DialogConfig
    ListField afterDialogs;   // DialogConfig
    int needSta = 0;
};
