#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

// The colour of one pixel of a decoded image block (rows from the top, 3 bytes per pixel, or 4 with
// alpha), at the point rounded to the nearest whole pixel (halves away from zero), packed as
// red | green << 8 | blue << 16. 0 for a point outside the block or a call without pixels.
uint32_t getTouchAreaPixelRGB(const engine::Point& point, int width, int height, const unsigned char* pixels,
                              bool hasAlpha);
// The same with the alpha byte as bits 24..31 when the block has alpha.
uint32_t getTouchAreaPixelRGBA(const engine::Point& point, int width, int height, const unsigned char* pixels,
                               bool hasAlpha);
