// Builds the package's pre-rendered particle sequences from their readable sources, or prints the
// draws of a sequence.
//
//   pdgen --src <dir> --out <package dir>
//   pdgen --dump <file.pd | package.zip>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/platform/ZipFile.h"
#include "tools/pdgen/PdSource.h"
#include "ui/particles/PdFormat.h"

namespace {

// Returns 2 for a wrong command line; failed work returns 1.
int usage() {
    std::cerr << "usage: pdgen --src <dir> --out <package dir>\n"
                 "       pdgen --dump <file.pd | package.zip>\n";
    return 2;
}

// A fault in the sources stops the run before anything is converted. After that, generate reports
// each failed sequence itself and the rest are still written, so status 1 can go with a partly
// updated package.
int build(const std::string& source, const std::string& output) {
    std::vector<pdgen::SequenceSource> sources;
    std::string error;
    if (!pdgen::loadSources(source, sources, error)) {
        std::cerr << "pdgen: " << error << "\n";
        return 1;
    }
    const int failures = pdgen::generate(sources, output, std::cerr);
    if (failures > 0) {
        // Each source adds at most one failure, so the two numbers compare like with like.
        std::cerr << "pdgen: " << failures << " of " << sources.size() << " sequences failed\n";
        return 1;
    }
    return 0;
}

int dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading through the buffer iterators leaves the stream's state alone, so the stream is bad
    // here when the open failed. An empty file that did open goes on to readDraws.
    if (!in && bytes.empty()) {
        std::cerr << "pdgen: " << path << ": cannot be read\n";
        return 1;
    }
    // Zip files start with "PK", so the content and not the extension decides. The archive is then
    // opened again by path, and its "particle" entry replaces the bytes, after which both kinds
    // take the same way.
    if (bytes.compare(0, 2, "PK") == 0) {
        engine::ZipFile zip(path);
        const auto entry = zip.getFileData("particle");
        if (!entry) {
            std::cerr << "pdgen: " << path << ": no \"particle\" entry\n";
            return 1;
        }
        bytes.assign(entry->begin(), entry->end());
    }
    // The draws are described only after readDraws accepted the whole input; its message is
    // printed with the path.
    PdDraws draws;
    std::string error;
    if (!pd::readDraws(bytes.data(), bytes.size(), draws, error)) {
        std::cerr << "pdgen: " << path << ": " << error << "\n";
        return 1;
    }
    std::cout << pd::describe(draws);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::markMainThread();
    std::string source, output, file;
    for (int i = 1; i < argc; ++i) {
        // An option in last place has no value, matches no branch and ends in the usage text. An
        // option given twice keeps the last value.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--src") && hasValue) {
            source = argv[++i];
        } else if (!std::strcmp(argv[i], "--out") && hasValue) {
            output = argv[++i];
        } else if (!std::strcmp(argv[i], "--dump") && hasValue) {
            file = argv[++i];
        } else {
            return usage();
        }
    }
    int status = 2;
    // Accepts --dump alone or --src with --out; an empty string counts as not given, so an empty
    // path also leads to the usage.
    if (!file.empty() && source.empty() && output.empty()) {
        status = dump(file);
    } else if (file.empty() && !source.empty() && !output.empty()) {
        status = build(source, output);
    } else {
        return usage();
    }
    // What the run autoreleased (the creator) goes before the exit.
    engine::AutoreleasePool::getInstance().drain();
    return status;
}
