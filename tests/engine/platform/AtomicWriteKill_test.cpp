// Both atomic writer forms killed with SIGKILL in a forked child, as a phone kills an app: the target
// is always the old or the new contents, at most one temporary file is left, and the next write or
// sweep removes it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/PlatformFixture.h"

namespace {

using engine::AtomicFileWriter;
using engine::FileUtils;
namespace fs = std::filesystem;

constexpr unsigned kSeed = 40;
constexpr int kKills = 50;
constexpr std::size_t kFileSize = 1 << 20;
constexpr std::size_t kPieces = 16;
const char kTarget[] = "download.bin";

// A forked child that runs `body` until it is killed. The child reports progress with one byte each and,
// in lockstep mode, waits for the parent's answer before it goes on.
class Child {
public:
    template <typename Body>
    explicit Child(Body body) {
        int report[2];
        int answer[2];
        if (::pipe(report) != 0 || ::pipe(answer) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(answer[1]);
            reportFd_ = report[1];
            answerFd_ = answer[0];
            body(*this);
            ::_exit(3);  // a body only returns on failure
        }
        ::close(report[1]);
        ::close(answer[0]);
        reportFd_ = report[0];
        answerFd_ = answer[1];
    }
    ~Child() {
        killNow();
        ::close(reportFd_);
        ::close(answerFd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // In the child.
    void report() {
        const char byte = 1;
        if (::write(reportFd_, &byte, 1) != 1) ::_exit(4);
    }
    void reportAndWait() {
        report();
        char byte;
        if (::read(answerFd_, &byte, 1) != 1) ::_exit(4);
    }

    // In the parent. False when the child ended before reporting.
    bool awaitReport() {
        char byte;
        return ::read(reportFd_, &byte, 1) == 1;
    }
    void answer() {
        const char byte = 1;
        ASSERT_EQ(::write(answerFd_, &byte, 1), 1);
    }
    // True when the child died of this kill (not of a failure of its own before it).
    bool killNow() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        pid_t reaped = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return reaped > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int reportFd_ = -1;
    int answerFd_ = -1;
};

class AtomicWriteKill : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        target = data.file(kTarget);
        for (std::size_t i = 0; i < 2; ++i) {
            contents[i].resize(kFileSize);
            for (std::size_t at = 0; at < kFileSize; ++at)
                contents[i][at] = static_cast<char>((at * 131 + i * 7 + at / 4096) & 0xff);
        }
    }

    std::string readTarget() const {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names in the directory other than the target.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data.path()))
            if (entry.path().filename() != kTarget) names.push_back(entry.path().filename());
        return names;
    }

    std::string trace(int kill) const {
        return "seed " + std::to_string(kSeed) + ", kill " + std::to_string(kill);
    }

    std::string target;
    std::string contents[2];
};

TEST_F(AtomicWriteKill, WholeWritesKilledAtRandomMoments) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, contents[0]));
    std::mt19937 random(kSeed);
    // Up to a few whole writes of busy waiting after a report, so kills land anywhere in a write.
    std::uniform_int_distribution<int> completedWrites(0, 2);
    std::uniform_int_distribution<unsigned long> spins(0, 3000000);
    int leftBehind = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(trace(kill));
        Child child([&](Child& self) {
            for (std::size_t n = 1;; ++n) {
                if (!FileUtils::writeFileAtomically(target, contents[n % 2])) return;
                self.report();
            }
        });
        ASSERT_TRUE(child.started());
        for (int write = completedWrites(random); write > 0; --write) ASSERT_TRUE(child.awaitReport());
        for (volatile unsigned long spin = spins(random); spin > 0; spin = spin - 1) {
        }
        ASSERT_TRUE(child.killNow());

        const std::string now = readTarget();
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << "target of " << now.size() << " bytes";
        const std::vector<std::string> left = leftovers();
        ASSERT_LE(left.size(), 1u) << testing::PrintToString(left);
        if (!left.empty()) {
            EXPECT_EQ(left[0], std::string(kTarget) + ".tmp-0");
            ++leftBehind;
        }
    }
    RecordProperty("kills_that_left_a_temporary_file", leftBehind);

    ASSERT_TRUE(FileUtils::writeFileAtomically(target, contents[1]));
    EXPECT_EQ(readTarget(), contents[1]);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(AtomicWriteKill, StreamedDownloadsKilledBetweenPieces) {
    ASSERT_TRUE(FileUtils::writeFileAtomically(target, contents[1]));
    const std::string* committed = &contents[1];
    // Each stream reports once opened, after each piece and once committed, and waits after each report.
    constexpr int kStepsPerStream = 1 + kPieces + 1;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> killStep(0, 2 * kStepsPerStream - 1);
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(trace(kill));
        Child child([&](Child& self) {
            for (std::size_t n = 0;; ++n) {
                const std::string& bytes = contents[n % 2];
                AtomicFileWriter writer(target);
                self.reportAndWait();
                const std::size_t piece = bytes.size() / kPieces;
                for (std::size_t at = 0; at < bytes.size(); at += piece) {
                    if (!writer.write(bytes.data() + at, piece)) return;
                    self.reportAndWait();
                }
                if (!writer.commit()) return;
                self.reportAndWait();
            }
        });
        ASSERT_TRUE(child.started());
        const int last = killStep(random);
        for (int step = 0; step <= last; ++step) {
            ASSERT_TRUE(child.awaitReport());
            if (step % kStepsPerStream == kStepsPerStream - 1)
                committed = &contents[step / kStepsPerStream % 2];
            if (step < last) child.answer();
        }
        ASSERT_TRUE(child.killNow());

        EXPECT_EQ(readTarget(), *committed);
        const bool streamOpen = last % kStepsPerStream != kStepsPerStream - 1;
        EXPECT_EQ(leftovers(), streamOpen ? std::vector<std::string>{std::string(kTarget) + ".tmp-0"}
                                          : std::vector<std::string>{});
    }

    // A stream killed with its file open, then the start-up sweep.
    {
        Child child([&](Child& self) {
            AtomicFileWriter writer(target);
            writer.write(contents[0].data(), kFileSize / 2);
            self.reportAndWait();
        });
        ASSERT_TRUE(child.awaitReport());
        ASSERT_TRUE(child.killNow());
    }
    ASSERT_EQ(leftovers().size(), 1u);
    files().setWritablePath(data.path());
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(readTarget(), *committed);
}

}  // namespace
