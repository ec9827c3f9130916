#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Texture2D.h"

// The texture of an image file through the engine's texture cache, loaded on first use; null (with
// the path in the log) when the file is missing or cannot be decoded.
engine::Texture2D* vornGetTexture(const std::string& path);

// Draws the running scene into an image of the rectangle's size (design points; the scene shifted by
// minus the rectangle's origin) and saves it in the game save directory as `name` cut at its last "."
// plus ".png", or ".jpg" when not `asPng`. Returns the saved file's path, or "" when nothing was saved
// (no scene, no GL context, an empty rectangle, before launch, or a failed write, which keeps any
// older file). Main thread.
std::string saveScreenImage(const engine::Rect& rect, const std::string& name, bool asPng);
