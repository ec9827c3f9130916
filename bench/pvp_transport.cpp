// The PvP link's per-frame costs: one receive tick that finds a read's worth (1024 bytes) of small
// "PlayData" frames waiting, decodes them and posts each to one observer, and one "PlayData" built,
// framed and sent. The raw socket calls on the same bytes are the baselines of the same run; a game
// frame is 16.7 ms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/Model.h"
#include "pvp/net/QFNetClient.h"

namespace {

std::shared_ptr<model::PlayData> roundData() {
    auto data = std::make_shared<model::PlayData>();
    data->setBalls(std::make_shared<std::vector<int>>(std::vector<int>{3, 0, 6, 0, 3, 12, 1077}));
    data->setSkills(std::make_shared<std::vector<int>>(std::vector<int>{1, 2}));
    data->setCombo(4);
    return data;
}

std::string frameOf(const model::GameObject& root) {
    std::shared_ptr<CodecOutput> body = CodecOutput::encode(const_cast<model::GameObject*>(&root));
    CodecOutputBuffer out;
    out.write(body->position);
    out.write(body->data, body->position, true);
    return std::string(out.data, static_cast<std::size_t>(out.position));
}

// As many whole server "PlayData" frames as one 1024-byte read holds.
const std::string& readWorth(int* frames) {
    static int count = 0;
    static const std::string bytes = [] {
        model::Command command;
        command.setCommand("PlayData");
        command.setMid(0);
        command.setGameData(roundData());
        const std::string one = frameOf(command);
        std::string all;
        while (all.size() + one.size() <= static_cast<std::size_t>(QFNetClient::kReadBytes)) {
            all += one;
            ++count;
        }
        return all;
    }();
    *frames = count;
    return bytes;
}

// A connected client with its server end, on a fresh engine.
struct Link {
    QFNetClient* net = nullptr;
    int server = -1;
    int listener = -1;
    int dispatched = 0;

    Link() {
        engine::markMainThread();
        engine::Director::resetInstance();
        engine::Director::getInstance();
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::listen(listener, 1) != 0)
            throw std::runtime_error("listener");
        net = new QFNetClient("5:bench", "127.0.0.1", ntohs(address.sin_port));
        net->addCommandObserver("PlayData", [this](int, std::shared_ptr<model::GameObject> payload) {
            benchmark::DoNotOptimize(payload.get());
            ++dispatched;
        });
        net->start();
        server = ::accept(listener, nullptr, nullptr);
        if (net->getState() != QFNetClient::CONNECTED || server < 0) throw std::runtime_error("connect");
    }
    ~Link() {
        net->stop();
        net->release();
        ::close(server);
        ::close(listener);
        engine::AutoreleasePool::getInstance().drain();
    }
    // Reads and drops what the client sent.
    void drain() const {
        char sink[4096];
        while (::recv(server, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    }
};

void BM_ReceiveTick(benchmark::State& state) {
    Link link;
    int frames = 0;
    const std::string& bytes = readWorth(&frames);
    for (auto _ : state) {
        state.PauseTiming();
        ::send(link.server, bytes.data(), bytes.size(), 0);
        state.ResumeTiming();
        link.net->update();
    }
    if (link.dispatched != frames * static_cast<int>(state.iterations())) state.SkipWithError("frames lost");
    state.counters["frames_per_tick"] = frames;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReceiveTick);

// Baseline: the one read of the same bytes, nothing decoded.
void BM_ReceiveTickRawRead(benchmark::State& state) {
    Link link;
    int frames = 0;
    const std::string& bytes = readWorth(&frames);
    char buffer[QFNetClient::kReadBytes];
    for (auto _ : state) {
        state.PauseTiming();
        ::send(link.server, bytes.data(), bytes.size(), 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(::recv(link.net->getSocket(), buffer, sizeof buffer, 0));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReceiveTickRawRead);

void BM_SendPlayData(benchmark::State& state) {
    Link link;
    const std::shared_ptr<model::PlayData> data = roundData();
    for (auto _ : state) {
        benchmark::DoNotOptimize(link.net->send("PlayData", data));
        state.PauseTiming();
        link.drain();
        state.ResumeTiming();
    }
    if (link.net->getState() != QFNetClient::CONNECTED) state.SkipWithError("link lost");
}
BENCHMARK(BM_SendPlayData);

// Baseline: one send of an already built frame of the same size.
void BM_SendPlayDataRawSend(benchmark::State& state) {
    Link link;
    model::Command command;
    command.setKey("5:bench");
    command.setCommand("PlayData");
    command.setGameData(roundData());
    const std::string bytes = frameOf(command);
    for (auto _ : state) {
        benchmark::DoNotOptimize(::send(link.net->getSocket(), bytes.data(), bytes.size(), MSG_NOSIGNAL));
        state.PauseTiming();
        link.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendPlayDataRawSend);

}  // namespace
