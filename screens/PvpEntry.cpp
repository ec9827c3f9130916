/*
 * Keeps one pointer to the installed controller and falls back to a shared logging object while it
 * is null, so pvpEntry() never returns null.
 */
#include "screens/PvpEntry.h"

#include "engine/base/Log.h"

namespace {

class LoggingPvpEntry : public PvpEntry {
public:
    void showSelectPVPTypeView() override { note("showSelectPVPTypeView"); }
    void showEnterPersonalPVPTower() override { note("showEnterPersonalPVPTower"); }
    void closeFloorView() override { note("closeFloorView"); }

private:
    static void note(const char* call) {
        engine::log(engine::LogLevel::Info, "PvP entry: %s (no online PvP controller yet)", call);
    }
};

LoggingPvpEntry& defaultEntry() {
    static LoggingPvpEntry entry;
    return entry;
}

// Not owned: whoever installs a controller must pass null before destroying it.
PvpEntry* installed = nullptr;

}  // namespace

void setPvpEntry(PvpEntry* entry) {
    installed = entry;
}

PvpEntry* pvpEntry() {
    return installed ? installed : &defaultEntry();
}
