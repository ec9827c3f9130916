#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "host/bridge/FakeHostBridge.h"
#include "platform/HostBridge.h"
#include "platform/ZURManager.h"
#include "tests/support/TempDir.h"
#include "util/Keys.h"

namespace testing_support {

// A launched game in miniature: a fresh writable directory recorded as the game save path, a
// separate package directory, fresh settings, and the fake host installed with every method.
class SaveDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::markMainThread();
        resetAll();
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
        resetAll();
        engine::AutoreleasePool::getInstance().drain();
    }

    static void resetAll() {
        engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
        engine::FileUtils::resetInstance();
        engine::UserDefault::resetInstance();
        engine::NotificationCenter::resetInstance();
        keys::reset();
    }

    TempDir data;
    TempDir package;
    std::shared_ptr<FakeHostBridge> host;
};

}  // namespace testing_support
