#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pvp/model/Model.h"
#include "pvp/net/QFNetClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/FakeMatchServer.h"

// Engine frames of 1/60 s with the fake match server pumped around each one: what the server
// queued reaches the client before its tick, what the client sent reaches the server after it.
// Nothing sleeps; 60 frames make one tick of a one-second timer.
class MatchFixture : public testing_support::EngineFixture {
protected:
    static constexpr int kTick = 60;

    void SetUp() override {
        EngineFixture::SetUp();
        server_ = std::make_unique<testing_support::FakeMatchServer>();
    }
    void TearDown() override {
        sockets_.clear();
        server_.reset();
        EngineFixture::TearDown();
    }

    testing_support::FakeMatchServer& server() { return *server_; }

    // The fixture waits for what this socket sent before pumping (-1: nothing to wait for).
    void watch(std::function<int()> socket) { sockets_.push_back(std::move(socket)); }

    void frame() {
        settle();
        server().pump();
        settle();
        step(1);
        settle();
        server().pump();
        settle();
        ++frame_;
    }
    void settle() {
        std::vector<int> sockets;
        for (const auto& socket : sockets_) sockets.push_back(socket());
        server().settle(sockets);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until `done` holds, at most `limit`; answers whether it holds.
    bool runUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }

    // Frames run since the test began (the first frame is frame 0).
    int frame_ = 0;

private:
    std::unique_ptr<testing_support::FakeMatchServer> server_;
    std::vector<std::function<int()>> sockets_;
};

// A net client owned the way its real owner holds it: stopped and released at the end.
struct NetClientHandle {
    QFNetClient* net;
    NetClientHandle(const std::string& key, const std::string& host, int port)
        : net(new QFNetClient(key, host, port)) {}
    ~NetClientHandle() {
        net->stop();
        net->release();
    }
    QFNetClient* operator->() const { return net; }
};

inline model::IntList intList(std::vector<int> values) {
    return std::make_shared<std::vector<int>>(std::move(values));
}

inline std::shared_ptr<model::Player> makePlayer(const std::string& name, int hero, std::string declare = "") {
    auto player = std::make_shared<model::Player>();
    player->setName(name);
    player->setHeroConfig(hero);
    player->setHeroLevel(hero % 50 + 1);
    player->setMaxHP(1000 + hero);
    player->setCurrentHP(900 + hero);
    player->setMaxSP(40);
    player->setSkillConfigs(intList({7001, 7002, 7003}));
    player->setSkillLevels(intList({1, 2, 3}));
    player->setEquipmentConfig(intList({5001, 5002}));
    player->setEquipmentLevel(intList({4, 5}));
    player->setParams(intList({hero}));
    player->setDeclare(std::move(declare));
    return player;
}
