/*
 * Converts configuration rows between JSON and the AMF object tree that forms the packet's body,
 * and writes finished packet bytes to disk. On the way in, readSources parses a folder of files
 * and bodyFromSources takes values already parsed; both fill a map from section name to rows and
 * source label, which buildBody hands section by section to readSection for checking and
 * conversion through jsonToAmf. The first fault ends the work with a null result and a message in
 * error. On the way out, bodyToSources walks the sections and amfToJson turns their rows back into
 * JSON.
 */
#include "tools/configpack/ConfigSource.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "data/ConfigSections.h"
#include "engine/platform/FileUtils.h"
#include "net/amf/OrnASObject.h"

namespace configpack {

namespace {

// A fresh node whose integer 0 is a filler: callers overwrite it through setValue, which also
// changes the node's type.
orn::OrnASObject* scalar() {
    return orn::OrnASObject::objectWithInt(0);
}

orn::OrnASObject* doubleNode(double value) {
    orn::OrnASObject* node = scalar();
    node->setValue<double>(value, 0);
    return node;
}

// The file's sections in packet order: the registry's order, then the dropped card list.
std::vector<std::string> sectionOrder() {
    // Serves both as the packet's order and as the list of legal section names, so a section added
    // to the registry is accepted and placed without a change here.
    std::vector<std::string> names;
    for (const ConfigSection& section : configSections()) names.emplace_back(section.name);
    names.emplace_back(kCardlistSection);
    return names;
}

// Rows are counted from 1 in messages: index 0 of "X.json" reads "X.json: row 1".
std::string rowLabel(const std::string& file, Json::ArrayIndex index) {
    return file + ": row " + std::to_string(index + 1);
}

bool parseFile(const std::string& path, Json::Value& rows, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    Json::CharReaderBuilder builder;
    // Strict mode also refuses comments, text after the value and duplicate keys; without it a
    // repeated key would silently replace the earlier one.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::string parseErrors;
    if (!Json::parseFromStream(builder, in, &rows, &parseErrors)) {
        // JsonCpp ends its messages with a newline, which the loop below strips so that the caller
        // decides how the line ends.
        error = path + ": malformed JSON: " + parseErrors;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return false;
    }
    return true;
}

// Null and the message when the rows are not a valid source of their section.
orn::OrnASObject* readSection(const std::string& name, const Json::Value& rows, const std::string& label,
                              std::string& error) {
    if (!rows.isArray()) {
        error = label + ": must be a JSON array of rows";
        return nullptr;
    }
    std::set<std::string> known;
    const ConfigSection* section = findConfigSection(name);
    // Keys are checked only when the registry knows the section and gives it a key list; otherwise
    // any key passes.
    const bool checkKeys = section && section->keys;
    if (checkKeys)
        for (const std::string& key : section->keys()) known.insert(key);
    // Every row must carry "gid", so it is accepted even where the section's own key list leaves
    // it out.
    known.insert("gid");

    std::set<int> gids;
    orn::OrnASObject* out = orn::OrnASObject::objectWithoutClassName(rows.size());
    // The section's name is its member key in the body; bodyToSources reads it back from there.
    orn::setValueKey(out, name.c_str());
    for (Json::ArrayIndex i = 0; i < rows.size(); ++i) {
        const Json::Value& row = rows[i];
        if (!row.isObject()) {
            error = rowLabel(label, i) + ": is not an object";
            return nullptr;
        }
        // The row is const, so a missing "gid" reads as a null value, which the type test below
        // refuses.
        const Json::Value& gidValue = row["gid"];
        // The stored type is tested as well because isInt() alone accepts a real with an integral
        // value. So 5.0 fails here, while 3000000000 passes here and fails isInt() for not fitting
        // an int.
        const bool integer = gidValue.type() == Json::intValue || gidValue.type() == Json::uintValue;
        if (!integer || !gidValue.isInt()) {
            error = rowLabel(label, i) + ": has no integer \"gid\"";
            return nullptr;
        }
        const int gid = gidValue.asInt();
        // The gid's text becomes the row's key, so two rows with one gid would be two members
        // under the same name.
        if (!gids.insert(gid).second) {
            error = rowLabel(label, i) + ": gid " + std::to_string(gid) + " is used by an earlier row";
            return nullptr;
        }
        if (checkKeys) {
            // A misspelled key would otherwise go into the packet and have no effect; naming it
            // here makes the mistake visible.
            for (const std::string& key : row.getMemberNames()) {
                if (known.count(key)) continue;
                error = rowLabel(label, i) + " (gid " + std::to_string(gid) + "): key \"" + key +
                        "\" is not read by " + name;
                return nullptr;
            }
        }
        // The whole row is converted, "gid" included, and the same number is then set as its key:
        // gid 12 is stored under "12" and still holds a "gid" member of 12.
        orn::OrnASObject* value = jsonToAmf(row);
        orn::setValueKey(value, std::to_string(gid).c_str());
        orn::appendAmfArgument(out, value);
    }
    return out;
}

bool isSectionName(const std::string& name) {
    const std::vector<std::string> order = sectionOrder();
    return std::find(order.begin(), order.end(), name) != order.end();
}

// The body from the sections' rows, in packet order; labels name each section's source.
orn::OrnASObject* buildBody(const std::map<std::string, std::pair<Json::Value, std::string>>& sources,
                            std::string& error) {
    const std::vector<std::string> order = sectionOrder();
    orn::OrnASObject* body = orn::OrnASObject::objectWithoutClassName(static_cast<unsigned>(order.size()));
    // Walks the packet order and not the map, whose order is alphabetical. A section without a
    // source is left out of the body and is no error, so an empty set of sources gives an empty
    // body.
    for (const std::string& name : order) {
        auto found = sources.find(name);
        if (found == sources.end()) continue;
        orn::OrnASObject* section = readSection(name, found->second.first, found->second.second, error);
        if (!section) return nullptr;
        orn::appendAmfArgument(body, section);
    }
    return body;
}

}  // namespace

orn::OrnASObject* jsonToAmf(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue: {
            orn::OrnASObject* node = scalar();
            // The false is a filler; the type argument is what makes the node a null. amfToJson
            // brings it back through its default branch.
            node->setValue<bool>(false, orn::kTypeNull);
            return node;
        }
        case Json::booleanValue: {
            orn::OrnASObject* node = scalar();
            node->setValue<bool>(value.asBool(), 0);
            return node;
        }
        case Json::intValue:
        case Json::uintValue:
            // The limit here is the range of int: 3000000000 does not fit and becomes a double at
            // once.
            if (value.isInt()) return orn::OrnASObject::objectWithInt(value.asInt());
            return doubleNode(value.asDouble());
        case Json::realValue:
            return doubleNode(value.asDouble());
        case Json::stringValue:
            return orn::OrnASObject::objectWithString(value.asCString(), orn::kStringLength);
        case Json::arrayValue: {
            orn::OrnASObject* node = orn::OrnASObject::objectArrayWithCapacity(value.size());
            for (const Json::Value& element : value) orn::appendAmfArgument(node, jsonToAmf(element));
            return node;
        }
        case Json::objectValue: {
            orn::OrnASObject* node = orn::OrnASObject::objectWithoutClassName(value.size());
            // JsonCpp hands out member names sorted, so the members of a converted object follow
            // that order and not the order of the source text.
            for (const std::string& key : value.getMemberNames()) {
                orn::OrnASObject* member = jsonToAmf(value[key]);
                orn::setValueKey(member, key.c_str());
                orn::appendAmfArgument(node, member);
            }
            return node;
        }
    }
    // Every JSON kind returns inside the switch; this gives the function a result on the remaining
    // path.
    return scalar();
}

Json::Value amfToJson(const orn::OrnASObject* node) {
    if (!node) return Json::Value();
    switch (node->getType()) {
        case orn::kTypeFalse:
            return Json::Value(false);
        case orn::kTypeTrue:
            return Json::Value(true);
        case orn::kTypeInteger:
            return Json::Value(node->getIntValue());
        case orn::kTypeDouble: {
            const double value = node->getDoubleValue();
            // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly, so the cast
            // to a 64-bit integer loses nothing. NaN and the infinities fail one of the two tests
            // and stay doubles.
            const bool integral = std::floor(value) == value && std::fabs(value) < 9.0e15;
            // Only whole numbers outside the AMF integer range become JSON integers, since the
            // packet had to store those as doubles: 600000000 comes back as an integer. A double
            // 5.0 is in range, so it must have been a real in the source and stays one; turning it
            // into 5 would change its AMF kind on the next build.
            if (integral && (value > orn::kAmfIntMax || value < orn::kAmfIntMin))
                return Json::Value(static_cast<Json::Int64>(value));
            return Json::Value(value);
        }
        case orn::kTypeString:
            return Json::Value(node->getStringValue());
        case orn::kTypeArray: {
            Json::Value out(Json::arrayValue);
            if (engine::Array* children = node->getChildren())
                for (engine::Object* child : *children)
                    out.append(amfToJson(static_cast<const orn::OrnASObject*>(child)));
            return out;
        }
        case orn::kTypeObject: {
            Json::Value out(Json::objectValue);
            if (engine::Array* children = node->getChildren())
                for (engine::Object* item : *children) {
                    auto* child = static_cast<const orn::OrnASObject*>(item);
                    // The first of duplicate members is the one readers see.
                    if (child->hasMemberName() && !out.isMember(child->memberNameString()))
                        out[child->memberNameString()] = amfToJson(child);
                }
            return out;
        }
        default:
            return Json::Value();
    }
}

orn::OrnASObject* readSources(const std::string& directory, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    if (!fs::is_directory(directory, failure)) {
        error = directory + ": not a directory";
        return nullptr;
    }
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory, failure))
        if (entry.path().extension() == ".json") entries.push_back(entry.path().string());
    // When the folder cannot be opened the iterator starts at its end, so the loop runs zero times
    // and the failure shows up only here.
    if (failure) {
        error = directory + ": cannot be listed";
        return nullptr;
    }
    // Listing order is up to the file system; sorting makes the same faulty folder report the same
    // file first. It has no bearing on the packet's order, which buildBody sets.
    std::sort(entries.begin(), entries.end());
    std::map<std::string, std::pair<Json::Value, std::string>> sources;
    for (const std::string& path : entries) {
        const std::string name = fs::path(path).stem().string();
        if (!isSectionName(name)) {
            error = path + ": \"" + name + "\" is not a section of the configuration packet";
            return nullptr;
        }
        // The entry is filled in place: the label first, then the parse straight into the map's
        // value. The label is the full path, so later row messages name the file.
        auto& source = sources[name];
        source.second = path;
        if (!parseFile(path, source.first, error)) return nullptr;
    }
    return buildBody(sources, error);
}

orn::OrnASObject* bodyFromSources(const Json::Value& sections, std::string& error) {
    // Must come before getMemberNames, which JsonCpp allows only on an object or null.
    if (!sections.isObject()) {
        error = "the sources must be an object of sections";
        return nullptr;
    }
    std::map<std::string, std::pair<Json::Value, std::string>> sources;
    for (const std::string& name : sections.getMemberNames()) {
        if (!isSectionName(name)) {
            error = "\"" + name + "\" is not a section of the configuration packet";
            return nullptr;
        }
        // No file is involved, so the section's name doubles as the label in messages.
        sources[name] = {sections[name], name};
    }
    return buildBody(sources, error);
}

Json::Value bodyToSources(const orn::OrnASObject* body) {
    Json::Value out(Json::objectValue);
    engine::Array* sections = body ? body->getChildren() : nullptr;
    if (!sections) return out;
    for (engine::Object* item : *sections) {
        auto* section = static_cast<const orn::OrnASObject*>(item);
        // Keeps the first of two sections with one name, the same rule amfToJson follows for
        // members.
        if (!section->hasMemberName() || out.isMember(section->memberNameString())) continue;
        // Row keys are not carried over, because readSection derives them again from each row's
        // "gid".
        Json::Value rows(Json::arrayValue);
        if (engine::Array* children = section->getChildren())
            for (engine::Object* row : *children)
                rows.append(amfToJson(static_cast<const orn::OrnASObject*>(row)));
        out[section->memberNameString()] = rows;
    }
    return out;
}

bool writePacket(const std::string& path, const std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and nothing to create; failure then stays clear and the
    // test below depends on the write alone.
    if (!parent.empty()) fs::create_directories(parent, failure);
    if (failure || !engine::FileUtils::writeFileAtomically(path, bytes)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace configpack
