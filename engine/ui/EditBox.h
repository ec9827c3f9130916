#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Layer.h"

namespace engine {

class EditBox;
class LabelTTF;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    virtual void editBoxTextChanged(EditBox* box, const std::string& text) {
        (void)box;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* box) { (void)box; }
};

// Line breaks are kept only in Any; Numeric keeps digits, Decimal digits and the first point.
enum class EditBoxInputMode { Any = 0, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
enum class EditBoxInputFlag { Normal, Password };
enum class KeyboardReturnType { Default = 0, Done = 1, Send = 2, Search = 3, Go = 4 };

// A text field without a keyboard: on a phone the host shows a native field; here the text comes from
// commitText, which tests and host scripts call in the keyboard's place.
//
// A tap (down and up inside) on a box that is visible with its ancestors and enabled begins editing
// and calls editBoxEditingDidBegin. commitText then filters the text for the input mode, cuts it to
// the maximum length in characters (never inside a UTF-8 sequence; invalid bytes are dropped), sets it
// and calls editBoxTextChanged, editBoxEditingDidEnd and editBoxReturn, in that order. A commit to a
// box that is not editing begins editing first; a hidden or disabled box refuses it. setText applies
// the same filter and cut without calling the delegate.
//
// The box is anchored at its centre, takes touches targeted and swallowing at its own priority, and
// never logs its text (password boxes hold credentials).
class EditBox : public Layer {
public:
    static constexpr float kTextInset = 4;

    static EditBox* create(const Size& size, Node* background = nullptr);
    bool initWithSizeAndBackgroundSprite(const Size& size, Node* background);

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return fontColor_; }
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
    // In characters; 0 or less means no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(EditBoxInputMode mode) { inputMode_ = mode; }
    EditBoxInputMode getInputMode() const { return inputMode_; }
    void setInputFlag(EditBoxInputFlag flag);
    EditBoxInputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    Node* getBackground() const { return background_; }

    // What the box shows: the placeholder while empty, one '*' per character for passwords, else
    // the text. It is drawn by the label: in the font, left-aligned kTextInset points from the left
    // edge and centred vertically, in the placeholder colour while empty, else the font colour.
    std::string getDisplayedText() const;
    LabelTTF* getLabel() const { return label_; }
    bool isShowingPlaceholder() const { return text_.empty(); }

    bool isEditing() const { return editing_; }
    // The keyboard's answer; false when the box is hidden or disabled.
    bool commitText(const std::string& text);

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;

private:
    bool isInside(Touch* touch) const;
    std::string filter(const std::string& text) const;
    void beginEditing();
    void updateLabel();

    EditBoxDelegate* delegate_ = nullptr;
    Node* background_ = nullptr;
    LabelTTF* label_ = nullptr;  // a child
    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 14;
    Color3B fontColor_{255, 255, 255};
    Color3B placeholderColor_{128, 128, 128};
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::Normal;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    bool enabled_ = true;
    bool editing_ = false;
};

}  // namespace engine
