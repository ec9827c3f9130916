#pragma once

#include <string>
#include <vector>

// JPEG encoding of a pixel block (rows from the top, RGB or RGBA; alpha is dropped). The engine saves
// PNG only; screenshots may ask for JPEG.
bool encodeJpeg(const unsigned char* pixels, int width, int height, bool hasAlpha, int quality,
                std::vector<unsigned char>* out);
