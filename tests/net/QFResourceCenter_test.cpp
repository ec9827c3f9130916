/*
 * Drives a resource centre by hand against a loopback server: a manifest names files and digests,
 * passes fetch them, and ticks deliver waiting answers and drop replaced textures. The first tests
 * need no server and check address parsing, name forms and file digests. The later ones share the
 * fixture's server, local directory and centre, and those that fetch set the replies first, then
 * load a manifest or add a waiting load, then drive passes until the state or a file shows the
 * result. Only the last test starts the centre's own thread.
 */
#include "net/QFResourceCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "net/NetUtil.h"
#include "tests/net/ResourceCenterFixture.h"
#include "tests/support/ImageFiles.h"

using testing_support::LoopbackHttpServer;
using testing_support::ResourceCenterTest;
using testing_support::TempDir;

namespace {

using Reply = LoopbackHttpServer::Reply;

// Serves fixed bodies by path; anything else is 404.
std::function<Reply(const LoopbackHttpServer::Request&)> serving(std::map<std::string, Reply> files) {
    // The map is captured by copy because the handler runs after serving() has returned. Lookup is
    // by the exact request path, so the keys must include the /res base path that the fixture
    // configures.
    return [files](const LoopbackHttpServer::Request& request) {
        auto found = files.find(request.path);
        return found == files.end() ? Reply::withStatus(404) : found->second;
    };
}

}  // namespace

// ---------------------------------------------------------------- configuration and names

TEST(QFResourceCenterInit, AddressesSetHostPortAndBasePath) {
    struct Case {
        const char* address;
        const char* host;
        int port;
        const char* base;
    } cases[] = {
        {"http://host/res", "host", 80, "/res/"},
        {"host/res/", "host", 80, "/res/"},
        {"http://host:8080/a/b", "host", 8080, "/a/b/"},
        {"10.0.0.2:81/", "10.0.0.2", 81, "/"},
    };
    TempDir local;
    for (const Case& c : cases) {
        // Retained holds its own reference, so the release on the next line gives up the one from
        // new and leaves Retained to free the centre at the end of each round.
        engine::Retained<QFResourceCenter> center(new QFResourceCenter());
        center->release();
        // Starting from kReady makes the later kConfigured check meaningful: it passes only if
        // init itself moved the state.
        center->setState(QFResourceCenter::kReady);
        center->init(c.address, local.path() + "store");
        EXPECT_EQ(center->getHost(), c.host) << c.address;
        EXPECT_EQ(center->getPort(), c.port) << c.address;
        EXPECT_EQ(center->getBasePath(), c.base) << c.address;
        EXPECT_EQ(center->getState(), QFResourceCenter::kConfigured) << c.address;
        EXPECT_EQ(center->getLocalDirectory(), local.path() + "store/");
    }
}

TEST(QFResourceCenterInit, AddressesWithoutSlashOrWithControlCharactersChangeNothing) {
    TempDir local;
    // The first two addresses have no slash after the host, the next two carry line breaks that
    // would otherwise end up inside request headers, and the last has a port that is not a number.
    for (const char* address :
         {"http://hostonly", "host:80", "http://ho\r\nst/res", "host/re\ns", "host:x/res"}) {
        engine::Retained<QFResourceCenter> center(new QFResourceCenter());
        center->release();
        // A good address and a later state go in first, so that a refused init can be seen to
        // leave the host, the base path and the state alone.
        center->init("http://first/base", local.path());
        center->setState(QFResourceCenter::kReady);
        center->init(address, local.path());
        EXPECT_EQ(center->getHost(), "first") << address;
        EXPECT_EQ(center->getBasePath(), "/base/") << address;
        EXPECT_EQ(center->getState(), QFResourceCenter::kReady) << address;
    }
}

TEST(QFResourceCenterNames, I5NamesAndTheirPlainForms) {
    // A name counts as i5 only when its last directory is exactly "i5", which is why
    // "ui/xi5/bg.png" does not. Passing true removes that directory and false inserts it before
    // the file name. A name already in the wanted form comes back unchanged, so "ui/i5/bg.png"
    // does not gain a second "i5/".
    struct Case {
        const char* name;
        bool i5;
        const char* plain;
        const char* tall;
    } cases[] = {
        {"ui/bg.png", false, "ui/bg.png", "ui/i5/bg.png"},
        {"bg.png", false, "bg.png", "i5/bg.png"},
        {"ui/i5/bg.png", true, "ui/bg.png", "ui/i5/bg.png"},
        {"i5/bg.png", true, "bg.png", "i5/bg.png"},
        {"a/b/i5/c.png", true, "a/b/c.png", "a/b/i5/c.png"},
        {"ui/xi5/bg.png", false, "ui/xi5/bg.png", "ui/xi5/i5/bg.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QFResourceCenter::isI5FileName(c.name), c.i5) << c.name;
        EXPECT_EQ(QFResourceCenter::chargeI5FileName(c.name, true), c.plain) << c.name;
        EXPECT_EQ(QFResourceCenter::chargeI5FileName(c.name, false), c.tall) << c.name;
    }
}

TEST(FileMd5, DigestOfAFileAndOfNoFile) {
    TempDir dir;
    dir.write("abc", "abc");
    EXPECT_EQ(file_md5(dir.file("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The larger file has no digest written out; reading it from disk must give the same result as
    // hashing the same 5000 bytes in memory.
    std::string big(5000, 'x');
    dir.write("big", big);
    EXPECT_EQ(file_md5(dir.file("big")), md5Hex(big.data(), big.size()));
    EXPECT_EQ(file_md5(dir.file("missing")), "");
}

// ---------------------------------------------------------------- the manifest

TEST_F(ResourceCenterTest, ManifestNeededListIgnoresIndicesPastTheEntries) {
    const std::string d1(32, 'a'), d2(32, 'b');
    // needFile points at entries by position, counted from 0. Here 0 and 1 give a.png and b.png,
    // and 7 lies past the two entries, so it is skipped without losing the others.
    loadManifest("a.png " + d1 + "\nb.png " + d2 + "\nneedFile 0 1 7\n");
    EXPECT_EQ(center->getNeededList(), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(center->getManifest().at("a.png"), d1);
    EXPECT_EQ(center->getState(), QFResourceCenter::kFetchingNeeded);
}

TEST_F(ResourceCenterTest, ManifestEntersTheI5FormOfAPlainName) {
    const std::string d1(32, '1'), d2(32, '2');
    // Indices 1 and 2 point at i5 names, so of the three listed only index 0 reaches the
    // background list.
    loadManifest("ui/bg.png " + d1 + "\nui/i5/bg.png " + d2 + "\nui/i5/only.png " + d2 +
                 "\ndownasyoucan 0 1 2\n");
    auto manifest = center->getManifest();
    EXPECT_EQ(manifest.at("ui/bg.png"), d1);
    // The device's form wins: the tall name listed later does not replace it.
    EXPECT_EQ(manifest.at("ui/i5/bg.png"), d1);
    EXPECT_EQ(manifest.at("ui/i5/only.png"), d2);
    // i5 names never enter the lists.
    EXPECT_EQ(center->getBackgroundList(), (std::vector<std::string>{"ui/bg.png"}));
}

TEST_F(ResourceCenterTest, ManifestWithTallDeviceEntersThePlainFormOfAnI5Name) {
    // The flag is static and outlives this centre; the fixture puts it back to false in SetUp and
    // TearDown, so other fixture tests are not affected.
    QFResourceCenter::s_isI5 = true;
    const std::string d1(32, '1');
    loadManifest("ui/i5/bg.png " + d1 + "\n");
    EXPECT_EQ(center->getManifest().at("ui/bg.png"), d1);
}

TEST_F(ResourceCenterTest, ManifestRefusesUnsafeLinesButKeepsTheirIndices) {
    const std::string d(32, 'c');
    const std::string lines[] = {
        "../x.png " + d,                                     // 0: leaves the directory
        "/x.png " + d,                                       // 1: absolute
        "a\\b " + d,                                         // 2: backslash
        "C:x.png " + d,                                      // 3: drive
        "ok.png 1234",                                       // 4: not a digest
        "ok2.png " + std::string(32, 'g'),                   // 5: not hexadecimal
        std::string(1100, 'n') + ".png " + d,                // 6: line too long
        "good.png " + d.substr(0, 16) + "ABCDEF0123456789",  // 7: upper case is fine
    };
    // The comment and the blank line take no index, while each refused line still does. That is
    // how index 7 reaches good.png; if refused lines were not counted, the indices sent by the
    // server would point at the wrong files.
    std::string text = "# comment\n\n";
    for (const std::string& line : lines) text += line + "\n";
    // This line ends in a carriage return as well, which must not spoil the last index, the only
    // one that leads to an accepted entry.
    text += "needFile 0 1 2 3 4 5 6 7\r\n";
    loadManifest(text);
    EXPECT_EQ(center->getNeededList(), (std::vector<std::string>{"good.png"}));
    auto manifest = center->getManifest();
    EXPECT_EQ(manifest.size(), 2u);  // good.png and its i5 form
    // The digest is stored in lower case, the form file_md5 returns, so that the two can be
    // compared as plain text.
    EXPECT_EQ(manifest.at("good.png"), d.substr(0, 16) + "abcdef0123456789");
    EXPECT_TRUE(logs().mentions("manifest line"));
}

TEST_F(ResourceCenterTest, UnsafeNamesFromTheServerNeverTouchFilesOutside) {
    const std::string body = "evil";
    // The server would answer any request with a body that matches the listed digest, so neither a
    // 404 nor a digest check can hide a missing name check.
    server.setDefaultReply(Reply::ok(body));
    const std::string outside = local.path() + "../netres-outside.png";
    loadManifest("../netres-outside.png " + md5Of(body) + "\n" + outside + " " + md5Of(body) +
                 "\nneedFile 0 1\n");
    // With both lines refused the needed list is empty, so the centre becomes ready without asking
    // for anything.
    EXPECT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(outside));
}

// ---------------------------------------------------------------- fetching

TEST_F(ResourceCenterTest, NeededFilesAreFetchedWithTheLocalDigestThenReady) {
    // The three files cover the possible cases: a.png exists with other contents, b.png does not
    // exist, and c.png already matches its digest. Only the first two may cause a request.
    const std::string newA = "new contents of a", newB = "contents of b";
    local.write("a.png", "old a");
    local.write("c.png", "current c");
    server.setHandler(serving({{"/res/a.png", Reply::ok(newA)}, {"/res/b.png", Reply::ok(newB)}}));
    loadManifest("a.png " + md5Of(newA) + "\nb.png " + md5Of(newB) + "\nc.png " + md5Of("current c") +
                 "\nneedFile 0 1 2\n");

    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), newA);
    EXPECT_EQ(local.read("b.png"), newB);
    EXPECT_EQ(server.requestCount(), 2u);  // c.png is current

    auto a = requestsFor("/res/a.png");
    ASSERT_EQ(a.size(), 1u);
    // The digest of the file on disk, not the one from the manifest, goes into the header, so the
    // server can answer 304 if it holds the same bytes. b.png has no local file and therefore
    // sends no such header.
    EXPECT_EQ(a[0].header("If-None-Match"), md5Of("old a"));
    const std::string raw = a[0].raw;
    EXPECT_EQ(
        raw.rfind("GET /res/a.png HTTP/1.1\r\nConnection: Keep-Alive\r\nUser-Agent: Mozilla/4.0\r\n", 0), 0u);
    // HOST must be the last header, with the port included, and be followed directly by the empty
    // line that ends the request.
    EXPECT_NE(raw.find("\r\nHOST: 127.0.0.1:" + std::to_string(server.port()) + "\r\n\r\n"),
              std::string::npos);
    auto b = requestsFor("/res/b.png");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_FALSE(b[0].hasHeader("If-None-Match"));

    // Installed digests are remembered: nothing is fetched again.
    for (int i = 0; i < 3; ++i) center->pass();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(ResourceCenterTest, NotModifiedIsASuccessThatWritesNothing) {
    local.write("a.png", "local a");
    // The local digest differs from the manifest's, so a request does go out. A 304 brings no
    // body, so there is nothing to compare with the manifest and the local bytes have to stay.
    server.setDefaultReply(Reply::withStatus(304));
    loadManifest("a.png " + md5Of("server a") + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), "local a");
    // The local digest now stands for the name, so it is not asked for again.
    EXPECT_EQ(center->getManifest().at("a.png"), md5Of("local a"));
    for (int i = 0; i < 3; ++i) center->pass();
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ResourceCenterTest, LengthHeaderIsNeededButMatchedInAnyCase) {
    const std::string body = "fresh";
    // The first reply has no length header and counts as a failed attempt; the retry then takes
    // the second queued reply, whose lower-case header is accepted. That makes two requests in
    // total.
    Reply noLength = Reply::ok(body);
    noLength.lengthHeader = "";
    Reply lowerCase = Reply::ok(body);
    lowerCase.lengthHeader = "content-length";
    server.queueReply(noLength);
    server.queueReply(lowerCase);
    local.write("a.png", "old");
    loadManifest("a.png " + md5Of(body) + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), body);
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_TRUE(logs().mentions("no usable Content-Length"));
}

TEST_F(ResourceCenterTest, OversizedRepliesAreRefused) {
    Reply longHeader = Reply::ok("x");
    longHeader.headers = {{"X-Padding", std::string(netutil::kMaxHeaderBytes + 2000, 'p')}};
    Reply tooBig = Reply::ok("x");
    // The automatic length header is switched off so that the false one below stands alone. The
    // body is a single byte, so the refusal must come from the announced length and not from the
    // amount received.
    tooBig.lengthHeader = "";
    tooBig.headers = {{"Content-Length", std::to_string(netutil::kMaxBodyBytes + 1)}};
    server.queueReply(longHeader);
    server.queueReply(tooBig);
    // Once the two queued replies are used up, the remaining attempts get 404, which uses up the
    // limit and lets the centre become ready.
    server.setDefaultReply(Reply::withStatus(404));
    local.write("a.png", "old");
    loadManifest("a.png " + md5Of("x") + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), "old");
    EXPECT_TRUE(logs().mentions("reply header too long"));
    EXPECT_TRUE(logs().mentions("no usable Content-Length"));
}

TEST_F(ResourceCenterTest, ABodyThatDoesNotMatchTheManifestKeepsTheOldFile) {
    const std::string good = "the real file";
    server.setDefaultReply(Reply::ok("a lying body"));
    local.write("a.png", "old");
    loadManifest("a.png " + md5Of(good) + "\nneedFile 0\n");
    // It is tried a few times and then left for the next manifest, so start-up is not held up.
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), "old");
    // The count must match exactly: fewer requests would mean giving up too soon, and more would
    // mean that the file is still being asked for after the limit.
    EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(QFResourceCenter::kMaxFailedAttempts));
    EXPECT_TRUE(logs().mentions("does not match the manifest"));

    // A fresh manifest tries again, and a matching body replaces the file.
    server.setDefaultReply(Reply::ok(good));
    loadManifest("a.png " + md5Of(good) + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), good);
}

TEST_F(ResourceCenterTest, AServerThatClosesEarlyKeepsTheOldFile) {
    const std::string body(4000, 'z');
    Reply cut = Reply::ok(body);
    // The connection closes after 1500 of 4000 body bytes, so what has arrived is incomplete and
    // must not replace the old file.
    cut.closeAfterBodyBytes = 1500;
    server.setDefaultReply(cut);
    local.write("a.png", "old");
    loadManifest("a.png " + md5Of(body) + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), "old");

    // A reply that arrives in pieces over several passes is installed whole.
    Reply pieces = Reply::ok(body);
    pieces.chunks = {10, 1000, 7};
    pieces.chunkDelaySeconds = 0.02;
    server.setDefaultReply(pieces);
    // The file used up its attempts in the first half, so the manifest has to be loaded again
    // before it is requested once more.
    loadManifest("a.png " + md5Of(body) + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), body);
}

TEST_F(ResourceCenterTest, BackgroundWorkUsesTwoWorkersAndTheTallVariant) {
    QFResourceCenter::s_isI5 = true;
    // No reply ever comes, so each worker stays busy with its first request. The number of
    // requests the server sees is then the number of workers.
    server.setDefaultReply(Reply::never());
    std::string text;
    for (int i = 0; i < 4; ++i) text += "f" + std::to_string(i) + ".png " + std::string(32, 'a') + "\n";
    text += "i5/f0.png " + std::string(32, 'b') + "\ndownasyoucan 0 1 2 3\n";
    loadManifest(text);
    center->pass();  // nothing needed: ready
    ASSERT_EQ(center->getState(), QFResourceCenter::kReady);
    center->pass();
    // The server records requests in its own time, so the test waits for both to arrive. The two
    // passes that follow would send a third request if another worker were free.
    ASSERT_TRUE(server.waitForRequests(2, 5.0));
    center->pass();
    center->pass();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    std::set<std::string> paths{requests[0].path, requests[1].path};
    // f0.png has a tall form on the server, which a tall device asks for.
    EXPECT_EQ(paths, (std::set<std::string>{"/res/i5/f0.png", "/res/f1.png"}));
}

TEST_F(ResourceCenterTest, StartGoesStraightToReadyAndTheManifestComesAfterTheIdleThreshold) {
    center->setState(QFResourceCenter::kStarted);
    center->pass();
    EXPECT_EQ(center->getState(), QFResourceCenter::kReady);
    EXPECT_EQ(server.requestCount(), 0u);

    // A manifest answered with 500 does not stop background work: ready again, asked again later.
    server.setDefaultReply(Reply::withStatus(500));
    // Each round makes idle passes until the count exceeds kIdleThreshold, and the next pass
    // begins the manifest fetch. The second round shows that a failed fetch leads back to waiting
    // and then to exactly one more request.
    for (int round = 1; round <= 2; ++round) {
        while (center->getIdlePasses() <= QFResourceCenter::kIdleThreshold) center->pass();
        center->pass();
        EXPECT_EQ(center->getState(), QFResourceCenter::kFetchingManifest);
        ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
        EXPECT_EQ(requestsFor("/res/md5.txt").size(), static_cast<std::size_t>(round));
    }

    const std::string body = "b contents";
    server.setHandler(serving({{"/res/md5.txt", Reply::ok("b.png " + md5Of(body) + "\nneedFile 0\n")},
                               {"/res/b.png", Reply::ok(body)}}));
    while (center->getIdlePasses() <= QFResourceCenter::kIdleThreshold) center->pass();
    // The state is already kReady when this starts, so waiting for it alone would end before the
    // manifest was even requested. The file's contents are checked as well for that reason.
    ASSERT_TRUE(
        drive([&] { return local.read("b.png") == body && center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(center->getNeededList(), (std::vector<std::string>{"b.png"}));
}

// ---------------------------------------------------------------- loads on the main thread

TEST_F(ResourceCenterTest, ListFormAnswersEveryNameInOrder) {
    local.write("a", "1");
    local.write("b", "2");
    engine::FileUtils::getInstance().addSearchPath(local.path());
    struct Answer {
        std::vector<std::string> paths;
        int before;
        int total;
        int error;
    };
    std::vector<Answer> answers;
    engine::Retained<engine::Node> owner(engine::Node::create());
    // The count is taken before the load and compared afterwards, so a reference to the owner that
    // the load took and did not give back would show up.
    const unsigned ownerCount = owner->retainCount();
    center->loadResource(
        std::vector<std::string>{"a", "b", "missing"}, 1,
        [&](const std::vector<std::string>& paths, int before, int total, int error) {
            answers.push_back({paths, before, total, error});
            // Re-entering the centre from a callback holds no lock.
            center->loadResource(
                "a", 0, [](const std::string&, int, bool) {}, nullptr);
            center->tick();
        },
        owner.get());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].paths, (std::vector<std::string>{local.file("a")}));
    EXPECT_EQ(answers[0].before, 0);
    EXPECT_EQ(answers[0].total, 3);
    EXPECT_EQ(answers[1].paths, (std::vector<std::string>{local.file("a"), local.file("b")}));
    EXPECT_EQ(answers[1].before, 1);
    EXPECT_EQ(answers[1].error, 0);
    // A file that exists nowhere is a failed answer in the list.
    EXPECT_EQ(answers[2].paths.size(), 2u);
    EXPECT_EQ(answers[2].before, 2);
    EXPECT_NE(answers[2].error, 0);
    EXPECT_EQ(owner->retainCount(), ownerCount);

    // An empty list has no name to answer for, so its callback never runs; a caller cannot rely on
    // it as a signal of completion.
    int calls = 0;
    center->loadResource(
        std::vector<std::string>{}, 0, [&](const std::vector<std::string>&, int, int, int) { ++calls; },
        nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(ResourceCenterTest, AReplacedFilesTextureLeavesTheCacheAtTheNextTick) {
    // Both images have to be real PNG data because the cache decodes the first one, and their
    // pixels differ so that the digests differ and the file is fetched.
    const auto png = testing_support::makePngRgba(1, 1, {1, 2, 3, 255});
    const std::string oldPng(png.begin(), png.end());
    const auto png2 = testing_support::makePngRgba(1, 1, {9, 9, 9, 255});
    const std::string newPng(png2.begin(), png2.end());
    local.write("a.png", oldPng);
    auto& cache = engine::TextureCache::getInstance();
    ASSERT_NE(cache.addImage(local.file("a.png")), nullptr);
    server.setDefaultReply(Reply::ok(newPng));
    loadManifest("a.png " + md5Of(newPng) + "\nneedFile 0\n");
    ASSERT_TRUE(drive([&] { return center->getState() == QFResourceCenter::kReady; }));
    EXPECT_EQ(local.read("a.png"), newPng);
    // The thread only queues the name; the main thread's tick drops the texture.
    EXPECT_NE(cache.textureForKey(local.file("a.png")), nullptr);
    center->tick();
    EXPECT_EQ(cache.textureForKey(local.file("a.png")), nullptr);
}

TEST_F(ResourceCenterTest, WaitingLoadsAreAnsweredAtTheTickAndDroppedWithTheirOwner) {
    const std::string body = "c contents";
    server.setHandler(serving({{"/res/c.png", Reply::ok(body)}}));
    // Neither name is on a needed or background list, so it is the waiting load that gets c.png
    // fetched.
    loadManifest("c.png " + md5Of(body) + "\nd.png " + md5Of(body) + "\n");
    std::vector<std::tuple<std::string, int, bool>> answers;
    center->addWaitingLoad("c.png", [&](const std::string& path, int error, bool updated) {
        answers.emplace_back(path, error, updated);
    });
    // The owner is dropped before any pass runs. Its load must then vanish without a call, and the
    // final count of 0 shows that the entry was removed and not just left unanswered.
    auto owner = std::make_shared<int>(0);
    bool goneCalled = false;
    center->addWaitingLoad(
        "d.png", [&](const std::string&, int, bool) { goneCalled = true; }, owner, true);
    owner.reset();
    ASSERT_TRUE(drive([&] { return local.read("c.png") == body; }));
    center->tick();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::get<0>(answers[0]), local.file("c.png"));
    EXPECT_EQ(std::get<1>(answers[0]), 0);
    // The updated flag is true because the file was downloaded for this load; a file found at once
    // on the search path reports false.
    EXPECT_TRUE(std::get<2>(answers[0]));
    EXPECT_FALSE(goneCalled);
    EXPECT_EQ(center->waitingLoadCount(), 0u);
}

TEST_F(ResourceCenterTest, AWaitingLoadGivesUpAfterFourFailedAttempts) {
    server.setDefaultReply(Reply::withStatus(404));
    // Both start values are ones the callback is not expected to deliver: -1 tells the loop that
    // no answer has come, and "unset" differs from the empty path that a failed load reports.
    int error = -1;
    std::string path = "unset";
    center->addWaitingLoad("gone.png", [&](const std::string& p, int e, bool) {
        path = p;
        error = e;
    });
    // Passes only make the attempts; the answer is handed over in tick, so the condition has to
    // tick each time or the loop would run to its bound.
    ASSERT_TRUE(drive([&] {
        center->tick();
        return error != -1;
    }));
    EXPECT_EQ(error, 2);
    EXPECT_EQ(path, "");
    EXPECT_EQ(server.requestCount(), static_cast<std::size_t>(QFResourceCenter::kMaxFailedAttempts));
}

namespace {

// Records what the centre passes in and returns a new node, so a test can check which .ani path
// and texture were used and tell a loaded stage from the null of a missing package.
class FakeStageLoader : public QFResourceCenter::StageLoader {
public:
    engine::Node* loadStage(const std::string& aniPath, engine::Texture2D* texture) override {
        lastAni = aniPath;
        lastTexture = texture;
        return engine::Node::create();
    }
    std::string lastAni;
    engine::Texture2D* lastTexture = nullptr;
};

}  // namespace

TEST_F(ResourceCenterTest, MovieClipPackagesGoThroughTheRegisteredLoader) {
    // This has to come before setStageLoader: the loader is static, and the fixture clears it
    // after each test, so none is registered at this point.
    EXPECT_EQ(center->loadTaxAniNode("clip", true), nullptr);
    EXPECT_TRUE(logs().mentions("no movie-clip loader for clip"));

    const auto png = testing_support::makePngRgba(1, 1, {1, 2, 3, 255});
    local.write("clip.png", std::string(png.begin(), png.end()));
    local.write("clip.ani", "ani");
    engine::FileUtils::getInstance().addSearchPath(local.path());
    auto loader = std::make_shared<FakeStageLoader>();
    QFResourceCenter::setStageLoader(loader);
    auto& cache = engine::TextureCache::getInstance();

    // The second argument decides whether the texture stays cached. With false the loader still
    // receives a texture, but clip.png is gone from the cache afterwards; with true, further down,
    // it remains.
    EXPECT_NE(center->loadQfxAniNode("clip", false), nullptr);
    EXPECT_EQ(loader->lastAni, local.file("clip.ani"));
    EXPECT_NE(loader->lastTexture, nullptr);
    EXPECT_EQ(cache.textureForKey(local.file("clip.png")), nullptr);

    EXPECT_NE(center->loadTaxAniNode("clip", true), nullptr);
    EXPECT_NE(cache.textureForKey(local.file("clip.png")), nullptr);

    engine::Node* delivered = nullptr;
    int calls = 0;
    center->loadTaxAniNode(
        "clip",
        [&](engine::Node* stage) {
            delivered = stage;
            ++calls;
        },
        nullptr);
    // Checking straight after the call, with no tick between, shows that the callback form answers
    // before it returns.
    EXPECT_EQ(calls, 1);
    EXPECT_NE(delivered, nullptr);
    EXPECT_EQ(loader->lastAni, local.file("clip.ani"));

    // delivered still holds the node from the previous load, so finding null afterwards proves
    // that the callback ran for the missing package and was given null.
    center->loadTaxAniNode(
        "nothing", [&](engine::Node* stage) { delivered = stage; }, nullptr);
    EXPECT_EQ(delivered, nullptr);
}

// The one test of the live thread: started explicitly, it makes its passes, and stop joins it.
TEST_F(ResourceCenterTest, TheThreadRunsThePassesUntilStopped) {
    center->setState(QFResourceCenter::kStarted);
    center->start();
    EXPECT_TRUE(center->isStarted());
    // The state is changed by another thread, so the test polls it, with a limit of ten seconds so
    // that a stuck thread fails the check below instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (center->getState() != QFResourceCenter::kReady && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(center->getState(), QFResourceCenter::kReady);
    center->stop();
    EXPECT_FALSE(center->isStarted());
    // Stopping must also take tick off the scheduler, not just end the thread, or the main loop
    // would go on calling it for a stopped centre.
    EXPECT_FALSE(director()->getScheduler()->isScheduled(schedule_selector(QFResourceCenter::tick), center));
}
