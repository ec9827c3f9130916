/*
 * Holds a line of filtered text, shows it through a label and reports edits to a delegate. Both
 * setText and commitText pass their input through filter, so the stored text is well-formed UTF-8;
 * a changed input mode or maximum length takes effect with the next text set. Setters that alter
 * the look end in updateLabel, which copies the state to the label. Editing starts with a tap or a
 * commit and stops on commit, disabling or leaving the scene.
 */
#include "engine/ui/EditBox.h"

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when it is not one.
std::size_t sequenceLength(const std::string& text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // The lead byte's top bits give the length: 0xc3 starts two bytes and 0xe2 three, while a
    // continuation byte such as 0x80 gives 0.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xe  ? 3
                         : (lead >> 3) == 0x1e ? 4
                                               : 0;
    // The bounds check must precede the loop, which reads the following bytes.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (length == 2 && lead < 0xc2) return 0;
    // The second byte settles these cases: 0xe0 0x80 0x80 would spell U+0000 in three bytes, 0xed
    // 0xa0 0x80 is the surrogate U+D800, and 0xf4 0x90 0x80 0x80 is U+110000.
    if (length == 3 && lead == 0xe0 && byte(at + 1) < 0xa0) return 0;
    if (length == 3 && lead == 0xed && byte(at + 1) >= 0xa0) return 0;
    if (length == 4 && lead == 0xf0 && byte(at + 1) < 0x90) return 0;
    if (length == 4 && (lead > 0xf4 || (lead == 0xf4 && byte(at + 1) >= 0x90))) return 0;
    return length;
}

}  // namespace

EditBox* EditBox::create(const Size& size, Node* background) {
    return createObjectWith<EditBox>(&EditBox::initWithSizeAndBackgroundSprite, size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Node* background) {
    if (!Layer::init()) return false;
    // Without this the position would place the bottom-left corner, whatever the anchor.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(size);
    if (background) {
        background_ = background;
        background->setContentSize(size);
        background->setAnchorPoint(Point(0, 0));
        background->setPosition(Point(0, 0));
        addChild(background, -1);
    }
    label_ = LabelTTF::create("", fontName_, fontSize_);
    if (!label_) return false;
    label_->setAnchorPoint(Point(0, 0.5f));
    label_->setPosition(Point(kTextInset, size.height / 2));
    addChild(label_, 1);
    updateLabel();
    setTouchEnabled(true);
    return true;
}

void EditBox::updateLabel() {
    // Lets the setters run before the label exists; initialisation calls this again once it does.
    if (!label_) return;
    label_->setFontName(fontName_);
    label_->setFontSize(fontSize_);
    label_->setString(getDisplayedText());
    label_->setColor(text_.empty() ? placeholderColor_ : fontColor_);
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    updateLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    updateLabel();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    updateLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    updateLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    updateLabel();
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    updateLabel();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Editing stops without a call to the delegate.
    if (!enabled) editing_ = false;
}

// Walks the text one character at a time, keeping or dropping each whole. In Decimal, "1.2.3"
// becomes "1.23", and with a maximum length of 3 it becomes "1.2".
std::string EditBox::filter(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    int characters = 0;
    bool point = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = sequenceLength(text, at);
        if (length == 0) {  // not UTF-8: dropped
            // Skips a single byte so that a valid character right after a broken sequence
            // survives: 'a', 0xc3, 'b' gives "ab".
            ++at;
            continue;
        }
        char c = text[at];
        bool keep = true;
        bool lineBreak = length == 1 && (c == '\n' || c == '\r');
        bool digit = length == 1 && c >= '0' && c <= '9';
        switch (inputMode_) {
            case EditBoxInputMode::Any:
                break;
            case EditBoxInputMode::Numeric:
                keep = digit;
                break;
            case EditBoxInputMode::Decimal:
                keep = digit || (length == 1 && c == '.' && !point);
                if (keep && c == '.') point = true;
                break;
            // The remaining modes drop line breaks and nothing else, so a letter stays even in
            // PhoneNumber.
            default:
                keep = !lineBreak;
                break;
        }
        if (keep) {
            // Tested for kept characters only, so dropped ones don't use up the limit.
            if (maxLength_ > 0 && characters >= maxLength_) break;
            out.append(text, at, length);
            ++characters;
        }
        at += length;
    }
    return out;
}

void EditBox::setText(const std::string& text) {
    text_ = filter(text);
    updateLabel();
}

std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    if (inputFlag_ != EditBoxInputFlag::Password) return text_;
    std::size_t characters = 0;
    for (unsigned char c : text_) {
        // Counting the bytes that are not continuation bytes counts characters, because filter let
        // only well-formed sequences in: a two-byte letter and a digit give two stars.
        if ((c & 0xc0) != 0x80) ++characters;
    }
    return std::string(characters, '*');
}

bool EditBox::isInside(Touch* touch) const {
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(convertTouchToNodeSpace(touch));
}

void EditBox::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

bool EditBox::ccTouchBegan(Touch* touch, Event*) {
    return enabled_ && isVisibleWithAncestors() && isInside(touch);
}

void EditBox::ccTouchEnded(Touch* touch, Event*) {
    // Checked again, as the finger may have moved out or the box been hidden or disabled since the
    // touch went down.
    if (enabled_ && isVisibleWithAncestors() && isInside(touch)) beginEditing();
}

void EditBox::beginEditing() {
    if (editing_) return;
    Retained<EditBox> self(this);
    // Set before the call, so a delegate that commits from inside it does not trigger a second
    // begin.
    editing_ = true;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

bool EditBox::commitText(const std::string& text) {
    if (!enabled_ || !isVisibleWithAncestors()) return false;
    Retained<EditBox> self(this);  // a delegate may remove the box
    beginEditing();
    text_ = filter(text);
    updateLabel();
    // Cleared before the calls, so the delegate sees editing finished and can start a new edit.
    // delegate_ is tested before each call because the previous one may have unset it.
    editing_ = false;
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    if (delegate_) delegate_->editBoxReturn(this);
    return true;
}

void EditBox::onExit() {
    editing_ = false;
    Layer::onExit();
}

}  // namespace engine
