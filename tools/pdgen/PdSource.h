#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

// The readable sources of the package's particle sequences (assets/src/pd/, see its README) and
// the run that turns them into ".pd" files, frame images and zip packages.
namespace pdgen {

struct Line {
    engine::Point from;
    engine::Point to;
    float duration = 0.0f;
};

struct SequenceSource {
    std::string source;    // the JSON file that names it, for messages
    std::string effect;    // full path of the ".pyro" effect
    std::string output;    // package name of the sequence without ".pd" (empty for a zip)
    std::string images;    // package prefix of its frame images (a family when shared)
    std::string zip;       // package name of a zip holding "particle" and "image%03d.png"
    float interval = 1.0f / 60.0f;
    float cap = 10.0f;     // longest recording, seconds
    std::optional<Line> line;
};

// Every "*.json" of the folder, in name order. False with the file and the fault in `error`.
bool loadSources(const std::string& folder, std::vector<SequenceSource>& out, std::string& error);

// Converts every source into the package folder; each fault goes to `messages`. The number of
// sequences that failed (a failed conversion, a family whose images differ, a failed write).
int generate(const std::vector<SequenceSource>& sources, const std::string& packageFolder, std::ostream& messages);

}  // namespace pdgen
