#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "ui/kit/PressScale.h"

// A sprite that can turn grey (luminance of its texels, alpha kept) and shrinks to 0.8 while pressed.
class CustomerSprite : public engine::Sprite {
public:
    static constexpr float kPressFactor = 0.8f;
    // Key of the grey program in the shader cache.
    static constexpr const char* kGreyProgram = "ShaderPositionTextureGrey";

    ENGINE_CREATE_FUNC(CustomerSprite)
    // From the file, else from the sprite frame of that name; null when neither exists.
    static CustomerSprite* create(const std::string& path);
    static CustomerSprite* create(const std::string& path, const engine::Rect& rect);
    static CustomerSprite* createWithTexture(engine::Texture2D* texture);
    static CustomerSprite* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);
    static CustomerSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    static CustomerSprite* createWithSpriteFrameName(const std::string& name);

    // Visible sprites only.
    void selected();
    void unselected();
    void setGray(bool gray);
    bool isGray() const { return gray_; }

protected:
    template <typename T>
    static T* fromPath(const std::string& path);

private:
    bool gray_ = false;
    PressScale press_;
};

// A sprite cropped to a fraction of its full texture rectangle, across (type 0) or up (otherwise).
class CustomerSpriteBar : public CustomerSprite {
public:
    ENGINE_CREATE_FUNC(CustomerSpriteBar)
    static CustomerSpriteBar* create(const std::string& path);
    static CustomerSpriteBar* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    // Stores the type and takes the current texture rectangle as the full one.
    void setBarType(int type);
    // 1 = full.
    void setPercentage(float fraction);
    void runToPercentage(float) {}

private:
    int barType_ = 0;
    engine::Rect full_;
};
