/*
 * Tests the download client by running its updates on the test thread until an observer has
 * reported or a state is reached. Downloads land in a temporary directory, so the tests can
 * compare the file before and after good, unchanged, cut-off and failing replies. A download is
 * looked up by its key, through which its state, socket, retry delay and error count can be
 * inspected. Failures are retried after a wait, and a download may be set to stop the whole client
 * when it finally fails.
 */
#include "net/QFHttpClient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "util/Md5.h"

using testing_support::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

class QFHttpClientTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Must be set before a download is added, because file names are relative to this
        // directory.
        engine::FileUtils::getInstance().setWritablePath(writable.path());
        client = new QFHttpClient();
        client->addNetworkErrorObserver([this](int, std::string text) { networkErrors.push_back(text); });
    }
    void TearDown() override {
        // Stopped before release because a running client is scheduled for update and its
        // observers point into this fixture.
        client->stop();
        client->release();
        EngineFixture::TearDown();
    }

    std::string url(const std::string& path) const { return server.url(path); }

    // Runs updates until `done` holds, waiting for data before each; false when it never did.
    bool drive(const std::function<bool()>& done, int maxUpdates = 2000) {
        for (int i = 0; i < maxUpdates; ++i) {
            // Checks before updating, so no extra update runs once the condition holds. The retry
            // test relies on this to count its passes exactly.
            if (done()) return true;
            client->waitForActivity(200);
            client->update(0.05f);
        }
        // The last update may have met the condition after the check at the top of the loop.
        return done();
    }

    void observe(const std::string& key) {
        // A download that has finally failed reports here too, so a new entry alone does not mean
        // success; the tests check the path or the state as well.
        client->addCompletedObserver(key, [this](int, std::string path) { completions.push_back(path); });
    }

    LoopbackHttpServer server;
    testing_support::TempDir writable;
    QFHttpClient* client = nullptr;
    std::vector<std::string> completions;
    std::vector<std::string> networkErrors;
};

}  // namespace

TEST_F(QFHttpClientTest, DownloadsIntoTheWritableDirectoryWithTheLocalDigest) {
    server.queueReply(Reply::ok("new body"));
    ::mkdir(writable.file("dl").c_str(), 0755);
    writable.write("dl/a.txt", "old body");
    observe("a");
    client->start();
    // After the address, key and file name, the first flag stops the client on a final error and
    // the second forces a reload of a completed download.
    client->addResource(url("/files/a.txt"), "a", "dl/a.txt", false, false);
    ASSERT_TRUE(drive([&] { return !completions.empty(); }));
    EXPECT_EQ(completions, (std::vector<std::string>{writable.file("dl/a.txt")}));
    EXPECT_EQ(writable.read("dl/a.txt"), "new body");
    EXPECT_EQ(client->getResource("a")->state, QFResource::kCompleted);

    const std::string raw = server.requests()[0].raw;
    // The digest sent is that of the file as it was before the download. By now the file holds the
    // new body, so the old text is repeated here to compute it.
    const std::string old = "old body";
    EXPECT_EQ(raw,
              "GET /files/a.txt HTTP/1.1\r\nConnection: Close\r\nUser-Agent: Mozilla/4.0\r\nIf-None-Match: " +
                  md5Hex(old.data(), old.size()) + "\r\nHOST: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\n\r\n");

    // Completed downloads start again only when reloaded.
    client->addResource(url("/files/a.txt"), "a", "dl/a.txt", false, false);
    EXPECT_EQ(client->getResource("a")->state, QFResource::kCompleted);
    client->addResource(url("/files/a.txt"), "a", "dl/a.txt", false, true);
    // The reload puts the download back to waiting at once, before any further update has run.
    EXPECT_EQ(client->getResource("a")->state, QFResource::kWaiting);
}

TEST_F(QFHttpClientTest, NotModifiedCompletesWithoutTouchingTheFile) {
    server.queueReply(Reply::withStatus(304));
    writable.write("b.txt", "kept");
    struct stat before {};
    ::stat(writable.file("b.txt").c_str(), &before);
    observe("b.txt");
    client->start();
    client->addResource(url("/b.txt"), "b.txt", "", false, false);
    ASSERT_TRUE(drive([&] { return !completions.empty(); }));
    EXPECT_EQ(completions[0], writable.file("b.txt"));
    EXPECT_EQ(writable.read("b.txt"), "kept");
    struct stat after {};
    ::stat(writable.file("b.txt").c_str(), &after);
    // Compares inode numbers, because equal contents alone would not reveal a file that was
    // replaced by an identical copy.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(client->getResource("b.txt")->state, QFResource::kCompleted);
}

// Three replies to one download. The first ends after 100 of 3000 bytes and the second has no
// length, which is a failure here, unlike in OrnHttpClient. The third spells the length header in
// mixed case and is accepted. The old file must survive the first two.
TEST_F(QFHttpClientTest, BadRepliesKeepTheOldFileAndLowerCaseLengthsAreRead) {
    Reply cut = Reply::ok(std::string(3000, 'x'));
    cut.closeAfterBodyBytes = 100;
    Reply noLength = Reply::ok("no length");
    noLength.lengthHeader = "";
    Reply lower = Reply::ok("lower");
    lower.lengthHeader = "content-LENGTH";
    server.queueReply(cut);
    server.queueReply(noLength);
    server.queueReply(lower);
    writable.write("c.txt", "old");
    observe("c.txt");
    client->start();
    client->addResource(url("/c.txt"), "c.txt", "", false, false);
    // Two requests alone would not be enough, since the second reply could still be on its way.
    // The closed socket shows that the client is done with it.
    ASSERT_TRUE(
        drive([&] { return server.requestCount() == 2 && client->getResource("c.txt")->socket < 0; }));
    EXPECT_EQ(writable.read("c.txt"), "old");
    EXPECT_TRUE(completions.empty());
    ASSERT_TRUE(drive([&] { return !completions.empty(); }));
    EXPECT_EQ(writable.read("c.txt"), "lower");
}

// The first attempt and three retries make 4 requests. The completed observer is then called once,
// and as this download does not stop on error, the client goes on running and no network error is
// posted.
TEST_F(QFHttpClientTest, FourFailuresMarkTheDownloadFailed) {
    server.setDefaultReply(Reply::withStatus(500));
    observe("d");
    client->start();
    client->addResource(url("/d"), "d", "", false, false);
    ASSERT_TRUE(drive([&] { return !completions.empty(); }));
    EXPECT_EQ(completions, (std::vector<std::string>{""}));
    EXPECT_EQ(client->getResource("d")->state, QFResource::kFailed);
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_TRUE(networkErrors.empty());
    EXPECT_TRUE(client->isRunning());
}

TEST_F(QFHttpClientTest, RetriesWaitTwoHundredPasses) {
    server.setDefaultReply(Reply::withStatus(500));
    client->start();
    client->addResource(url("/e"), "e", "", false, false);
    // The delay becomes positive in the pass that handles the failure, and drive returns before
    // another update, so the count below starts from that pass.
    ASSERT_TRUE(drive([&] { return server.requestCount() == 1 && client->getResource("e")->delay > 0; }));
    // The pass that failed counts as the first of the wait.
    for (int i = 1; i < QFHttpClient::kRetryDelayPasses; ++i) client->update(0.05f);
    // The loop ran one update fewer than kRetryDelayPasses, 199 for a wait of 200, so the wait is
    // just used up and the download has not started again.
    EXPECT_EQ(client->getResource("e")->state, QFResource::kWaiting);
    client->update(0.05f);
    // A single update takes the download from waiting through connecting and sending to receiving.
    EXPECT_EQ(client->getResource("e")->state, QFResource::kReceiving);
}

// With the stop flag the final failure takes a different path: the network error observer gets the
// download's key, the completed observer hears nothing, and the client leaves the scheduler with
// the download's error count back at 0.
TEST_F(QFHttpClientTest, StopOnErrorStopsTheClientAndPostsNetworkError) {
    server.setDefaultReply(Reply::withStatus(500));
    observe("f");
    client->start();
    client->addResource(url("/f"), "f", "", true, false);
    ASSERT_TRUE(drive([&] { return !networkErrors.empty(); }));
    EXPECT_EQ(networkErrors, (std::vector<std::string>{"f"}));
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(client->isRunning());
    EXPECT_FALSE(director()->getScheduler()->isScheduled(schedule_selector(QFHttpClient::update), client));
    EXPECT_EQ(client->getResource("f")->errorCount, 0);
}

// A refused download is not stored at all, so looking up its key gives null. The four cases are a
// line break in the address, a file name that leaves the directory, an absolute file name, and an
// address with no path after the host.
TEST_F(QFHttpClientTest, UnsafeAddressesAndFileNamesAreRefused) {
    client->addResource("http://h/a\r\nX: 1", "g", "g.txt", false, false);
    client->addResource("http://h/a", "h", "../h.txt", false, false);
    client->addResource("http://h/a", "i", "/tmp/i.txt", false, false);
    client->addResource("http://nohost", "j", "j.txt", false, false);
    for (const char* key : {"g", "h", "i", "j"}) EXPECT_EQ(client->getResource(key), nullptr) << key;
}
