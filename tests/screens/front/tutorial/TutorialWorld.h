#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/DeviceQueries.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/app/EmulationWorld.h"
#include "tests/screens/front/tutorial/RecordingOverlay.h"

namespace engine {
inline void PrintTo(const Point& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", "
         << rect.size.height << ")";
}
}  // namespace engine

namespace tutorial_test {

// The emulation's world (a real gateway, the emulated server, a named host player "Ayla" with a
// finished tutorial, the recording host, a temporary data directory) with the hero rows the lessons
// name, the combine lesson's cards and a recording overlay handed to the director.
class TutorialWorld : public emulation_test::EmulationWorld {
protected:
    void SetUp() override {
        EmulationWorld::SetUp();
        director()->reset();
        // Different numbers per row, so a hero built from the wrong row shows.
        heroRow(1002, 100, 10);
        heroRow(1006, 600, 60);
        heroRow(1010, 1000, 100);
        heroRow(1011, 1100, 110);
        for (int id : {14011, 34017, 33031, 33036, 33065, 31050}) equipmentKind(id, id / 10000, 1);
        overlay_.reset(RecordingOverlay::create(-1800000));
        director()->setTutoLayer(overlay_.get());
    }
    void TearDown() override {
        director()->reset();
        overlay_.reset();
        EmulationWorld::TearDown();
    }

    static TutoHelper* director() { return TutoHelper::getInstance(); }
    RecordingOverlay& overlay() { return *overlay_; }

    PlayerHeroConfig* heroRow(int id, int hp, int sp) {
        auto* kind = row<PlayerHeroConfig>("PlayerHeroConfig", id);
        kind->hp = hp;
        kind->sp = sp;
        kind->hPGR = 1;
        kind->sPGR = 1;
        kind->adjustFactor = 1.0f;
        return kind;
    }
    static SystemConfig* system() { return SystemConfig::current(); }
    static orn::Player* hostRecord() {
        return dynamic_cast<orn::Player*>(GameData::getInstance()->getHostPlayer());
    }
    orn::Player* realPlayer() const { return player_.get(); }

    // The analytics events the recording host was given, in order.
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& call : host->callsOf("quillfenLogEvent"))
            if (!call.arguments.empty()) names.push_back(call.arguments.front());
        return names;
    }
    std::vector<std::string> stepEvents() const {
        std::vector<std::string> names;
        for (const std::string& name : events())
            if (name.rfind("TUTORIAL_STEP_", 0) == 0 || name == "PLAYER_FINISH_TUTORIAL")
                names.push_back(name);
        return names;
    }
    int listSize() const {
        engine::Array* list = director()->getStepList();
        return list ? static_cast<int>(list->count()) : -1;
    }

private:
    engine::Retained<RecordingOverlay> overlay_;
};

}  // namespace tutorial_test
