#pragma once

// The online PvP controller's entry points that the front and collection screens call. The PvP
// folder installs its controller; until then the default one only logs each call.
class PvpEntry {
public:
    virtual ~PvpEntry() = default;
    virtual void showSelectPVPTypeView() = 0;
    virtual void showEnterPersonalPVPTower() = 0;
    virtual void closeFloorView() = 0;
};

// Null restores the default.
void setPvpEntry(PvpEntry* entry);
PvpEntry* pvpEntry();
