/*
 * Gives data-model tests a controlled game state: SetUp points file and settings access at a
 * temporary directory, starts a virtual clock and installs a context that serves registry, time
 * and card ids. SetUp loads no registry, so a test calls load before it runs code that reads
 * configuration. TearDown uninstalls the context before it releases what the context served.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/GameConfig.h"
#include "data/ModelContext.h"
#include "engine/base/Clock.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "net/amf/OrnASObject.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/TempDir.h"

namespace data_test {

// The game state as the data model sees it: a registry, a virtual clock and card ids from a
// settings store in a temporary directory.
class TestModel : public ModelContext {
public:
    engine::Dictionary* getConfigRegistry() const override { return registry.get(); }
    double now() const override { return engine::Clock::get().wallSeconds(); }
    int getUniId() override {
        auto& settings = engine::UserDefault::getInstance();
        // Without a stored value the default 1 makes the first id 2, then 3, 4 and so on.
        const int next = settings.getIntegerForKey("UNIDFORGAME", 1) + 1;
        settings.setIntegerForKey("UNIDFORGAME", next);
        settings.flush();
        return next;
    }

    engine::Retained<engine::Dictionary> registry;
};

using testing_support::amf;
using testing_support::parseJson;

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::markMainThread();
        clock_ = std::make_shared<engine::VirtualClock>();
        engine::Clock::install(clock_);
        engine::FileUtils::resetInstance();
        engine::FileUtils::getInstance().setWritablePath(settingsDir_.path());
        // Comes after the writable path is set, so that settings opened from here on use the
        // temporary directory.
        engine::UserDefault::resetInstance();
        ModelContext::install(&model);
    }

    void TearDown() override {
        ModelContext::install(nullptr);
        model.registry.reset();
        engine::AutoreleasePool::getInstance().drain();
        engine::UserDefault::resetInstance();
        engine::FileUtils::resetInstance();
        engine::Clock::install(nullptr);
    }

    // Installs the registry read from sections given as {"Section": [rows...]}.
    void load(const std::string& sections) {
        engine::Dictionary* registry = testing_support::registryFromJson(sections);
        // A failed ASSERT leaves only this function: in SetUp GoogleTest then skips the test body,
        // but a test that calls load itself runs on with the old registry.
        ASSERT_NE(registry, nullptr);
        model.registry.reset(registry);
    }

    TestModel model;

private:
    testing_support::TempDir settingsDir_;
    std::shared_ptr<engine::VirtualClock> clock_;
};

}  // namespace data_test
