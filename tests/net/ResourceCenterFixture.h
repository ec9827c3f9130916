#pragma once

#include <functional>
#include <string>

#include "engine/render/TextureCache.h"
#include "net/QFResourceCenter.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "util/Md5.h"

namespace testing_support {

// A resource centre with no thread, pointed at a loopback server, storing into a fresh directory. The
// test drives the passes and ticks itself.
class ResourceCenterTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        QFResourceCenter::s_isI5 = false;
        QFResourceCenter::s_downloadAll = nullptr;
        center = new QFResourceCenter();
        center->init("http://127.0.0.1:" + std::to_string(server.port()) + "/res", local.path());
    }

    void TearDown() override {
        center->release();
        QFResourceCenter::s_isI5 = false;
        QFResourceCenter::s_downloadAll = nullptr;
        QFResourceCenter::setStageLoader(nullptr);
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    // Passes until `done` holds, each after waiting for a busy socket to have data; false when it
    // never did within the bound.
    bool drive(const std::function<bool()>& done, int maxPasses = 200) {
        for (int i = 0; i < maxPasses; ++i) {
            if (done()) return true;
            center->waitForActivity(200);
            center->pass();
        }
        return done();
    }

    // Writes md5.txt into the local directory and reads it, as a finished manifest fetch does.
    void loadManifest(const std::string& text) {
        local.write("md5.txt", text);
        center->readManifest(local.file("md5.txt"));
    }

    static std::string md5Of(const std::string& bytes) { return md5Hex(bytes.data(), bytes.size()); }

    // The requests the server saw for `path` (under the base path).
    std::vector<LoopbackHttpServer::Request> requestsFor(const std::string& path) const {
        std::vector<LoopbackHttpServer::Request> found;
        for (auto& request : server.requests()) {
            if (request.path == path) found.push_back(request);
        }
        return found;
    }

    LoopbackHttpServer server;
    TempDir local;
    QFResourceCenter* center = nullptr;
};

}  // namespace testing_support
