/*
 * Gives each platform test fresh singletons and its own temporary directories. Setup marks the
 * calling thread as the main one, resets, then sets the paths, and teardown resets before it
 * drains the pool.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/TempDir.h"

// Fresh platform singletons around each test: a writable directory that is also the only search path,
// and a separate package directory.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::markMainThread();
        resetAll();
        auto& files = engine::FileUtils::getInstance();
        // Set after the reset, which would otherwise throw the paths away with the old instance.
        files.setWritablePath(data.path());
        files.setPackagePath(package.path());
        files.setSearchPaths({data.path()});
    }

    void TearDown() override {
        resetAll();
        engine::AutoreleasePool::getInstance().drain();
    }

    static void resetAll() {
        // The fault is static, so one left behind by a test that stopped early would break writes
        // in the next.
        engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
        engine::FileUtils::resetInstance();
        engine::UserDefault::resetInstance();
        engine::NotificationCenter::resetInstance();
    }

    engine::FileUtils& files() { return engine::FileUtils::getInstance(); }

    testing_support::TempDir data;
    testing_support::TempDir package;
};
