#pragma once

#include <string>
#include <unordered_map>

#include "engine/render/ShaderProgram.h"

namespace engine {

// Programs by key. The built-in ones are made at their first use, when a context exists.
class ShaderCache {
public:
    // Textured quads tinted by the vertex colour: sprites, labels, batches.
    static constexpr const char* kPositionTextureColor = "ShaderPositionTextureColor";
    // Plain coloured geometry: colour layers and draw nodes.
    static constexpr const char* kPositionColor = "ShaderPositionColor";

    // Sources of the built-in programs, for shaders written on top of them.
    static const char* positionTextureColorVertexSource();
    static const char* positionTextureColorFragmentSource();
    static const char* positionColorVertexSource();
    static const char* positionColorFragmentSource();

    static ShaderCache& getInstance();

    // Null (with a log line) when the key is unknown or the built-in program cannot be made.
    ShaderProgram* programForKey(const std::string& key);
    void addProgram(ShaderProgram* program, const std::string& key);
    // The program under a key, or null (nothing built, nothing logged).
    ShaderProgram* findProgram(const std::string& key) const;
    // Drops every program (their GL names go with them).
    void purge();

private:
    ShaderCache() = default;
    std::unordered_map<std::string, Retained<ShaderProgram>> programs_;
};

}  // namespace engine
