/*
 * Exercises the text box through taps and direct commits and checks the text it keeps, the text it
 * shows and the order of its delegate calls. Given text is filtered by input mode and cut to the
 * length limit before it is stored; what is shown comes from the stored text, a mask or the
 * placeholder. A commit stands for a finished input: it starts editing if no tap has, then reports
 * changed, end and return. The last test renders a box and counts pixels.
 */
#include "engine/ui/EditBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/TouchInjector.h"
#include "tests/support/WidgetActions.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { journal.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { journal.push_back("end"); }
    // The text goes into the entry, so the journal also shows that the delegate is told the
    // filtered text and not the raw input.
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        journal.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { journal.push_back("return"); }
    Journal journal;
};

using Catcher = testing_support::TouchCatcher;

// A 200 x 40 box centred at (160, 240), at priority -500 like the screens' boxes.
class EditBoxTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        box = EditBox::create(Size(200, 40));
        box->setPosition(Point(160, 240));
        box->setTouchPriority(-500);
        // The recorder is a member of the fixture, so the box is given a plain pointer and does
        // not own it.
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
    // A limit of 0 means no limit, and the limit counts characters left after filtering:
    // "a1b2c3d4" with 3 gives "123". The invalid bytes are split over several literals because a
    // hex escape takes in every hex digit after it, so a "c" directly behind \xfe would become
    // part of the escape. The unfinished three-byte sequence before "d" is dropped without taking
    // the "d" with it.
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
        // One box serves the whole table, so each case sets both the mode and the limit. The text
        // needs no reset because both calls replace it.
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        ASSERT_TRUE(box->commitText(c.given)) << c.what;
        EXPECT_EQ(box->getText(), c.kept) << c.what;
        // Text set by code goes through the same filter and limit as typed text.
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
    // The delegate hears of the new text before editing ends, and return comes last.
    EXPECT_EQ(recorder.journal, (Journal{"begin", "changed:123456", "end", "return"}));
    EXPECT_FALSE(box->isEditing());

    // The helper does the same through the dispatcher; a commit without a tap begins first.
    recorder.journal.clear();
    EXPECT_TRUE(testing_support::commitEditBoxText(box, "abc", touches));
    // The box was not being edited, so this commit supplies the begin itself and the journal stays
    // in complete groups.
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
    // The refusal is reported by the return value; the text and the journal stay empty.
    EXPECT_FALSE(box->commitText("typed"));
    box->setVisible(true);
    box->setEnabled(false);
    touches.tap(Point(160, 240));
    EXPECT_FALSE(box->commitText("typed"));
    EXPECT_TRUE(recorder.journal.empty());
    EXPECT_EQ(box->getText(), "");
    // One tap passed the hidden box and one the disabled box.
    EXPECT_EQ(below->began, 2);

    // Enabled again, it swallows the tap; a tap outside it goes by.
    box->setEnabled(true);
    touches.tap(Point(160, 240));
    touches.tap(Point(160, 300));
    // Only the tap at y 300 is added, as the box covers y 220 to 260.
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
    // One star for each character, not each byte: six letters and digits plus one Chinese
    // character that takes three bytes give seven.
    EXPECT_EQ(box->getDisplayedText(), "*******");
    box->setInputFlag(EditBoxInputFlag::Normal);
    EXPECT_EQ(box->getDisplayedText(), "s3cr3t公");
    EXPECT_FALSE(logs().mentions("s3cr3t"));
}

TEST_F(EditBoxTest, BackgroundTakesTheBoxSizeAndTheBoxIsAnchoredAtItsCentre) {
    Node* background = Node::create();
    EditBox* framed = EditBox::create(Size(210, 44), background);
    EXPECT_EQ(framed->getBackground(), background);
    // The background had no size of its own; the box stretches it to fit.
    EXPECT_EQ(background->getContentSize(), Size(210, 44));
    EXPECT_EQ(framed->getAnchorPoint(), Point(0.5f, 0.5f));
    EXPECT_FALSE(framed->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(framed->getContentSize(), Size(210, 44));
}

TEST_F(EditBoxTest, DrawsWhatItShowsAsALabelInThePlaceholderOrFontColour) {
    box->setPlaceHolder("请输入兑奖码");
    box->setFont("Arial", 12);
    box->setFontColor(Color3B{10, 20, 30});
    box->setPlaceholderFontColor(Color3B{200, 200, 200});
    // The one label of the box, found as a screenshot tool or a test would find it.
    auto labels = testing_support::findAllByType<LabelTTF>(box);
    ASSERT_EQ(labels.size(), 1u);
    LabelTTF* label = labels[0];
    EXPECT_EQ(label, box->getLabel());
    EXPECT_EQ(label->getString(), "请输入兑奖码");
    EXPECT_EQ(label->getColor(), (Color3B{200, 200, 200}));
    EXPECT_EQ(label->getFontSize(), 12);
    // Set in from the left by the inset and at half the box's height of 40.
    EXPECT_EQ(label->getPosition(), Point(EditBox::kTextInset, 20));

    box->setInputFlag(EditBoxInputFlag::Password);
    box->commitText("pässwörd");
    // Eight characters give eight stars, though the two accented letters make the text ten bytes
    // long.
    EXPECT_EQ(label->getString(), "********");
    EXPECT_EQ(label->getColor(), (Color3B{10, 20, 30}));
    EXPECT_EQ(box->getText(), "pässwörd");
    box->setInputFlag(EditBoxInputFlag::Normal);
    // The stored text was never masked, so changing the flag alone brings it back.
    EXPECT_EQ(label->getString(), "pässwörd");
    box->setText("");
    // Emptying the text brings back both the placeholder and its colour.
    EXPECT_EQ(label->getString(), "请输入兑奖码");
    EXPECT_EQ(label->getColor(), (Color3B{200, 200, 200}));

    // Hidden with the box (dialogs hide boxes and show them again).
    box->setVisible(false);
    EXPECT_FALSE(box->isVisible());
}

class EditBoxDrawing : public testing_support::RenderFixture {};

TEST_F(EditBoxDrawing, TextAndStretchedBackgroundShowInAReadback) {
    director()->setContentScaleFactor(1);
    std::vector<uint8_t> grey(9 * 9 * 4, 90);
    // Every fourth byte, starting at index 3, is an alpha value; 255 makes the grey picture
    // opaque, so it reads back as exactly 90.
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    Scale9Sprite* background = Scale9Sprite::create(writePng("input_bg.png", 9, 9, grey));
    ASSERT_NE(background, nullptr);
    EditBox* framed = EditBox::create(Size(60, 20), background);
    framed->setFont("Arial", 14);
    framed->setFontColor(Color3B{255, 255, 255});
    framed->setPosition(Point(30, 10));
    // Renders the box on black and returns the number of bright pixels. Grey 90 stays under the
    // threshold of 150, so the background is never taken for the white text.
    auto brightPixels = [&] {
        auto grid = render(framed, 60, 20, {0, 0, 0, 255});
        int bright = 0, background = 0;
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x) {
                auto c = grid.at(x, y);
                if (c.r > 150) ++bright;
                if (c.r == 90) ++background;
            }
        // More than 600 of the 1200 pixels must be grey, far beyond the 81 that an unstretched 9 x
        // 9 picture could cover.
        EXPECT_GT(background, 60 * 20 / 2);  // the stretched background fills the box
        return bright;
    };
    // Without text nothing bright may show, so the pixels counted after setText come from the
    // letters.
    EXPECT_EQ(brightPixels(), 0);
    framed->setText("WWW");
    EXPECT_GT(brightPixels(), 10);
}

}  // namespace
