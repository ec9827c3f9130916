/*
 * Plays the PvP match server for tests over real loopback sockets. A pump accepts waiting clients,
 * cuts their bytes into frames, logs each command and runs the script, which appends replies to
 * per-connection output buffers. The buffers are flushed only after every connection was read, so
 * a relayed command can leave in the same pump whichever side was read first. Snapshots, queues
 * and pairings are held by client key and not by connection, so they outlive a dropped socket. The
 * waiting helpers at the socket level let a test hold on until the kernel has delivered what was
 * sent.
 */
#include "tests/support/FakeMatchServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/tcp.h>  // the newer tcp_info fields
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "pvp/codec/CodecBuffer.h"
#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecMaps.h"
#include "pvp/codec/CodecOutput.h"

namespace testing_support {

namespace {

// What this server accepts from a client; far above any real frame.
constexpr int kMaxClientFrame = 1 << 20;

std::shared_ptr<std::vector<int>> ints(std::vector<int> values) {
    return std::make_shared<std::vector<int>>(std::move(values));
}

// A codec integer read from wire bytes by hand (un-mapped with READ_MAP): the value and the bytes it
// took, or 0 bytes when it is not complete, or -1 when it is longer than five bytes.
std::pair<int, int> readWireInt(const std::string& wire) {
    // Low bits come first. A byte with 0x80 set carries seven bits and says that more follow; the
    // last byte carries six bits, with 0x40 as the sign. After un-mapping, C8 01 gives 72 + (1 <<
    // 7) = 200 in two bytes, and 43 alone gives -3.
    std::uint32_t sum = 0;
    unsigned shift = 0;
    for (std::size_t i = 0; i < wire.size() && i < 5; ++i) {
        const std::uint8_t byte = READ_MAP[static_cast<unsigned char>(wire[i])];
        if (byte & 0x80) {
            sum |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            shift += 7;
            continue;
        }
        sum |= static_cast<std::uint32_t>(byte & 0x3F) << shift;
        const int value = static_cast<int>(sum);
        return {byte & 0x40 ? -value : value, static_cast<int>(i) + 1};
    }
    return {0, wire.size() >= 5 ? -1 : 0};
}

}  // namespace

FakeMatchServer::FakeMatchServer() {
    openListener(true, 16);
    // The canned objects are handed out as shared pointers, so a test can change them in place and
    // the next default answer carries the change.
    cannedPlayer_ = std::make_shared<model::Player>();
    cannedPlayer_->setName("canned");
    cannedPlayer_->setHeroConfig(101);
    cannedPlayer_->setHeroLevel(20);
    cannedPlayer_->setMaxHP(900);
    cannedPlayer_->setCurrentHP(900);
    cannedPlayer_->setMaxSP(60);
    cannedPlayer_->setSkillConfigs(ints({7001, 7002}));
    cannedPlayer_->setSkillLevels(ints({3, 4}));
    cannedPlayer_->setEquipmentConfig(ints({5001}));
    cannedPlayer_->setEquipmentLevel(ints({2}));
    cannedPlayer_->setParams(ints({1, 2, 3}));
    cannedPlayer_->setDeclare("ready when you are");
    cannedSkills_ = std::make_shared<model::Skills>();
    cannedSkills_->setSkillConfigs(ints({7001}));
    cannedSkills_->setSkillLevels(ints({3}));
    cannedPlayData_ = std::make_shared<model::PlayData>();
    cannedPlayData_->setBalls(ints({3, 0, 6, 0, 3, 0, 77}));
    cannedPlayData_->setSkills(ints({1}));
    cannedPlayData_->setCombo(2);
}

FakeMatchServer::~FakeMatchServer() {
    for (auto& connection : connections_) {
        // -1 marks a connection that drop() has closed; closing its old number again could hit a
        // descriptor that has since been reused.
        if (connection->fd >= 0) ::close(connection->fd);
    }
    for (int fd : fillers_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

void FakeMatchServer::openListener(bool listening, int backlog) {
    // The old listener must be gone before its port can be bound again. Connections already
    // accepted have descriptors of their own and stay open.
    if (listenFd_ >= 0) ::close(listenFd_);
    // Non-blocking, so that acceptWaiting can empty the queue and return instead of hanging in
    // accept.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    // Lets the port be bound again although connections accepted through the former listener still
    // use it.
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On the first call port_ is 0 and the kernel picks a free port. The choice is stored below,
    // so later calls bind the same port and clients can go on using it.
    address.sin_port = htons(static_cast<uint16_t>(port_));
    socklen_t length = sizeof address;
    // getsockname overwrites address with the port really bound.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("bind failed");
    port_ = ntohs(address.sin_port);
    if (listening && ::listen(listenFd_, backlog) != 0) throw std::runtime_error("listen failed");
}

void FakeMatchServer::setListening(Listening mode) {
    // Fillers from an earlier QueueFull are released in every mode, since acceptWaiting takes in
    // nobody while one is held.
    for (int fd : fillers_) ::close(fd);
    fillers_.clear();
    switch (mode) {
        case Listening::Normal:
            openListener(true, 16);
            break;
        case Listening::Refuse:
            openListener(false, 0);  // bound, not listening: every connect is refused
            break;
        case Listening::QueueFull: {
            // A backlog of 0 holds one finished handshake; with it taken and never accepted, the
            // next connect gets no answer at all.
            openListener(true, 0);
            // A blocking socket, so connect returns only when the handshake is finished and the
            // place in the queue is taken.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(port_));
            if (filler < 0 || ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                throw std::runtime_error("filler connect failed");
            fillers_.push_back(filler);
            break;
        }
    }
}

void FakeMatchServer::pump() {
    // Accepting first lets a client that has connected and sent since the last pump be read in
    // this one.
    acceptWaiting();
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        Connection& connection = *connections_[i];
        if (connection.fd < 0) continue;
        readAll(connection);
        // readAll drops the connection when the peer has closed, after framing what was left.
        if (connection.fd >= 0) frameAll(connection);
    }
    for (auto& connection : connections_) {
        if (connection->fd >= 0) flush(*connection);
    }
}

void FakeMatchServer::acceptWaiting() {
    if (!fillers_.empty()) return;  // the full queue stays full
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // An empty queue and a failed accept both end the round; the next pump tries again.
        if (fd < 0) return;
        // Counted even when the connection is closed at once below. The count is also the
        // connection's number, so the numbers in the log can have gaps.
        ++accepted_;
        if (acceptAndClose_) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->id = accepted_;
        connection->fd = fd;
        // Turns Nagle's algorithm off, so that small sends, single bytes included, do not wait for
        // an acknowledgement.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // settle() uses the client's port to find the connection that belongs to a client socket.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) connection->peerPort = ntohs(peer.sin_port);
        connections_.push_back(std::move(connection));
    }
}

void FakeMatchServer::readAll(Connection& connection) {
    char chunk[4096];
    for (;;) {
        // Repeats until the kernel has nothing more, so one pump takes in all that has arrived, in
        // pieces of up to 4096 bytes.
        const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            connection.in.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got < 0 && errno == EINTR) continue;
        // Peer closed or failed: what it sent before still counts.
        frameAll(connection);
        // frameAll may have dropped the connection already; a second drop does nothing.
        drop(connection, false);
        return;
    }
}

void FakeMatchServer::frameAll(Connection& connection) {
    while (connection.fd >= 0 && !connection.in.empty()) {
        // Takes as many whole frames as the buffer holds and leaves an unfinished tail for the
        // next read. With a one-byte length of 40, decoding waits until 41 bytes are there.
        const auto [length, lengthBytes] = readWireInt(connection.in);
        if (lengthBytes == 0) return;
        // After a bad length the start of the next frame cannot be found, so the connection is
        // closed instead of skipping ahead.
        if (lengthBytes < 0 || length < 1 || length > kMaxClientFrame) {
            drop(connection, false);
            return;
        }
        if (connection.in.size() < static_cast<std::size_t>(lengthBytes + length)) return;
        std::shared_ptr<model::Command> command;
        try {
            command = CodecInput::decode<model::Command>(connection.in.data(), length, lengthBytes);
        } catch (const IOException&) {
            drop(connection, false);
            return;
        }
        connection.in.erase(0, static_cast<std::size_t>(lengthBytes + length));
        // A null result has used up its bytes but is neither logged nor answered.
        if (command) handle(connection, command);
    }
}

void FakeMatchServer::handle(Connection& connection, const std::shared_ptr<model::Command>& command) {
    // Raised before the script runs, because a reply to this client takes the highest mid plus
    // one. It starts at -1, so after a first mid of 0 the reply carries 1; a lower mid later does
    // not bring it down.
    connection.highestMid = std::max(connection.highestMid, command->getMid());
    log_.push_back(Received{connection.id, command->getCommand(), command->getMid(), command->getKey(),
                            command->getGameData()});
    // Done in silent mode too, so that a test can still address the client by key. The snapshot,
    // in contrast, is stored by the script and is not kept while silent.
    if (command->getCommand() == "Register") connection.key = command->getKey();
    if (!silent_) runScript(*command);
}

void FakeMatchServer::runScript(const model::Command& command) {
    const std::string& name = command.getCommand();
    const std::string& key = command.getKey();
    // Comes before the mode check, so both modes keep snapshots. A payload that is not a Player
    // leaves the former snapshot in place.
    if (name == "Register") {
        if (auto player = std::dynamic_pointer_cast<model::Player>(command.getGameData())) snapshots_[key] = player;
        return;
    }
    if (singleClient_) {
        // Answers set by the test replace the default for that command, and an empty list means no
        // answer.
        auto found = answers_.find(name);
        std::vector<Answer> answers;
        if (found != answers_.end()) {
            answers = found->second;
        } else if (name == "Opp") {
            answers = {{"Opp", cannedPlayer_}};
        } else if (name == "Ready" || name == "Start") {
            answers = {{name, nullptr}};
        } else if (name == "Skills") {
            answers = {{"Skills", cannedSkills_}};
        } else if (name == "PlayData") {
            answers = {{"PlayData", cannedPlayData_}};
        }
        // The highest received mid does not change between these sends, so several answers to one
        // command carry the same mid.
        for (const Answer& answer : answers) send(key, answer.command, answer.payload);
        return;
    }
    if (name == "Opp") {
        auto opts = std::dynamic_pointer_cast<model::MethodOpts>(command.getGameData());
        if (!opts) return;
        std::vector<std::string>& queue = waiting_[opts->getStropt()];
        // A client that repeats "Opp" is not queued twice, which would pair it with itself.
        if (std::find(queue.begin(), queue.end(), key) == queue.end()) queue.push_back(key);
        if (queue.size() < 2) return;
        // Copies, because the erase below would invalidate references into the queue.
        const std::string a = queue[0];
        const std::string b = queue[1];
        queue.erase(queue.begin(), queue.begin() + 2);
        // Stored in both directions, so that relay finds the partner from either side.
        partners_[a] = b;
        partners_[b] = a;
        send(a, "Opp", snapshot(b));
        send(b, "Opp", snapshot(a));
        return;
    }
    if (name == "Ready" || name == "Skills" || name == "Start" || name == "Skill" || name == "PlayData") {
        relay(key, name, command.getGameData());
        return;
    }
    if (name == "End") {
        // Must come before the erasing, since relay looks the partner up in the same map.
        relay(key, name, nullptr);
        auto partner = partners_.find(key);
        if (partner != partners_.end()) {
            // The partner's entry goes first, because its key is read from the entry erased next.
            // After that an "End" from the other side finds no partner and is not passed on.
            partners_.erase(partner->second);
            partners_.erase(partner);
        }
    }
    // "HeartBeat", "Win" and "Timeout" are only recorded.
}

void FakeMatchServer::relay(const std::string& from, const std::string& command,
                            std::shared_ptr<model::GameObject> payload) {
    auto partner = partners_.find(from);
    // Nothing is kept for later: without a partner, or with one whose connection is down, the
    // command is lost.
    if (partner != partners_.end()) send(partner->second, command, std::move(payload));
}

void FakeMatchServer::flush(Connection& connection) {
    if (connection.out.empty()) return;
    // In byte-by-byte mode a frame of 200 bytes takes 200 pumps to leave.
    const std::size_t want = byteByByte_ ? 1 : connection.out.size();
    // With MSG_NOSIGNAL a closed peer shows up as an error here and does not end the test process
    // with SIGPIPE.
    const ssize_t sent = ::send(connection.fd, connection.out.data(), want, MSG_NOSIGNAL);
    if (sent < 0) {
        // A full socket buffer is no failure; the bytes stay queued for the next pump.
        if (errno != EAGAIN && errno != EWOULDBLOCK) drop(connection, false);
        return;
    }
    // send may take only part of the bytes; the rest keeps its order and goes next time.
    connection.out.erase(0, static_cast<std::size_t>(sent));
}

namespace {

bool tcpInfo(int fd, tcp_info& info) {
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
}

int localPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
}

// Bytes written on `from` that `to` has not received yet: held back (Nagle, waiting for an
// acknowledgement) or on their way.
bool inFlight(int from, int to) {
    tcp_info sent{};
    tcp_info received{};
    // An unreadable socket counts as having nothing on its way, so settle() does not keep waiting
    // for it.
    if (!tcpInfo(from, sent) || !tcpInfo(to, received)) return false;
    // The sent count includes repeats, which the receiver does not count as new: 120 sent with 20
    // retransmitted means 100 to arrive.
    return sent.tcpi_notsent_bytes > 0 ||
           received.tcpi_bytes_received < sent.tcpi_bytes_sent - sent.tcpi_bytes_retrans;
}

// Acknowledges at once what arrived, so that a sender holding bytes back lets them go.
void ackNow(int fd) {
    // The kernel can fall back to delayed acknowledgements by itself, so settle() sets this again
    // on each round.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

}  // namespace

void FakeMatchServer::settle(const std::vector<int>& clientSockets) const {
    // One deadline for the whole call, not a second for each client.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int client : clientSockets) {
        if (client < 0) continue;
        const int port = localPort(client);
        for (const auto& connection : connections_) {
            // The two ends of a link are matched by the client's port. A client not accepted yet
            // has no match and is not waited for.
            if (connection->fd < 0 || connection->peerPort != port) continue;
            while ((inFlight(client, connection->fd) || inFlight(connection->fd, client)) &&
                   std::chrono::steady_clock::now() < limit) {
                ackNow(connection->fd);
                ackNow(client);
                sched_yield();
            }
        }
    }
}

void FakeMatchServer::waitPeerClosed(int fd, bool reset) {
    // The wait below lasts 1000 ms at most and its outcome is not reported, so a caller cannot
    // tell a timeout from a close.
    if (fd < 0) return;
    // A reset raises POLLERR and POLLHUP, which poll reports unasked.
    pollfd closed{fd, static_cast<short>(reset ? 0 : POLLRDHUP), 0};
    ::poll(&closed, 1, 1000);
}

void FakeMatchServer::drop(Connection& connection, bool reset) {
    if (connection.fd < 0) return;
    if (reset) {
        // Lingering for zero seconds makes close send RST and discard unsent data, where a plain
        // close would send FIN.
        const linger abort{1, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(connection.fd);
    // The entry itself stays in the list, so references held by callers such as pump() and
    // readAll() remain valid.
    connection.fd = -1;
    connection.out.clear();
}

FakeMatchServer::Connection* FakeMatchServer::find(const std::string& to) {
    // The const overload does the search; casting its result back is sound because this object is
    // not const here.
    return const_cast<Connection*>(static_cast<const FakeMatchServer*>(this)->find(to));
}

const FakeMatchServer::Connection* FakeMatchServer::find(const std::string& to) const {
    // Newest first, so that after a reconnect under the same key the later connection is addressed
    // even while the old one is still open.
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it) {
        const Connection& connection = **it;
        if (connection.fd >= 0 && (to.empty() || connection.key == to)) return &connection;
    }
    return nullptr;
}

void FakeMatchServer::send(const std::string& to, const std::string& command,
                           std::shared_ptr<model::GameObject> payload, int mid) {
    Connection* connection = find(to);
    if (!connection) return;
    // Only queues the frame; the bytes leave at a flush in pump(). A negative mid asks for the
    // next number, 5 after a highest of 4, while 0 and above are sent as given.
    connection->out += commandFrame(command, std::move(payload), mid >= 0 ? mid : connection->highestMid + 1);
}

void FakeMatchServer::sendRaw(const std::string& to, const std::string& wire) {
    if (Connection* connection = find(to)) connection->out += wire;
}

int FakeMatchServer::nextMid(const std::string& to) const {
    const Connection* connection = find(to);
    return connection ? connection->highestMid + 1 : -1;
}

void FakeMatchServer::closeConnection(const std::string& to) {
    // Replies still queued are discarded, so a test that wants them delivered has to pump first.
    if (Connection* connection = find(to)) drop(*connection, false);
}

void FakeMatchServer::resetConnection(const std::string& to) {
    if (Connection* connection = find(to)) drop(*connection, true);
}

std::string FakeMatchServer::frame(const model::GameObject& root) {
    // The body is encoded before anything else because its length has to stand in front of it. The
    // cast is there because encode takes a non-const pointer.
    std::shared_ptr<CodecOutput> body = CodecOutput::encode(const_cast<model::GameObject*>(&root));
    CodecOutputBuffer out;
    out.write(body->position);
    out.write(body->data, body->position, true);
    return std::string(out.data, static_cast<std::size_t>(out.position));
}

std::string FakeMatchServer::commandFrame(const std::string& command, std::shared_ptr<model::GameObject> payload,
                                          int mid) {
    model::Command message;
    message.setKey("");
    message.setCommand(command);
    message.setMid(mid);
    message.setGameData(std::move(payload));
    return frame(message);
}

std::string FakeMatchServer::wireInt(int value) {
    // Uses the same write as the length in frame(), so a test can build a prefix that disagrees
    // with its body.
    CodecOutputBuffer out;
    out.write(value);
    return std::string(out.data, static_cast<std::size_t>(out.position));
}

std::string FakeMatchServer::toWire(const std::string& logical) {
    std::string wire;
    // The cast to unsigned char keeps bytes from 0x80 up from becoming negative indexes.
    for (char c : logical) wire.push_back(static_cast<char>(WRITE_MAP[static_cast<unsigned char>(c)]));
    return wire;
}

std::vector<FakeMatchServer::Received> FakeMatchServer::received(const std::string& command,
                                                                 const std::string& key) const {
    std::vector<Received> found;
    for (const Received& entry : log_) {
        // Entries are copied, so the result stays valid when later pumps extend the log; the
        // payload objects are still shared with it.
        if (entry.command == command && (key.empty() || entry.key == key)) found.push_back(entry);
    }
    return found;
}

std::size_t FakeMatchServer::count(const std::string& command, const std::string& key) const {
    return received(command, key).size();
}

int FakeMatchServer::openConnections() const {
    // Dropped connections remain in the list, so its size would count them too.
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const auto& connection) { return connection->fd >= 0; }));
}

std::shared_ptr<model::Player> FakeMatchServer::snapshot(const std::string& key) const {
    auto found = snapshots_.find(key);
    return found == snapshots_.end() ? nullptr : found->second;
}

bool FakeMatchServer::paired(const std::string& a, const std::string& b) const {
    // One direction is enough to check, since pairing writes both entries and "End" removes both.
    auto found = partners_.find(a);
    return found != partners_.end() && found->second == b;
}

}  // namespace testing_support
