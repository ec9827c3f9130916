/*
 * Asks the shared resource centre for files by name and checks that the callback has run by the
 * time loadResource returns. Both tests write their files into the data directory, which SetUp
 * hands over as the search path, so a found file is answered with its full path there. Neither
 * test ticks the centre or makes a pass, so an answer that waited for one would fail the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "net/QFResourceCenter.h"
#include "tests/support/SaveDirFixture.h"

namespace {

struct Answer {
    std::string path;
    int error;
    bool updated;
};

class SharedResourceCenterTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        engine::FileUtils::getInstance().setSearchPaths({data.path()});
    }
};

TEST_F(SharedResourceCenterTest, OneFileIsAnsweredBeforeLoadResourceReturns) {
    data.write("var/i18/Localizable.strings", "x");
    std::vector<Answer> answers;
    auto record = [&answers](const std::string& path, int error, bool updated) {
        answers.push_back({path, error, updated});
    };
    QFResourceCenter* centre = QFResourceCenter::sharedInstance();
    centre->loadResource("var/i18/Localizable.strings", 2, record, nullptr);
    centre->loadResource("amf/missing.amf", 1, record, centre);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].path, data.file("var/i18/Localizable.strings"));
    EXPECT_EQ(answers[0].error, 0);
    EXPECT_FALSE(answers[0].updated);
    // The search finds nothing; the answer is still immediate, and the caller checks the path.
    EXPECT_EQ(answers[1].path, "");
    EXPECT_EQ(answers[1].error, 0);
    // A load without a callback has nobody to answer and must simply return.
    centre->loadResource("var/i18/Localizable.strings", 1, nullptr, nullptr);
}

TEST_F(SharedResourceCenterTest, ACallbackMayAskForMoreFiles) {
    data.write("a.png", "a");
    data.write("b.png", "b");
    std::vector<std::string> paths;
    QFResourceCenter* centre = QFResourceCenter::sharedInstance();
    centre->loadResource(
        "a.png", 1,
        [&](const std::string& path, int, bool) {
            // The outer path is recorded before the nested load starts, so a.png comes first, and
            // b.png must be in the list before the outer call returns.
            paths.push_back(path);
            centre->loadResource(
                "b.png", 1, [&](const std::string& inner, int, bool) { paths.push_back(inner); }, nullptr);
        },
        nullptr);
    EXPECT_EQ(paths, (std::vector<std::string>{data.file("a.png"), data.file("b.png")}));
}

}  // namespace
