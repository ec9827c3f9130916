#pragma once

#include <memory>

#include "engine/platform/FileUtils.h"
#include "host/bridge/FakeHostBridge.h"
#include "platform/HostBridge.h"
#include "platform/ZURManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "util/Keys.h"

namespace testing_support {

// A launched game in miniature, over the fresh engine: a writable directory recorded as the game save
// path, a separate package directory, the built-in keys, and the fake host installed with every method.
class SaveDirTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        keys::reset();
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(data.path());
        files.setPackagePath(package.path());
        ZURManager::getInstance()->setGameSavePath(files.getWritablePath());
        host = FakeHostBridge::withAllMethods();
        installHostBridge(host);
    }

    void TearDown() override {
        installHostBridge(nullptr);
        ZURManager::getInstance()->setGameSavePath("");
        ZURManager::getInstance()->setPlayerInfo(nullptr);
        ZURManager::getInstance()->setStoreGlue(nullptr);
        engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
        keys::reset();
        EngineFixture::TearDown();
    }

    TempDir data;
    TempDir package;
    std::shared_ptr<FakeHostBridge> host;
};

}  // namespace testing_support
