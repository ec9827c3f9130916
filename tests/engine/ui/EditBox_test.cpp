#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { journal.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { journal.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        journal.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { journal.push_back("return"); }
    Journal journal;
};

class Catcher : public Layer {
public:
    ENGINE_CREATE_FUNC(Catcher)
    bool ccTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// A 200 x 40 box centred at (160, 240), at priority -500 like the screens' boxes.
class EditBoxTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        box = EditBox::create(Size(200, 40));
        box->setPosition(Point(160, 240));
        box->setTouchPriority(-500);
        box->setDelegate(&recorder);
        scene()->addChild(box);
    }
    EditBox* box = nullptr;
    Recorder recorder;
    testing_support::TouchInjector touches;
};

struct CutCase {
    const char* what;
    EditBoxInputMode mode;
    int maxLength;
    std::string given;
    std::string kept;
};

TEST_F(EditBoxTest, FiltersAndCutsAtCharacterBoundaries) {
    const std::vector<CutCase> cases = {
        {"digits over the limit", EditBoxInputMode::SingleLine, 6, "1234567", "123456"},
        {"Chinese cut by characters", EditBoxInputMode::SingleLine, 2, "公会名", "公会"},
        {"four-byte characters", EditBoxInputMode::Any, 3, "a😀bc", "a😀b"},
        {"no limit", EditBoxInputMode::Any, 0, std::string(300, 'x'), std::string(300, 'x')},
        {"invalid bytes dropped", EditBoxInputMode::Any, 12,
         "ab\xff\xfe"
         "c\xe5\x85"
         "d",
         "abcd"},
        {"overlong form dropped", EditBoxInputMode::Any, 12, "a\xc0\xafz", "az"},
        {"single line drops breaks", EditBoxInputMode::SingleLine, 0, "a\nb\r\nc", "abc"},
        {"any keeps breaks", EditBoxInputMode::Any, 0, "a\nb", "a\nb"},
        {"numeric keeps digits", EditBoxInputMode::Numeric, 0, "12a3.4\n", "1234"},
        {"decimal keeps one point", EditBoxInputMode::Decimal, 0, "1.2.3x", "1.23"},
        {"limit counts kept characters", EditBoxInputMode::Numeric, 3, "a1b2c3d4", "123"},
    };
    for (const auto& c : cases) {
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        ASSERT_TRUE(box->commitText(c.given)) << c.what;
        EXPECT_EQ(box->getText(), c.kept) << c.what;
        box->setText(c.given);
        EXPECT_EQ(box->getText(), c.kept) << c.what << " (setText)";
    }
}

TEST_F(EditBoxTest, TapBeginsEditingAndCommitCallsChangedEndAndReturnInOrder) {
    box->setMaxLength(6);
    touches.tap(Point(160, 240));
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(recorder.journal, (Journal{"begin"}));
    ASSERT_TRUE(box->commitText("1234567"));
    EXPECT_EQ(recorder.journal, (Journal{"begin", "changed:123456", "end", "return"}));
    EXPECT_FALSE(box->isEditing());

    // The helper does the same through the dispatcher; a commit without a tap begins first.
    recorder.journal.clear();
    EXPECT_TRUE(testing_support::commitEditBoxText(box, "abc", touches));
    EXPECT_TRUE(box->commitText("xyz"));
    EXPECT_EQ(recorder.journal,
              (Journal{"begin", "changed:abc", "end", "return", "begin", "changed:xyz", "end", "return"}));
}

TEST_F(EditBoxTest, HiddenOrDisabledBoxesIgnoreTapsAndCommits) {
    Catcher* below = Catcher::create();
    below->setTouchEnabled(true);
    scene()->addChild(below);
    box->setVisible(false);
    touches.tap(Point(160, 240));
    EXPECT_FALSE(box->commitText("typed"));
    box->setVisible(true);
    box->setEnabled(false);
    touches.tap(Point(160, 240));
    EXPECT_FALSE(box->commitText("typed"));
    EXPECT_TRUE(recorder.journal.empty());
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(below->began, 2);

    // Enabled again, it swallows the tap; a tap outside it goes by.
    box->setEnabled(true);
    touches.tap(Point(160, 240));
    touches.tap(Point(160, 300));
    EXPECT_EQ(below->began, 3);
    EXPECT_EQ(recorder.journal, (Journal{"begin"}));
}

TEST_F(EditBoxTest, ShowsThePlaceholderOrAMaskAndNeverLogsTheText) {
    box->setPlaceHolder("Password");
    box->setInputFlag(EditBoxInputFlag::Password);
    EXPECT_TRUE(box->isShowingPlaceholder());
    EXPECT_EQ(box->getDisplayedText(), "Password");
    box->commitText("s3cr3t公");
    EXPECT_EQ(box->getText(), "s3cr3t公");
    EXPECT_EQ(box->getDisplayedText(), "*******");
    box->setInputFlag(EditBoxInputFlag::Normal);
    EXPECT_EQ(box->getDisplayedText(), "s3cr3t公");
    EXPECT_FALSE(logs().mentions("s3cr3t"));
}

TEST_F(EditBoxTest, BackgroundTakesTheBoxSizeAndTheBoxIsAnchoredAtItsCentre) {
    Node* background = Node::create();
    EditBox* framed = EditBox::create(Size(210, 44), background);
    EXPECT_EQ(framed->getBackground(), background);
    EXPECT_EQ(background->getContentSize(), Size(210, 44));
    EXPECT_EQ(framed->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_FALSE(framed->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(framed->getContentSize(), Size(210, 44));
}

}  // namespace
