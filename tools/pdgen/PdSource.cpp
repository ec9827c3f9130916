/*
 * Loads descriptions of particle sequences from JSON and turns them into package files.
 * loadSources checks each entry through readSequence and gives up at the first fault, while
 * generate carries on past a failed sequence and counts it. For each source, generate has one
 * shared QFPPCreator record the effect into a staging folder, reads the sequence and its frames
 * back, and writes either a zip or a ".pd" file with images beside it. Sequences may share one set
 * of images: the first to arrive writes it, and later ones must match it byte for byte.
 */
#include "tools/pdgen/PdSource.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "tools/anipack/AniSource.h"
#include "ui/particles/QFShade.h"
#include "ui/particles/QFPPCreator.h"

namespace fs = std::filesystem;

namespace pdgen {

namespace {

// A package name: relative, no "..", no empty part.
bool isPackageName(const std::string& name) {
    // These names are joined to a folder, and joining an absolute path would replace that folder.
    // The loop below refuses ".." for a like reason: "a/../b" fails on its second part.
    if (name.empty() || name[0] == '/' || name.back() == '/') return false;
    for (const auto& part : fs::path(name))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

bool readPoint(const Json::Value& value, engine::Point& out) {
    // The size is tested before the elements are read, so a missing or short array is a plain
    // false.
    if (!value.isArray() || value.size() != 2 || !value[0].isNumeric() || !value[1].isNumeric()) return false;
    out = engine::Point(value[0].asFloat(), value[1].asFloat());
    return true;
}

// Fills s from one entry, leaving the defaults of SequenceSource where an optional key is absent.
// The returns use the comma operator: the message is assigned to fault, then false is returned.
bool readSequence(const Json::Value& v, const std::string& folder, SequenceSource& s, std::string& fault) {
    static const char* const kKeys[] = {"effect", "output", "images", "zip", "interval", "cap", "line"};
    // A misspelled optional key, such as "intervall", would otherwise leave the default in force
    // without a word.
    for (const std::string& key : v.getMemberNames())
        if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return fault = "unknown key \"" + key + "\"", false;
    if (!v["effect"].isString() || !isPackageName(v["effect"].asString())) return fault = "\"effect\" must name a file of the folder", false;
    s.effect = (fs::path(folder) / v["effect"].asString()).string();
    const bool zip = v.isMember("zip");
    // The two flags are equal when both keys are given or neither is, so this one test refuses
    // both cases.
    if (zip == v.isMember("output")) return fault = "give either \"output\" or \"zip\"", false;
    const std::string name = zip ? "zip" : "output";
    if (!v[name].isString() || !isPackageName(v[name].asString())) return fault = "\"" + name + "\" must be a package name", false;
    (zip ? s.zip : s.output) = v[name].asString();
    if (v.isMember("images")) {
        if (zip) return fault = "a zip keeps its own images", false;
        if (!v["images"].isString() || !isPackageName(v["images"].asString())) return fault = "\"images\" must be a package name", false;
        s.images = v["images"].asString();
    } else {
        // Without "images" a sequence is its own family: output "fx/a" gives "fx/a.pd" and
        // "fx/a000.png" onwards.
        s.images = s.output;
    }
    for (const char* key : {"interval", "cap"}) {
        if (!v.isMember(key)) continue;
        // Tests the value as the float that will be stored. Written as "not above 0" so that
        // anything failing the comparison is refused.
        if (!v[key].isNumeric() || !(v[key].asFloat() > 0.0f)) return fault = std::string("\"") + key + "\" must be above 0", false;
        (std::string(key) == "interval" ? s.interval : s.cap) = v[key].asFloat();
    }
    if (v.isMember("line")) {
        const Json::Value& l = v["line"];
        Line line;
        // The object test comes first because the member lookups after it need an object.
        if (!l.isObject() || !readPoint(l["from"], line.from) || !readPoint(l["to"], line.to) ||
            !l["duration"].isNumeric() || !(l["duration"].asFloat() > 0.0f))
            return fault = "\"line\" needs \"from\" and \"to\" points and a positive \"duration\"", false;
        s.line = line;
    }
    return true;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pads to at least three digits: "image" with 7 gives "image007.png", and 1000 gives
// "image1000.png".
std::string numbered(const std::string& prefix, int index) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%03d.png", index);
    return prefix + suffix;
}

bool writeInto(const std::string& packageFolder, const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(packageFolder) / name;
    // The error can be ignored because a folder that could not be made shows up as a failed write
    // just below.
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    return engine::FileUtils::writeFileAtomically(path.string(), bytes);
}

}  // namespace

bool loadSources(const std::string& folder, std::vector<SequenceSource>& out, std::string& error) {
    std::vector<fs::path> files;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(folder, code))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // A folder that cannot be opened yields no entries, so the loop is skipped and the fault is
    // reported here.
    if (code) return error = folder + ": " + code.message(), false;
    std::sort(files.begin(), files.end());
    // Gathered apart from out, which therefore keeps its old content when any file is faulty.
    std::vector<SequenceSource> all;
    for (const fs::path& file : files) {
        Json::Value root;
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        std::ifstream in(file);
        std::string parseErrors;
        if (!Json::parseFromStream(builder, in, &root, &parseErrors))
            return error = file.string() + ": " + parseErrors, false;
        // The object test must come first: looking up a member of another kind of value is an
        // error in JsonCpp.
        if (!root.isObject() || !root["sequences"].isArray())
            return error = file.string() + ": needs a \"sequences\" array", false;
        for (Json::ArrayIndex i = 0; i < root["sequences"].size(); ++i) {
            SequenceSource s;
            // Entries count from 0 in messages, so the first of "fire.json" is "fire.json #0".
            s.source = file.filename().string() + " #" + std::to_string(i);
            std::string fault;
            if (!root["sequences"][i].isObject() || !readSequence(root["sequences"][i], folder, s, fault))
                return error = s.source + ": " + (fault.empty() ? "not an object" : fault), false;
            all.push_back(std::move(s));
        }
    }
    out = std::move(all);
    return true;
}

int generate(const std::vector<SequenceSource>& sources, const std::string& packageFolder, std::ostream& messages) {
    const fs::path staging = fs::path(packageFolder) / ".pdgen-staging";
    std::error_code ignored;
    // Leftovers of an interrupted run must go first: frames are collected by counting up until a
    // file is missing, so an old frame would be taken for one of this run.
    fs::remove_all(staging, ignored);
    fs::create_directories(staging, ignored);

    engine::Retained<QFPPCreator> creator(QFPPCreator::createStandalone());
    // The images of each family as its first member wrote them.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> families;
    int failures = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SequenceSource& s = sources[i];
        const std::string name = s.zip.empty() ? s.output : s.zip;
        // The index in the source list names the staged files: source 2 is read back from "2.pd",
        // "2000.png", "2001.png" and so on.
        const std::string prefix = (staging / std::to_string(i)).string();
        QFPPCreator::PositionFunction position;
        if (s.line) position = QFShade::Line(s.line->from, s.line->to, s.line->duration, 0.0f);
        // The creator serves the whole run, so a failure is seen as a change in its count and not
        // as a count above 0.
        const int failedBefore = creator->getFailedCount();
        // The cap is set for each source, since the creator is shared and would otherwise keep the
        // previous one's. handle must run before the count is compared and the staged files are
        // read.
        creator->setRecordingCap(s.cap);
        creator->convert(s.effect, prefix, position, nullptr, s.interval);
        creator->handle();
        if (creator->getFailedCount() != failedBefore) {
            messages << "pdgen: " << s.source << ": " << name << ": the conversion of " << s.effect << " failed\n";
            ++failures;
            continue;
        }
        std::vector<std::string> images;
        // Collects frames from 0 up to the first missing number.
        for (int k = 0; fs::exists(numbered(prefix, k)); ++k) images.push_back(readFile(numbered(prefix, k)));
        const std::string sequence = readFile(prefix + ".pd");

        bool written = true;
        if (!s.zip.empty()) {
            // Wraps a string's bytes as an archive entry.
            auto entry = [](std::string name, const std::string& bytes) {
                return anipack::File{std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end())};
            };
            std::vector<anipack::File> entries = {entry("particle", sequence)};
            for (std::size_t k = 0; k < images.size(); ++k)
                entries.push_back(entry(numbered("image", static_cast<int>(k)), images[k]));
            const std::vector<uint8_t> archive = anipack::encodeZip(entries);
            written = writeInto(packageFolder, s.zip, std::string(archive.begin(), archive.end()));
        } else {
            // Say two sequences name "fx/spark" as images. The first finds no family, writes
            // "fx/spark000.png" onwards and is remembered; the second only compares its frames
            // with the remembered ones. A sequence whose conversion failed never gets here, so the
            // next member takes the first place.
            auto family = families.find(s.images);
            if (family == families.end()) {
                for (std::size_t k = 0; k < images.size() && written; ++k)
                    written = writeInto(packageFolder, numbered(s.images, static_cast<int>(k)), images[k]);
                families.emplace(s.images, std::make_pair(s.output, images));
            } else if (family->second.second != images) {
                // The images on disk belong to the first member and would show wrong frames for
                // this sequence, so its ".pd" is not written.
                messages << "pdgen: " << s.source << ": the images of " << s.output << " differ from those of "
                         << family->second.first << ", which " << s.images << " serves\n";
                ++failures;
                continue;
            }
            // Comes after the images and only if they were written, so no sequence file is put out
            // for images that just failed.
            written = written && writeInto(packageFolder, s.output + ".pd", sequence);
        }
        if (!written) {
            messages << "pdgen: " << s.source << ": cannot write " << name << "\n";
            ++failures;
        }
    }
    fs::remove_all(staging, ignored);
    return failures;
}

}  // namespace pdgen
