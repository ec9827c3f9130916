#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/FileUtils.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TempDir.h"
#include "ui/particles/PPContext.h"
#include "ui/particles/ParticleClock.h"

namespace testing_support {

// The test effects of the kit's tests.
inline std::string testEffect(const std::string& name) {
    std::ifstream in(std::string(RILO_SOURCE_DIR) + "/tests/kits/particles/effects/" + name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The particle context is process-wide: every test leaves it purged and the library factory back.
template <typename Base>
class ParticleFixtureOf : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        PPLib::resetParticleClock();  // the first reading is the fixture's whole second: clock 0
        engine::FileUtils::getInstance().setSearchPaths({effectsDir.path()});
    }
    void TearDown() override {
        PPLib::PPContext::purgeSharedPPContext();
        PPLib::PPContextImpl::setLibraryFactory({});
        Base::TearDown();
    }
    // Writes a file into the search path; its full path.
    std::string writeEffect(const std::string& name, const std::string& text) {
        effectsDir.write(name, text);
        return effectsDir.file(name);
    }

    TempDir effectsDir;
};

using ParticleFixture = ParticleFixtureOf<EngineFixture>;
using ParticleRenderFixture = ParticleFixtureOf<RenderFixture>;

// A recording device that says when it is deleted.
class WatchedDevice : public RecordingDevice {
public:
    explicit WatchedDevice(bool* deleted) : deleted_(deleted) {}
    ~WatchedDevice() override { *deleted_ = true; }

private:
    bool* deleted_;
};

}  // namespace testing_support
