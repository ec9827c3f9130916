#pragma once

#include "engine/base/Selectors.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

// Something a menu can press. Anchored at its centre. A press calls the target's selector with the
// item as sender; the item, its parent and the target stay alive until the handler returns, so a
// handler may free the screen it belongs to.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Object* target, SEL_MenuHandler selector);
    bool init() override;
    bool initWithTarget(Object* target, SEL_MenuHandler selector);

    // The target is not retained between presses (it usually owns the menu).
    void setTarget(Object* target, SEL_MenuHandler selector);
    Object* getTarget() const { return target_; }

    // Finger down on the item, or back on it.
    virtual void selected();
    // Finger off the item, or lifted.
    virtual void unselected();
    // The press: calls the target when enabled.
    virtual void activate();

    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The item's rectangle in its parent's space.
    Rect rect() const { return boundingBox(); }

private:
    Object* target_ = nullptr;
    SEL_MenuHandler selector_ = nullptr;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item shown by up to three images (any of them null): the normal one, the one while selected and
// the one while disabled. A state without its own image shows the normal one. The content size is the
// normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Object* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Object* target,
                                  SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Object* target,
                              SEL_MenuHandler selector);

    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normal_ = nullptr;  // children, owned through the tree
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A sprite item whose images are sprites made from image files or sprite frames. A null or empty name
// gives no sprite for that state; a name whose file or frame is missing gives none either (the name is
// in the log), so the item still exists and the screen goes on.
class MenuItemImage : public MenuItemSprite {
public:
    ENGINE_CREATE_FUNC(MenuItemImage)
    static MenuItemImage* create(const char* normal, const char* selected, const char* disabled = nullptr);
    static MenuItemImage* create(const char* normal, const char* selected, Object* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const char* normal, const char* selected, const char* disabled,
                                 Object* target, SEL_MenuHandler selector);
    // The same from names in the sprite-frame cache.
    static MenuItemImage* createWithSpriteFrameNames(const char* normal, const char* selected,
                                                     const char* disabled, Object* target,
                                                     SEL_MenuHandler selector);
    bool init() override;
    bool initWithNormalImage(const char* normal, const char* selected, const char* disabled, Object* target,
                             SEL_MenuHandler selector);
    bool initWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled,
                                  Object* target, SEL_MenuHandler selector);

    // A null frame removes that state's image.
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

}  // namespace engine
