#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pvp/model/Model.h"

namespace testing_support {

// A PvP match server on 127.0.0.1 at an ephemeral port, single-threaded: nothing happens between
// calls to pump(), which the test makes between engine steps. It speaks the client's protocol with
// the project's codec and map pair: frames of a varint length and one encoded model::Command, every
// byte through WRITE_MAP on the way out and READ_MAP on the way in. Its frames carry key "" and
// mid = 1 + the highest mid received from that client on the connection.
//
// The default script pairs clients: "Register" keeps the latest snapshot per client key (and never
// ends a pairing), "Opp" queues by its match key and pairs two waiters with different keys (each
// gets the other's latest snapshot), "Ready", "Skills", "Start", "Skill" and "PlayData" go to the
// partner, "End" goes to the partner and ends the pairing. A client that reconnects under its key
// finds its partner again. In single-client mode a canned opponent answers each step instead.
//
// Fault controls shape what a broken or hostile server does: refused connects, a full accept
// queue, connections closed or reset, frames sent byte by byte, raw bytes of any kind.
class FakeMatchServer {
public:
    struct Received {
        int connection;  // the number of the connection it came on, from 1
        std::string command;
        int mid;
        std::string key;
        std::shared_ptr<model::GameObject> payload;
    };

    enum class Listening { Normal, Refuse, QueueFull };

    FakeMatchServer();
    ~FakeMatchServer();
    FakeMatchServer(const FakeMatchServer&) = delete;
    FakeMatchServer& operator=(const FakeMatchServer&) = delete;

    int port() const { return port_; }

    // Accepts what waits, reads every connection, runs the script and sends what is due.
    void pump();

    // ---- what it received ----
    const std::vector<Received>& log() const { return log_; }
    // Frames of that command (from that client key, when one is given).
    std::vector<Received> received(const std::string& command, const std::string& key = "") const;
    std::size_t count(const std::string& command, const std::string& key = "") const;
    // Connections accepted so far, and those still open.
    int connectionsAccepted() const { return accepted_; }
    int openConnections() const;
    // The latest snapshot registered under the key, or null.
    std::shared_ptr<model::Player> snapshot(const std::string& key) const;
    // Whether two keys are paired now.
    bool paired(const std::string& a, const std::string& b) const;

    // ---- sending; "" addresses the newest open connection, a key that client's connection ----
    void send(const std::string& to, const std::string& command, std::shared_ptr<model::GameObject> payload,
              int mid = -1);
    // Bytes as they go on the wire (already mapped), queued behind what is pending.
    void sendRaw(const std::string& to, const std::string& wire);
    // The wire bytes of one frame holding `root` (a Command or any other message object).
    static std::string frame(const model::GameObject& root);
    static std::string commandFrame(const std::string& command, std::shared_ptr<model::GameObject> payload,
                                    int mid);
    // A codec integer as wire bytes.
    static std::string wireInt(int value);
    // Logical bytes as wire bytes.
    static std::string toWire(const std::string& logical);
    // The mid the server gives its next frame to that client.
    int nextMid(const std::string& to) const;

    // ---- fault controls ----
    void setListening(Listening mode);
    void setAcceptAndClose(bool on) { acceptAndClose_ = on; }
    // Sends at most one byte per connection per pump.
    void setByteByByte(bool on) { byteByByte_ = on; }
    // Runs no script: frames are logged and nothing is answered or relayed.
    void setSilent(bool on) { silent_ = on; }
    // Closes (FIN) or resets (RST) that client's connection now.
    void closeConnection(const std::string& to);
    void resetConnection(const std::string& to);
    // Sends "Over" to the client.
    void sendOver(const std::string& to) { send(to, "Over", nullptr); }

    // ---- single-client mode: a canned opponent ----
    void setSingleClient(bool on) { singleClient_ = on; }
    // What the canned opponent answers to a command: commands with payloads, in order. By default
    // "Opp" -> its snapshot, "Ready" -> "Ready", "Skills" -> its skills, "Start" -> "Start",
    // "PlayData" -> its play data.
    struct Answer {
        std::string command;
        std::shared_ptr<model::GameObject> payload;
    };
    void setAnswers(const std::string& command, std::vector<Answer> answers) { answers_[command] = std::move(answers); }
    std::shared_ptr<model::Player> cannedOpponent() const { return cannedPlayer_; }
    std::shared_ptr<model::Skills> cannedSkills() const { return cannedSkills_; }
    std::shared_ptr<model::PlayData> cannedPlayData() const { return cannedPlayData_; }

    // Waits (bounded) until every byte sent either way between these client sockets and their
    // connections here has reached the receiver's queue, so that the next read finds it. The fixture
    // calls it around every engine step; it never sleeps.
    void settle(const std::vector<int>& clientSockets) const;
    // Waits (bounded) until the peer's close (FIN) or reset (RST) has reached this socket.
    static void waitPeerClosed(int fd, bool reset);

private:
    struct Connection {
        int id = 0;
        int fd = -1;
        std::string in;   // wire bytes not yet framed
        std::string out;  // wire bytes not yet sent
        std::string key;  // from its last "Register"
        int highestMid = -1;
        int peerPort = 0;
    };

    void openListener(bool listening, int backlog);
    void acceptWaiting();
    void readAll(Connection& connection);
    void frameAll(Connection& connection);
    void handle(Connection& connection, const std::shared_ptr<model::Command>& command);
    void runScript(const model::Command& command);
    void flush(Connection& connection);
    void drop(Connection& connection, bool reset);
    Connection* find(const std::string& to);
    const Connection* find(const std::string& to) const;
    void relay(const std::string& from, const std::string& command, std::shared_ptr<model::GameObject> payload);

    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    std::vector<std::unique_ptr<Connection>> connections_;
    int accepted_ = 0;
    std::vector<Received> log_;
    bool acceptAndClose_ = false;
    bool byteByByte_ = false;
    bool silent_ = false;
    bool singleClient_ = false;

    std::map<std::string, std::shared_ptr<model::Player>> snapshots_;
    std::map<std::string, std::vector<std::string>> waiting_;  // match key -> client keys
    std::map<std::string, std::string> partners_;
    std::map<std::string, std::vector<Answer>> answers_;
    std::shared_ptr<model::Player> cannedPlayer_;
    std::shared_ptr<model::Skills> cannedSkills_;
    std::shared_ptr<model::PlayData> cannedPlayData_;
};

}  // namespace testing_support
