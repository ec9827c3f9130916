// The desktop host run as a program: the test card drawn through real GL, screenshots, the
// summary and option errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/platform/Image.h"
#include "tests/host/HostRun.h"
#include "tests/support/GlContext.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::Rgba;

using host_test::HostRun;
using host_test::runHost;

Rgba pixel(const engine::Image* image, int x, int y) {
    uint8_t p[4];
    image->pixelAt(x, y, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

const Rgba kBackground{24, 28, 48, 255};

// The Confirm of the starting-hero choice, which a fresh data directory waits on (the chooser opens
// it at about frame 70).
constexpr const char* kConfirmLine = "1.5 tap 230 50\n";

// Decoded screenshots are autoreleased: the pool is drained when each test ends.
class HostProgram : public ::testing::Test {
protected:
    void SetUp() override { engine::markMainThread(); }
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
    // GoogleTest builds a new fixture for each test, so a data directory in here starts without an
    // account unless the same test has already run the host on it.
    testing_support::TempDir dir;
};

TEST_F(HostProgram, TestCardScreenshotShowsEveryElement) {
    HostRun run = runHost("--scene testcard --frames 5 --data " + dir.file("data") + " --screenshot 5:" +
                          dir.file("card.png") + " --screenshot 2:" + dir.file("early.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("screenshot: frame 5 -> " + dir.file("card.png")), std::string::npos);
    unsigned drawCalls = 0;
    size_t at = run.out.find("draw calls per frame: last ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // 27 is the length of the text searched for, so stoul starts at the first digit and stops at
    // the first character that is none.
    drawCalls = static_cast<unsigned>(std::stoul(run.out.substr(at + 27)));
    EXPECT_GE(drawCalls, 15u) << "layers, bars, sprites, labels and the clipped child";
    EXPECT_NE(run.out.find("files that could not be loaded: 0"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("early.png")));

    engine::Image* card = engine::Image::createWithImageFile(dir.file("card.png"));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->getWidth(), 640);
    ASSERT_EQ(card->getHeight(), 960);
    // Colour bars across the top, 80 pixels each.
    EXPECT_EQ(pixel(card, 40, 40), (Rgba{255, 255, 255, 255}));
    // Bars are counted from 0 and probed in the middle: bar 5 at 5 x 80 + 40 = 440 and bar 6 at
    // 520.
    EXPECT_EQ(pixel(card, 5 * 80 + 40, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(card, 6 * 80 + 40, 40), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(card, 600, 800), kBackground);
    // The sprite (64 pixels square around (96, 240)) arrives upright: red corner top left, blue
    // bottom left, white bottom right.
    EXPECT_EQ(pixel(card, 66, 210), (Rgba{255, 48, 48, 255}));
    // The sprite covers x 64 to 128 and y 208 to 272, so the probes at 66, 126, 210 and 270 stand
    // about two pixels inside its corners. Three different corners tell a flipped or turned
    // picture from an upright one.
    EXPECT_EQ(pixel(card, 66, 270), (Rgba{48, 96, 255, 255}));
    EXPECT_EQ(pixel(card, 126, 270), (Rgba{255, 255, 255, 255}));
    // The atlas frame stored turned shows exactly like the one stored upright.
    int arrowPixels = 0;
    // The first copy is read in a box of 32 x 48 = 1536 pixels, and each pixel is compared with
    // the one 80 to its right. The assertion ends the test at the first difference instead of
    // reporting hundreds.
    for (int y = 216; y < 264; ++y)
        for (int x = 208; x < 240; ++x) {
            ASSERT_EQ(pixel(card, x, y), pixel(card, x + 80, y)) << x << "," << y;
            arrowPixels += pixel(card, x, y) != kBackground;
        }
    // Two empty boxes would match each other too, so more than 300 of the 1536 pixels must differ
    // from the background.
    EXPECT_GT(arrowPixels, 300);
    // The clipped sprite shows its middle but not its corners, which lie outside the diamond.
    EXPECT_NE(pixel(card, 500, 240), kBackground);
    EXPECT_EQ(pixel(card, 440, 180), kBackground);
    // Font labels: light pixels along the first label's row.
    int light = 0;
    // The strip holds 276 x 25 = 6900 pixels. Glyph edges differ with the font rendering, so light
    // pixels are counted instead of compared one by one; the background's red of 24 stays far
    // below the limit of 180.
    for (int y = 355; y < 380; ++y)
        for (int x = 24; x < 300; ++x) light += pixel(card, x, y).r > 180;
    EXPECT_GT(light, 200);
    // The character map's cells (paper colour) around the bottom centre.
    EXPECT_EQ(pixel(card, 222, 880), (Rgba{40, 120, 200, 255}));
    EXPECT_EQ(pixel(card, 203, 882), (Rgba{255, 255, 255, 255})) << "the ink of the 0";
}

TEST_F(HostProgram, DefaultRunBootsTheLibraryOnAFreshCopyOfThePackage) {
    dir.write("confirm.txt", kConfirmLine);
    // No --frames is given, so the default of 600 applies: at 60 frames a second that is the
    // 10.000 simulated seconds expected below, and the 100 ticks come to one for every 6 frames.
    HostRun run = runHost("--data " + dir.file("data") + " --script " + dir.file("confirm.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Each text is searched from the start of the output, so the list proves presence and not
    // order. A leading newline pins a text to the start of a line and a closing one to its end;
    // those that open with a bracket follow a prefix that is not checked.
    for (const char* line : {"data directory: ",
                             "\nframes: 600\n",
                             "\nsimulated seconds: 10.000\n",
                             "\ndesign size: 320 x 480\n",
                             "\nviewport: (0, 0, 640, 960)\n",
                             "\ntouch dispatch: on, ",
                             "\nscheduled selectors: ",
                             "\nrunning actions: ",
                             "\nnodes: ",
                             "\naudio calls: ",
                             "\nlog lines: debug ",
                             "\nlaunch: frame 1, 320 x 480 from 640 x 960, resolution order [], tall no, "
                             "scale 2, 2001.ani copied\n",
                             "\nlayer: InitViewController priority -100000 z 100000\n",
                             "\nlayer: WindowLayer priority -800000 z 800000\n",
                             "\nlayer: TutoLayer priority -1800000 z 1800000 (hidden)\n",
                             "\nlayer: AnimationLayer priority -2201000 z 2199000\n",
                             "\nlayer: DialogLayer priority -2200000 z 2200000\n",
                             "\nlayer: RiLoTopLayer priority -100010000 z 100010000\n",
                             "\nrequest: GameConfigAction.getConfigVersion at frame ",
                             "\nreply: GameConfigAction.getConfigVersion delivered at tick ",
                             "\nrequest: PlayerAction.createPlayerWithHero at frame ",
                             "\nreply: PlayerAction.createPlayerWithHero delivered at tick ",
                             "] start-up: state 26\n",
                             "] start-up: state 32\n",
                             "] start-up: entering the game\n",
                             "\nstart-up: states 1 (frame 1), 4 (frame 1), ",
                             ", 26 (frame ",
                             ", 32 (frame ",
                             "\nstart-up: route login chooser at frame ",
                             "\nstart-up: entering the game at frame ",
                             "\ncredential: stored (protected)\n",
                             "\nconfiguration: version 1100003, 35 sections\n",
                             "\nentered game: yes, tab -1\n",
                             "\nticks: 100\n",
                             "\naudio: playBackgroundMusic sounds/gameinit.mp3"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(run.out.find("warning: touch dispatch is still off"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("no movie-clip loader"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("ended: "), std::string::npos) << run.out;
    // The start-up screen asks for the version, then creates the account on the fresh directory;
    // both replies succeed.
    auto lineAt = [&](size_t at) {
        // substr throws when it starts at npos, so a reply that was not found becomes an empty
        // string. When no newline follows, the count is larger than the rest of the text and
        // substr stops at its end.
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
    };
    const size_t version = run.out.find("reply: GameConfigAction.getConfigVersion delivered");
    const size_t created = run.out.find("reply: PlayerAction.createPlayerWithHero delivered");
    ASSERT_NE(version, std::string::npos) << run.out;
    ASSERT_NE(created, std::string::npos) << run.out;
    EXPECT_LT(version, created) << run.out;
    // The outcome closes the line, and ": success" is 9 characters long. The assertions above make
    // sure that both lines exist, as size() - 9 would wrap round on an empty string.
    for (const std::string& reply : {lineAt(version), lineAt(created)})
        EXPECT_EQ(reply.substr(reply.size() - 9), ": success") << reply;
    EXPECT_NE(run.out.find("data directory: " + dir.file("data") + "/\n"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/zh-en/local_ui.plist")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/var/skill/ani/2001.ani")));

    // A second run on the same directory keeps the clip it finds there.
    HostRun again = runHost("--frames 10 --data " + dir.file("data"));
    ASSERT_EQ(again.exitCode, 0) << again.out;
    EXPECT_NE(again.out.find("2001.ani kept\n"), std::string::npos) << again.out;
}

TEST_F(HostProgram, ARelativeDataDirectoryIsTakenFromTheWorkingDirectory) {
    // runHost changes to this directory in the shell before it starts the program, so
    // RILO_HOST_PROGRAM must not be a path relative to where the tests run.
    HostRun run = runHost("--frames 10 --data relative-data", dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("data directory: " + dir.file("relative-data") + "/\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("file not found"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("cannot read"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("relative-data/zh-en/local_ui.plist")));
}

TEST_F(HostProgram, ATallFrameTakesTheTallDesign) {
    // 720 / 320 = 2.25, and 1280 / 2.25 is about 569, so a design of 320 x 568 nearly fills the
    // frame; 320 x 480 would cover only 1080 of its 1280 rows.
    HostRun run = runHost("--frames 10 --frame-size 720x1280 --data " + dir.file("data"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("launch: frame 1, 320 x 568 from 720 x 1280, resolution order [\"i5/\"], tall yes"),
              std::string::npos)
        << run.out;
}

TEST_F(HostProgram, ScriptedTapsAndTheQuitPromptEndTheRun) {
    // The Confirm falls on frame 90 (1.5 x 60) and the bag tab on frame 120. The tab can be tapped
    // only once the game has been entered, so the order of the two lines matters.
    dir.write("tab.txt", std::string(kConfirmLine) + "# the bag tab\n2 tap 190 30\n");
    HostRun tab = runHost("--frames 180 --script " + dir.file("tab.txt") + " --data " + dir.file("data"));
    ASSERT_EQ(tab.exitCode, 0) << tab.out;
    EXPECT_NE(tab.out.find("script: 2 tap 190 30 at frame 120\n"), std::string::npos) << tab.out;
    EXPECT_NE(tab.out.find("entered game: yes, tab 3\n"), std::string::npos) << tab.out;

    // The sample asks for the back key through the tick; its prompt's OK leaves the game.
    dir.write("quit.txt", std::string(kConfirmLine) + "2 back\n2.5 tap 100 185\n");
    // The back key at frame 120 opens the prompt and the tap at 2.5 x 60 = 150 hits its OK, so the
    // run ends there. The 600 frames are only an upper bound.
    HostRun quit = runHost("--frames 600 --script " + dir.file("quit.txt") + " --data " + dir.file("data2"));
    ASSERT_EQ(quit.exitCode, 0) << quit.out;
    EXPECT_NE(quit.out.find("dialog: \"您确定要退出游戏么？\" style 2"), std::string::npos) << quit.out;
    EXPECT_NE(quit.out.find("ended: exitCurGame at frame 150\n"), std::string::npos) << quit.out;
    EXPECT_NE(quit.out.find("\nframes: 150\n"), std::string::npos) << quit.out;
}

TEST_F(HostProgram, BackgroundStopsFramesAndMusicUntilTheForeground) {
    // Away from second 1 to second 2, which is frames 60 to 120. Those 60 frames use up part of
    // the 180 without being counted as run, which leaves 180 - 60 = 120.
    dir.write("away.txt", "1 background\n2 foreground\n");
    HostRun run = runHost("--frames 180 --script " + dir.file("away.txt") + " --data " + dir.file("data"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\nframes: 120\n"), std::string::npos) << "60 frames in the background did not run\n"
                                                                  << run.out;
    const size_t pause = run.out.find("audio: pauseBackgroundMusic");
    const size_t resume = run.out.find("audio: resumeBackgroundMusic");
    ASSERT_NE(pause, std::string::npos) << run.out;
    ASSERT_NE(resume, std::string::npos) << run.out;
    EXPECT_LT(pause, resume);
}

TEST_F(HostProgram, ABadScriptLineIsRefusedWithItsNumber) {
    dir.write("bad.txt", "# fine\n1 back\n2 jump\n");
    HostRun run = runHost("--frames 10 --script " + dir.file("bad.txt") + " --data " + dir.file("data"));
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_NE(run.out.find("line 3: unknown event jump"), std::string::npos) << run.out;
}

TEST_F(HostProgram, TheLastScreenshotShowsTheHomeTownOverTheFirstTab) {
    dir.write("confirm.txt", kConfirmLine);
    HostRun run = runHost("--frames 120 --data " + dir.file("data") + " --script " + dir.file("confirm.txt") +
                          " --screenshot-last " + dir.file("boot.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    engine::Image* shot = engine::Image::createWithImageFile(dir.file("boot.png"));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 640);
    // The sample's town picture (90, 140, 120) between the head bar and the tab bar, away from its
    // clips; band 0 of the segment strip (180, 60, 60) in the bottom 63.5 points.
    auto near = [](const Rgba& p, int r, int g, int b) {
        return std::abs(p.r - r) <= 6 && std::abs(p.g - g) <= 6 && std::abs(p.b - b) <= 6;
    };
    for (auto [x, y] : {std::pair{60, 400}, std::pair{320, 700}, std::pair{600, 800}})
        EXPECT_TRUE(near(pixel(shot, x, y), 90, 140, 120)) << "town at " << x << ", " << y;
    // 63.5 points are 127 pixels at scale 2, so the strip begins at row 960 - 127 = 833. The
    // probes at 840, 900 and 950 lie in it, and the town probes end at 800, above it.
    for (auto [x, y] : {std::pair{20, 900}, std::pair{320, 950}, std::pair{630, 840}})
        EXPECT_TRUE(near(pixel(shot, x, y), 180, 60, 60)) << "band 0 at " << x << ", " << y;
}

TEST_F(HostProgram, LetterBoxBarsAreInTheScreenshotAndMissingFramesFail) {
    HostRun run =
        runHost("--scene testcard --frames 2 --frame-size 600x400 --data " + dir.file("data") +
                " --screenshot-last " + dir.file("last.png") + " --screenshot 3:" + dir.file("never.png"));
    // The options were valid, so the status is 1 and not 2: a run of two frames cannot deliver
    // frame 3. The last screenshot is still written, and the bars are checked on it.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("no frame 3"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.png")));
    engine::Image* last = engine::Image::createWithImageFile(dir.file("last.png"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getWidth(), 600);
    EXPECT_EQ(last->getHeight(), 400);
    // 320 x 480 design on 600 x 400: scale 5/6, a 267-pixel-wide picture with bars of 166 each side.
    EXPECT_EQ(pixel(last, 10, 200), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(last, 590, 200), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(last, 300, 380), kBackground);
}

TEST_F(HostProgram, UnloadableFilesAreListedAndTheRestStillDraws) {
    namespace fs = std::filesystem;
    fs::copy(RILO_TEST_PACKAGE_DIR, dir.file("package"), fs::copy_options::recursive);
    // The 8 bytes of the PNG signature are right but no valid chunk follows, so the file is there
    // and looks like a PNG, yet cannot be decoded. It is written after the copy, over the good
    // picture.
    dir.write("package/testcard/sprite.png", std::string("\x89PNG\r\n\x1a\n", 8) + "cut short");
    HostRun run = runHost("--scene testcard --frames 1 --package " + dir.file("package") + " --data " +
                          dir.file("data"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The closing newline keeps a count such as 12 from passing as 1.
    EXPECT_NE(run.out.find("files that could not be loaded: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("testcard/sprite.png: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("draw calls per frame: last 0"), std::string::npos) << run.out;
}

// The README's script for the reward lesson: three taps through its steps to the 5500 dialog, whose
// OK (the left button of the dialog at (100, 185)) opens the reminders.
constexpr const char* kRewardScript = "2.0 tap 24 24\n2.5 tap 24 24\n3.0 tap 24 24\n4.0 tap 100 185\n";

TEST_F(HostProgram, TheRewardLessonIsTappedThroughToItsEndDialog) {
    dir.write("reward.txt", kRewardScript);
    // The taps fall on frames 120, 150, 180 and 240. Frame 130 lies between the first two, when
    // the lesson shows its second step.
    HostRun run = runHost("--scene lesson:reward --frames 300 --data " + dir.file("data") + " --script " +
                          dir.file("reward.txt") + " --screenshot 130:" + dir.file("step2.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("lesson: reward started at frame"), std::string::npos) << run.out;
    const std::size_t dialog = run.out.find("lesson: posted TUTO_POP_CONTINUE_DIALOG at frame 180");
    const std::size_t home = run.out.find("lesson: posted SHOW_HOME_VIEW at frame 240");
    const std::size_t reminders = run.out.find("lesson: posted SHOW_HOME_SYSTIPS_VIEW at frame 240");
    ASSERT_NE(dialog, std::string::npos) << run.out;
    ASSERT_NE(home, std::string::npos) << run.out;
    ASSERT_NE(reminders, std::string::npos) << run.out;
    EXPECT_LT(dialog, home);
    // Both notifications are posted on frame 240, so only their order in the output shows that the
    // town is asked for before the reminders.
    EXPECT_LT(home, reminders);
    EXPECT_NE(run.out.find("lesson: stage 9999"), std::string::npos) << "the lesson has ended";

    // Step 2 dims around (85, 93, 106, 72): the town (90, 140, 120) clear inside, darkened outside.
    engine::Image* shot = engine::Image::createWithImageFile(dir.file("step2.png"));
    ASSERT_NE(shot, nullptr);
    auto near = [](const Rgba& p, int r, int g, int b) {
        return std::abs(p.r - r) <= 6 && std::abs(p.g - g) <= 6 && std::abs(p.b - b) <= 6;
    };
    // The area is in points from the bottom left: x 85 to 191 and y 93 to 165. Doubled and turned
    // over for the 960 rows, it is x 170 to 382 and y 630 to 774. These three probes lie inside
    // it, and the four below lie one past each side.
    for (auto [x, y] : {std::pair{200, 650}, std::pair{350, 760}, std::pair{276, 700}})
        EXPECT_TRUE(near(pixel(shot, x, y), 90, 140, 120)) << "clear at " << x << ", " << y;
    // The dimmed colour is about 0.41 of the town's in each channel: 90 becomes 37, 140 becomes 58
    // and 120 becomes 49.
    for (auto [x, y] : {std::pair{276, 800}, std::pair{150, 700}, std::pair{420, 700}, std::pair{276, 600}})
        EXPECT_TRUE(near(pixel(shot, x, y), 37, 58, 49)) << "dimmed at " << x << ", " << y;
}

TEST_F(HostProgram, BadOptionsAreRefusedWithTheUsage) {
    // Frames are counted from 1, which makes 0 an error. The other rows lack a known scene, a
    // frame number or a path; the escaped quotes reach the host as an empty argument.
    for (const char* bad : {"--scene nothing", "--scene lesson:nothing", "--scene lesson:", "--screenshot 0:x.png", "--screenshot 3",
                            "--screenshot 2:", "--screenshot x:y.png", "--screenshot-last", "--keystore \"\""}) {
        HostRun run = runHost(bad);
        EXPECT_EQ(run.exitCode, 2) << bad << "\n" << run.out;
        EXPECT_NE(run.out.find("usage: rilo-host"), std::string::npos) << bad;
    }
}

}  // namespace

namespace {

bool near(const Rgba& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

// Goes on after the end of each match, so overlapping matches count once. `what` must not be
// empty, since the search moves forward by its length.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

// A new user's two runs on one data directory and key file: the first creates the account through the
// chooser, the second logs in automatically with the sealed credential; another key file cannot open it.
TEST_F(HostProgram, ASecondRunWithTheSameDataAndKeyStoreLogsInAutomatically) {
    const std::string keys = dir.file("keys/login.keys");
    std::filesystem::create_directories(dir.file("keys"));
    // 130 frames leave 40 after the Confirm at frame 90. The tap script is kept out of the shared
    // options, because the second run has to enter the game without it.
    const std::string common = "--frames 130 --data " + dir.file("data") + " --keystore " + keys;
    dir.write("confirm.txt", kConfirmLine);
    const std::string confirm = " --script " + dir.file("confirm.txt");
    HostRun first = runHost(common + confirm + " --screenshot 20:" + dir.file("loading.png") + " --screenshot 85:" +
                            dir.file("heroes.png"));
    ASSERT_EQ(first.exitCode, 0) << first.out;
    for (const char* line : {"\nkey store: ", "] start-up: server entry 0\n", "] version info 1100003\n",
                             "] account creation: PlayerAction.createPlayerWithHero with hero 1001\n",
                             "\nscript: 1.5 tap 230 50 at frame ",
                             "\nreply: PlayerAction.createPlayerWithHero delivered at tick ",
                             "\nstart-up: states 1 (frame 1), 4 (frame 1), ", "\nstart-up: route login chooser",
                             "\nstart-up: entering the game at frame ", "\ncredential: stored (protected)\n",
                             "\nentered game: yes, "})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
    EXPECT_NE(first.out.find("\nkey store: " + keys + "\n"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("PlayerAction.autoLogin"), std::string::npos) << first.out;
    ASSERT_TRUE(std::filesystem::exists(keys));
    // The mask keeps only the nine permission bits. The key file must be readable and writable for
    // its owner and for nobody else, which is mode 0600.
    EXPECT_EQ(std::filesystem::status(keys).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(std::filesystem::exists(dir.file("data.keys"))) << "the default file was used as well";

    HostRun second = runHost(common);
    ASSERT_EQ(second.exitCode, 0) << second.out;
    for (const char* line : {"\nrequest: PlayerAction.autoLogin at frame ", "\nstart-up: route automatic login",
                             "\nentered game: yes, ", "\ncredential: stored (protected)\n"})
        EXPECT_NE(second.out.find(line), std::string::npos) << line << "\n" << second.out;
    const size_t reply = second.out.find("\nreply: PlayerAction.autoLogin delivered");
    ASSERT_NE(reply, std::string::npos) << second.out;
    // reply stands on the newline before its line, so the search for the closing newline starts
    // one further on. The 9 characters before that newline must be ": success".
    EXPECT_EQ(second.out.substr(second.out.find('\n', reply + 1) - 9, 9), ": success") << second.out;
    EXPECT_EQ(second.out.find("createPlayerWithHero"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("account creation"), std::string::npos) << second.out;
    EXPECT_EQ(count(second.out, "] start-up: state 26\n"), 0u) << second.out;

    // The same data directory with another key file: the sealed credential does not open, so the
    // chooser creates an account again.
    HostRun other =
        runHost("--frames 130 --data " + dir.file("data") + " --keystore " + dir.file("other.keys") + confirm);
    // A credential that cannot be opened is no failure of the run: it ends with 0 after the
    // chooser route, which is why this run gets the Confirm script again.
    ASSERT_EQ(other.exitCode, 0) << other.out;
    EXPECT_EQ(other.out.find("PlayerAction.autoLogin"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("\nrequest: PlayerAction.createPlayerWithHero at frame "), std::string::npos)
        << other.out;

    // Frame 20 is in the resource wait (state 10): background at the corners, the bar's body up to
    // 2 / 5 and its back beyond, the tip's back with lighter text over it (640 x 960, scale 2).
    ASSERT_NE(first.out.find("screenshot: frame 20 -> "), std::string::npos) << first.out;
    const size_t states = first.out.find("\nstart-up: states ");
    ASSERT_NE(states, std::string::npos);
    EXPECT_NE(first.out.find("10 (frame 3), 11 (frame ", states), std::string::npos) << first.out;
    engine::Image* shot = engine::Image::createWithImageFile(dir.file("loading.png"));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getWidth(), 640);
    // Takes points from the bottom left and gives pixels from the top left: (1, 479) reads pixel
    // (2, 2) and (1, 1) reads (2, 958). y must be at least 1, as 0 would read row 960, past the
    // last one.
    auto at = [&](int x, int y) { return pixel(shot, x * 2, (480 - y) * 2); };
    EXPECT_TRUE(near(at(1, 479), 0x28, 0x3C, 0x78));
    EXPECT_TRUE(near(at(1, 1), 0x28, 0x3C, 0x78));
    EXPECT_TRUE(near(at(40, 95), 0x32, 0xDC, 0x64));
    EXPECT_TRUE(near(at(130, 95), 0x32, 0xDC, 0x64));
    EXPECT_TRUE(near(at(140, 95), 0xC8, 0x32, 0x32));
    EXPECT_TRUE(near(at(280, 95), 0xC8, 0x32, 0x32));
    // Both are counted over the tip's box, 392 x 56 pixels. A pixel that is neither the back's
    // colour nor bright enough, such as a soft edge of a letter, counts for neither.
    int back = 0, lit = 0;
    for (int y = 46 * 2; y < 74 * 2; ++y) {
        for (int x = 62 * 2; x < 258 * 2; ++x) {
            const Rgba p = pixel(shot, x, 960 - y);
            if (near(p, 0x1E, 0x1E, 0x1E))
                ++back;
            else if (p.r > 120 && p.g > 90)
                ++lit;
        }
    }
    EXPECT_GT(back, 1000);
    EXPECT_GT(lit, 20);

    // Frame 85 is before the Confirm: the starting heroes' heads, one line a world, in their colours
    // (the third, locked, grey).
    engine::Image* heroes = engine::Image::createWithImageFile(dir.file("heroes.png"));
    ASSERT_NE(heroes, nullptr);
    auto head = [&](int x, int y) { return pixel(heroes, x * 2, (480 - y) * 2); };
    EXPECT_TRUE(near(head(60, 412), 0xE6, 0x32, 0x78));
    EXPECT_TRUE(near(head(60, 362), 0x32, 0xE6, 0x78));
    EXPECT_TRUE(near(head(60, 317), 0x8C, 0x8C, 0x8C));
    const size_t tapped = first.out.find("script: 1.5 tap 230 50 at frame ");
    ASSERT_NE(tapped, std::string::npos) << first.out;
    // 32 is the length of the text searched for, so stoi reads the frame number, 90 for second
    // 1.5.
    EXPECT_GT(std::stoi(first.out.substr(tapped + 32)), 85) << "the screenshot came before the Confirm";
}

namespace {

// The lines of `out` that start with `prefix`, in order.
std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
        // The last line may lack its newline; it has been tested by now, and npos + 1 would wrap
        // to 0 and start over.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

}  // namespace

// A new user's whole chapter fight, played by the host's automatic player: the account is made
// through the starting-hero choice, the fight starts, every round is printed, the completion carries
// the rounds' log, and the run stops on the frame after the result screen opened.
TEST_F(HostProgram, TheFightScenePlaysAChapterFightToTheResultScreen) {
    // No tap script is needed: on a directory without a player the fight scene confirms the
    // starting hero itself.
    HostRun run = runHost("--scene fight --data " + dir.file("data") + " --screenshot 600:" + dir.file("battle.png"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const char* line : {"\nfight: no player here; confirming the starting hero\n",
                             "\nrequest: PlayerAction.createPlayerWithHero at frame ",
                             "\nfight: area 1, chapter 0\n", "\nrequest: FightAction.fightStart at frame ",
                             "\nreply: FightAction.fightStart delivered at tick "})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(count(run.out, "request: FightAction.fightCompleted at frame "), 1u) << run.out;

    // Each round's entry, numbered; together they are the log the completion carries.
    const std::vector<std::string> rounds = linesStarting(run.out, "fight: round ");
    ASSERT_FALSE(rounds.empty()) << run.out;
    std::string log;
    for (size_t i = 0; i < rounds.size(); ++i) {
        // The numbers must run 1, 2, 3 without a gap, and the space after them keeps round 1 from
        // matching round 10. What remains of each line is joined without a separator.
        const std::string head = "fight: round " + std::to_string(i + 1) + " ";
        ASSERT_EQ(rounds[i].compare(0, head.size(), head), 0) << rounds[i];
        log += rounds[i].substr(head.size());
    }
    const std::vector<std::string> completion = linesStarting(run.out, "fight: completion [");
    ASSERT_EQ(completion.size(), 1u) << run.out;
    // [key, result, main hero gid, its HP, log, detail]
    const std::vector<std::string> results = linesStarting(run.out, "fight: result ");
    ASSERT_EQ(results.size(), 1u) << run.out;
    // Both texts are 16 characters long. No start time is fixed here and the board follows the
    // clock, so a defeat is accepted too, as long as the completion reports the same result.
    const bool won = results[0].compare(0, 16, "fight: result 1,") == 0;
    EXPECT_TRUE(won || results[0].compare(0, 16, "fight: result -1") == 0) << results[0];
    const std::string fields = std::string(", ") + (won ? "1" : "-1") + ", 1001, ";
    EXPECT_NE(completion[0].find(fields), std::string::npos) << completion[0];
    EXPECT_NE(completion[0].find(", \"" + log + "\", \"ballDetail myHero:"), std::string::npos) << completion[0];
    // The result screen opened at frame N and the run ended after frame N + 1.
    const size_t at = results[0].find("result screen at frame ");
    ASSERT_NE(at, std::string::npos) << results[0];
    // 23 is the length of the text searched for. If the screen opened on frame 3000, the run must
    // say that it ended on 3001.
    const long opened = std::stol(results[0].substr(at + 23));
    EXPECT_NE(run.out.find("\nended: fight over at frame " + std::to_string(opened + 1) + "\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("fight: no result"), std::string::npos);

    // The battle on screen: the board's five ball colours, both fighters above it, the HP bars.
    engine::Image* shot = engine::Image::createWithImageFile(dir.file("battle.png"));
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->getHeight(), 960);
    const Rgba ballColours[] = {{48, 112, 240, 255}, {48, 192, 64, 255}, {240, 208, 32, 255},
                                {176, 64, 224, 255}, {224, 48, 48, 255}};
    int found = 0;
    for (const Rgba& colour : ballColours) {
        bool seen = false;
        for (int y = 440; y < 950 && !seen; y += 4)
            for (int x = 8; x < 632 && !seen; x += 4) seen = near(pixel(shot, x, y), colour.r, colour.g, colour.b);
        found += seen;
    }
    // Four of the five will do, as a board in mid-fight need not show every colour.
    EXPECT_GE(found, 4) << "ball colours on the board";
    auto skin = [&](int x0, int x1) {
        // With 120 columns and 60 rows at a step of 2 there are 60 x 30 = 1800 probes, of which
        // over 20 must have the skin colour. The two ranges used below do not overlap, so one
        // fighter cannot stand in for the other.
        int n = 0;
        for (int y = 260; y < 320; y += 2)
            for (int x = x0; x < x1; x += 2) n += near(pixel(shot, x, y), 240, 200, 160);
        return n;
    };
    EXPECT_GT(skin(100, 220), 20) << "the player's fighter";
    EXPECT_GT(skin(420, 540), 20) << "the enemy's fighter";
    int bar = 0;
    // One row is read, at y 385, with 280 probes; more than 60 of them must have the bar's colour,
    // so a few stray pixels do not pass.
    for (int x = 40; x < 600; x += 2) bar += near(pixel(shot, x, 385), 220, 52, 52);
    EXPECT_GT(bar, 60) << "the HP bars";
}

TEST_F(HostProgram, TheFightSceneRefusesAStrayChapterAndReportsAFightWithoutResult) {
    // The first two are well formed but belong to the fight scene, which is not chosen; the last
    // two have it but give no number from 0.
    for (const char* bad : {"--area 1", "--chapter 0", "--scene fight --area x", "--scene fight --chapter -1"}) {
        HostRun run = runHost(bad);
        EXPECT_EQ(run.exitCode, 2) << bad << "\n" << run.out;
        EXPECT_NE(run.out.find("usage: rilo-host"), std::string::npos) << bad;
    }
    // An area the sample lacks starts nothing: the frames run out without a result.
    HostRun run = runHost("--scene fight --area 999 --frames 300 --data " + dir.file("data"));
    // The options can be read, so this is not status 2. Nothing is sent to start a fight, and the
    // run lasts its full 300 frames.
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find("\nfight: area 999, chapter 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fight: area 999 has no chapter at 0"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("request: FightAction.fightStart"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nfight: no result\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nframes: 300\n"), std::string::npos) << run.out;
}
