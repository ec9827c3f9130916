#pragma once

#include <vector>

#include "engine/platform/Image.h"
#include "engine/scene/Sprite.h"

// Pictures composed offscreen. Each result is a new autoreleased sprite with a texture of its own
// (null without a GL context or with nothing to draw). Sizes are points.

// a and b side by side from x 0, bottoms aligned: a's width + b's width wide, the taller one high.
engine::Sprite* addTwoImageToOne(engine::Sprite* a, engine::Sprite* b);
engine::Sprite* addThreeImageToOne(engine::Sprite* a, engine::Sprite* b, engine::Sprite* c);
// The number's "%d" text, each character c cut as cell (c - '0') x cellWidth + offset of the sheet
// (full height), joined left to right. Cells are clipped to the sheet ("-" has none).
engine::Sprite* getNumImageByNum(int number, const char* sheetFile, float offset, float cellWidth);
// The same with cells from x = starts[d + 4] to ends[d + 4], in sheet pixels.
engine::Sprite* getFightNumberImage(int number, const std::vector<int>& starts, const std::vector<int>& ends,
                                    const char* sheetFile);
// Wider: the sprite centred, unscaled, in a picture `width` wide. Otherwise squeezed to width / w
// at x 0 in a picture w + 1 wide.
engine::Sprite* CreateWidthCGImageFromCGImage(engine::Sprite* sprite, float width);
// The sprite's own pixels, as it would draw at (0, 0) with anchor (0, 0); premultiplied, rows top first.
engine::Image* converCCSpriteToImage(engine::Sprite* sprite);
